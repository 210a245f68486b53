#include "platform/FileUtils.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "engine/foundation/SafeFile.h"
#include "engine/foundation/Utf8.h"
#include "engine/reflect/ClassBuilder.h"
#include "platform/BaseLogger.h"
#include "platform/MD5Hash.h"

namespace Vesk::Plugins::Utils {

namespace fs = std::filesystem;
using Base::BaseLogger;

namespace {

std::string ErrorText(const std::error_code& error) {
    return error.message();
}

std::string FromUtf16(Tessel::ByteSpan bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? (char32_t(bytes[i]) << 8) | bytes[i + 1] : (char32_t(bytes[i + 1]) << 8) | bytes[i];
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        Tessel::AppendUtf8(out, c);
    }
    if (bytes.size() % 2) Tessel::AppendUtf8(out, 0xFFFD);
    return out;
}

std::string FromUtf32(Tessel::ByteSpan bytes, bool bigEndian) {
    std::string out;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const char32_t c = bigEndian ? (char32_t(bytes[i]) << 24) | (char32_t(bytes[i + 1]) << 16) |
                                           (char32_t(bytes[i + 2]) << 8) | bytes[i + 3]
                                     : (char32_t(bytes[i + 3]) << 24) | (char32_t(bytes[i + 2]) << 16) |
                                           (char32_t(bytes[i + 1]) << 8) | bytes[i];
        Tessel::AppendUtf8(out, c);
    }
    if (bytes.size() % 4) Tessel::AppendUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

std::string FileUtils::DecodeText(Tessel::ByteSpan b) {
    auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
    };
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(b.subspan(4), false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(b.subspan(4), true);
    if (starts({0xEF, 0xBB, 0xBF})) return std::string(Tessel::AsText(b.subspan(3)));
    if (starts({0xFF, 0xFE})) return FromUtf16(b.subspan(2), false);
    if (starts({0xFE, 0xFF})) return FromUtf16(b.subspan(2), true);
    return std::string(Tessel::AsText(b));
}

bool FileUtils::IsFileExists(const std::string& filePath) {
    std::error_code error;
    return fs::is_regular_file(filePath, error);
}

bool FileUtils::IsDirExists(const std::string& dir) {
    std::error_code error;
    return fs::is_directory(dir, error);
}

std::optional<std::string> FileUtils::GetFileDir(const std::string& filePath) {
    std::error_code error;
    fs::path full;
    if (filePath.empty()) {
        error = std::make_error_code(std::errc::invalid_argument);
    } else {
        full = fs::absolute(filePath, error);
    }
    if (error) {
        BaseLogger::Error("GetFileDir failed, file: {0}({1})", filePath, ErrorText(error));
        return std::nullopt;
    }
    return full.parent_path().string();
}

bool FileUtils::CreateDir(const std::string& dir) {
    std::error_code error;
    if (dir.empty())
        error = std::make_error_code(std::errc::invalid_argument);
    else if (!fs::is_directory(dir, error))
        fs::create_directories(dir, error);
    if (error) {
        BaseLogger::Error("CreateDir Failed, dir: {0}({1})", dir, ErrorText(error));
        return false;
    }
    return true;
}

bool FileUtils::DeleteFile(const std::string& filePath) {
    return DeleteFileWithoutLock(filePath);
}

bool FileUtils::DeleteFileWithoutLock(const std::string& filePath) {
    std::error_code error;
    const auto status = fs::symlink_status(filePath, error);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status))
        error = std::make_error_code(std::errc::is_a_directory);
    else
        fs::remove(filePath, error);
    if (error) {
        BaseLogger::Error("DeleteFile Failed, file: {0}({1})", filePath, ErrorText(error));
        return false;
    }
    return true;
}

bool FileUtils::DeleteDir(const std::string& dirPath, bool isSync) {
    return DeleteDirWithoutLock(dirPath, isSync);
}

bool FileUtils::DeleteDirWithoutLock(const std::string& dirPath, bool isSync) {
    if (!IsDirExists(dirPath)) {
        BaseLogger::Warning("DeleteDir not exist dir, dir\xEF\xBC\x9A {0}", dirPath);
        return true;
    }
    std::error_code error;
    fs::remove_all(dirPath, error);
    if (!error && isSync) {
        for (int i = 0; i < DELETE_WAITTIMES; ++i) {
            if (!fs::exists(dirPath, error) && !error) return true;
            if (error) break;
            BaseLogger::Info("DeleteDir deleting, dir: {0}", dirPath);
            std::this_thread::sleep_for(std::chrono::milliseconds(DELETE_WAITTIME));
        }
        if (!error) return false;
    }
    if (error) {
        BaseLogger::Error("DeleteDir Failed, dir: {0}({1})", dirPath, ErrorText(error));
        return false;
    }
    return true;
}

bool FileUtils::ClearDir(const std::string& dirPath) {
    return ClearDirWithoutLock(dirPath);
}

