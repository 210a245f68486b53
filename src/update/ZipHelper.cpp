#include "update/ZipHelper.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/foundation/Error.h"
#include "engine/foundation/SafeFile.h"
#include "platform/FileUtils.h"
#include "update/UpdateLog.h"
#include "update/ZipArchive.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::FileUtils;

namespace {

/// Discards an archive that was not closed, so that no half-made file is left.
struct ArchiveWriter {
    ~ArchiveWriter() {
        if (archive) zip_discard(archive);
    }
    zip_t* archive = nullptr;
};

[[noreturn]] void Fail(zip_t* archive, const std::string& what) {
    throw Tessel::Error(what + ": " + zip_strerror(archive));
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::int32_t ZipHelper::CreateZipFile(const std::string& dirPath, const std::string& zipFileName,
                                      const std::optional<std::string>& password, std::int32_t lvl, std::int32_t mt) {
    if (lvl < 0 || lvl > 9) throw Tessel::ArgumentError("compression level must be 0 to 9");
    if (mt != 0 && mt != 8) throw Tessel::ArgumentError("compression method must be 0 (stored) or 8 (deflate)");
    // Sorted, so that the same folder gives the same archive.
    std::vector<std::filesystem::path> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dirPath)) paths.push_back(item.path());
    std::sort(paths.begin(), paths.end());

    int code = 0;
    ArchiveWriter writer;
    // The archive is written to a temporary file beside the target and renamed over it on close.
    writer.archive = zip_open(zipFileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!writer.archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        const std::string message = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        throw Tessel::Error("cannot create " + zipFileName + ": " + message);
    }
    for (const auto& path : paths) {
        const std::string name = std::filesystem::relative(path, dirPath).generic_string();
        if (std::filesystem::is_directory(path)) {
            if (zip_dir_add(writer.archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) Fail(writer.archive, name);
            continue;
        }
        zip_source_t* source = zip_source_file(writer.archive, path.c_str(), 0, -1);
        if (!source) Fail(writer.archive, name);
        const zip_int64_t index = zip_file_add(writer.archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            Fail(writer.archive, name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(writer.archive, at, mt == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(lvl)) != 0)
            Fail(writer.archive, name);
        if (password && zip_file_set_encryption(writer.archive, at, ZIP_EM_AES_256, password->c_str()) != 0)
            Fail(writer.archive, name);
    }
    if (zip_close(writer.archive) != 0) Fail(writer.archive, zipFileName);
    writer.archive = nullptr;
    return 0;
}

std::int32_t ZipHelper::ExtractZipBytes(const std::string& dirPath, Tessel::Bytes bytes,
                                        const std::optional<std::string>& password,
                                        const ExtractProgress& extractProgress) {
    std::string error;
    auto zip = ZipArchive::Open(std::move(bytes), error);
    if (!zip) {
        UpdateLog::Error("Extract Error({0})", error);
        return -1;
    }
    zip->SetPassword(password);
    const std::size_t count = zip->size();
    bool allWritten = true;
    for (std::size_t n = 1; n <= count; ++n) {
        const auto& entry = zip->entry(n - 1);
        if (auto refusal = ZipArchive::Refusal(entry)) {
            UpdateLog::Error("Extract Error({0})", *refusal);
            return -1;
        }
        if (entry.isDirectory) continue;
        auto data = zip->Read(n - 1, error);
        if (!data) {
            UpdateLog::Error("Extract Error({0})", error);
            return -1;
        }
        if (!FileUtils::CreateBinFile(JoinPath(dirPath, entry.name), *data)) {
            allWritten = false;
            continue;
        }
        if (!extractProgress) continue;
        try {
            extractProgress(
                ExtractInfoData(static_cast<float>(n) / static_cast<float>(count), entry.name, entry.compressedSize));
        } catch (const std::exception& e) {
            UpdateLog::Error("ExtractZipFile extract {0} on extractProgress error({1})", entry.name, e.what());
        }
    }
    return allWritten ? 0 : -1;
}

std::int32_t ZipHelper::ExtractZipFile(const std::string& dirPath, std::istream& zipFileContent,
                                       const std::optional<std::string>& password,
                                       const ExtractProgress& extractProgress) {
    Tessel::Bytes bytes;
    char chunk[65536];
    while (zipFileContent.read(chunk, sizeof chunk) || zipFileContent.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + zipFileContent.gcount());
    if (zipFileContent.bad()) {
        UpdateLog::Error("Extract Error({0})", "the archive cannot be read");
        return -1;
    }
    return ExtractZipBytes(dirPath, std::move(bytes), password, extractProgress);
}

std::int32_t ZipHelper::ExtractZipFile(const std::string& dirPath, const Tessel::Bytes* zipFileContent,
                                       const std::optional<std::string>& password,
                                       const ExtractProgress& extractProgress) {
    if (!zipFileContent) {
        UpdateLog::Error("ExtractZipFile zipFileContent is null!");
        return -1;
    }
    return ExtractZipBytes(dirPath, *zipFileContent, password, extractProgress);
}

std::int32_t ZipHelper::ExtractZipFile(const std::string& dirPath, const std::string& zipFileName,
                                       const std::optional<std::string>& password,
                                       const ExtractProgress& extractProgress) {
    std::string error;
    auto bytes = Tessel::ReadWholeFile(zipFileName, &error);
    if (!bytes) {
        UpdateLog::Error("ExtractZipFile new FS {0} Error({1})", zipFileName, error);
        return -1;
    }
    const std::int32_t result = ExtractZipBytes(dirPath, std::move(*bytes), password, extractProgress);
    if (result != 0) UpdateLog::Error("ExtractZipFile Error ({0})", zipFileName);
    return result;
}

}  // namespace Vesk::VeskEngine::Base