bool FileUtils::ClearDirWithoutLock(const std::string& dirPath) {
    if (!IsDirExists(dirPath)) {
        BaseLogger::Warning("ClearDir not exist dir, dir: {0}", dirPath);
        return true;
    }
    std::error_code error;
    std::vector<fs::path> files, folders;
    for (fs::directory_iterator it(dirPath, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        (it->is_directory(typeError) && !it->is_symlink(typeError) ? folders : files).push_back(it->path());
    }
    for (const auto& file : files) {
        if (error) break;
        fs::remove(file, error);
    }
    for (const auto& folder : folders) {
        if (error) break;
        fs::remove_all(folder, error);
    }
    if (error) {
        BaseLogger::Error("ClearDir Failed, dir: {0}({1})", dirPath, ErrorText(error));
        return false;
    }
    return true;
}

bool FileUtils::CreateTxtFile(const std::string& filePath, std::string_view content) {
    return CreateTxtFileWithoutLock(filePath, content);
}

bool FileUtils::CreateTxtFileWithoutLock(const std::string& filePath, std::string_view content) {
    return WriteWhole("CreateTxtFile", filePath, Tessel::AsBytes(content));
}

bool FileUtils::CreateBinFile(const std::string& filePath, Tessel::ByteSpan content) {
    return CreateBinFileWithoutLock(filePath, content);
}

bool FileUtils::CreateBinFileWithoutLock(const std::string& filePath, Tessel::ByteSpan content) {
    return WriteWhole("CreateBinFile", filePath, content);
}

bool FileUtils::WriteWhole(const char* operation, const std::string& filePath, Tessel::ByteSpan content) {
    // The new content replaces the old in one rename, so a failure or a kill keeps the old file.
    if (auto dir = GetFileDir(filePath)) CreateDir(*dir);
    std::string error;
    if (Tessel::ReplaceFile(filePath, content, &error)) return true;
    BaseLogger::Error(std::string(operation) + " Failed, file: {0}({1})", filePath, error);
    return false;
}

std::optional<std::string> FileUtils::ReadTxtFromFile(const std::string& filePath) {
    std::string error;
    if (auto bytes = Tessel::ReadWholeFile(filePath, &error)) return DecodeText(*bytes);
    BaseLogger::Error("ReadTxtFromFile Failed, file: {0}({1})", filePath, error);
    return std::nullopt;
}

std::optional<Tessel::Bytes> FileUtils::ReadBinFromFile(const std::string& filePath) {
    std::string error;
    if (auto bytes = Tessel::ReadWholeFile(filePath, &error)) return bytes;
    BaseLogger::Error("ReadBinFromFile Failed, file: {0}({1})", filePath, error);
    return std::nullopt;
}

bool FileUtils::MoveFile(const std::string& srcFilePath, const std::string& dstFilePath) {
    return MoveFileWithoutLock(srcFilePath, dstFilePath);
}

bool FileUtils::MoveFileWithoutLock(const std::string& srcFilePath, const std::string& dstFilePath) {
    std::error_code error;
    if (!IsFileExists(srcFilePath)) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else if (fs::exists(fs::symlink_status(dstFilePath, error))) {
        error = std::make_error_code(std::errc::file_exists);
    } else {
        error.clear();
        fs::rename(srcFilePath, dstFilePath, error);
        if (error == std::errc::cross_device_link) {
            // Another file system (a cache folder on its own mount): copy, then drop the source.
            error.clear();
            if (fs::copy_file(srcFilePath, dstFilePath, error) && !fs::remove(srcFilePath, error)) {
                std::error_code ignored;
                fs::remove(dstFilePath, ignored);
            }
        }
    }
    if (error) {
        BaseLogger::Error("MoveFile Failed, {0}->{1}({2})", srcFilePath, dstFilePath, ErrorText(error));
        return false;
    }
    return true;
}

std::optional<std::string> FileUtils::GenFileMD5(const std::string& filePath) {
    return GenFileMD5WithoutLock(filePath);
}

std::optional<std::string> FileUtils::GenFileMD5WithoutLock(const std::string& filePath) {
    if (!IsFileExists(filePath)) return std::nullopt;
    std::ifstream file(filePath, std::ios::binary);
    // A file that exists but cannot be read has no digest either.
    if (!file) return std::nullopt;
    std::string digest = MD5Hash::Get(file);
    if (file.bad()) return std::nullopt;
    return digest;
}

float FileUtils::GetFileSize(const std::string& filePath) {
    std::error_code error;
    if (!fs::is_regular_file(filePath, error)) return 0;
    const auto size = fs::file_size(filePath, error);
    return error ? 0.0f : static_cast<float>(size);
}

void DescribeFileUtils(Tessel::TypeRegistry& types) {
    types.Class<FileUtils>("Vesk.Plugins.Utils.FileUtils")
        .Function<&FileUtils::IsDirExists>("IsDirExists")
        .Function<&FileUtils::IsFileExists>("IsFileExists")
        .Function<&FileUtils::GetFileDir>("GetFileDir")
        .Function<&FileUtils::CreateDir>("CreateDir")
        .Function<&FileUtils::DeleteFile>("DeleteFile")
        .Function<[](const std::string& dirPath) { return FileUtils::DeleteDir(dirPath); }>("DeleteDir")
        .Function<&FileUtils::DeleteDir>("DeleteDir")
        .Function<&FileUtils::ClearDir>("ClearDir")
        .Function<&FileUtils::CreateTxtFile>("CreateTxtFile")
        .Function<&FileUtils::ReadTxtFromFile>("ReadTxtFromFile")
        .Function<[](const std::string& filePath, const Tessel::Bytes& content) {
            return FileUtils::CreateBinFile(filePath, content);
        }>("CreateBinFile")
        .Function<&FileUtils::ReadBinFromFile>("ReadBinFromFile")
        .Function<&FileUtils::MoveFile>("MoveFile")
        .Function<&FileUtils::GenFileMD5>("GenFileMD5")
        .Function<&FileUtils::GetFileSize>("GetFileSize");
}

}  // namespace Vesk::Plugins::Utils
