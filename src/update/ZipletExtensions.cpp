#include "update/ZipletExtensions.h"

#include "engine/foundation/SafeFile.h"
#include "platform/FileUtils.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::FileUtils;

namespace {

bool Extract(ZipArchive& zip, const std::string& targetDir, const ZipletExtensions::Progress& onProgress,
             const std::unordered_set<std::string>* ignoreFiles, std::string& message) {
    std::int64_t total = 0;
    if (onProgress) {
        for (std::size_t i = 0; i < zip.size(); ++i)
            if (!zip.entry(i).isDirectory) total += zip.entry(i).compressedSize;
    }
    std::int64_t done = 0;
    for (std::size_t i = 0; i < zip.size(); ++i) {
        const auto& entry = zip.entry(i);
        if (ignoreFiles && ignoreFiles->contains(entry.name)) continue;
        if (auto refusal = ZipArchive::Refusal(entry)) {
            message = *refusal;
            return false;
        }
        if (entry.isDirectory) continue;
        auto data = zip.Read(i, message);
        if (!data) return false;
        const std::string path = targetDir + "/" + entry.name;
        const auto slash = path.rfind('/');
        if (!FileUtils::CreateDir(path.substr(0, slash))) {
            message = "cannot create the folder of " + path;
            return false;
        }
        if (!Tessel::ReplaceFile(path, *data, &message)) return false;
        if (onProgress) {
            done += entry.compressedSize;
            onProgress(static_cast<float>(done) / static_cast<float>(total));
        }
    }
    if (onProgress) onProgress(1.0f);
    return true;
}

}  // namespace

bool ZipletExtensions::ExtractAllEx(ZipArchive& zip, const std::string& targetDir, const Progress& onProgress,
                                    const std::unordered_set<std::string>* ignoreFiles, std::string& message) {
    message.clear();
    if (Extract(zip, targetDir, onProgress, ignoreFiles, message)) return true;
    UpdateLog::Error("解压zip出现异常，message: {0}", message);
    return false;
}

std::optional<std::string> ZipletExtensions::GetEntryStrContent(ZipArchive& zip, std::string_view entryName) {
    const auto index = zip.Find(entryName);
    if (!index) return std::nullopt;
    std::string error;
    auto data = zip.Read(*index, error);
    if (!data) {
        UpdateLog::Error("解压zip出现异常，message: {0}", error);
        return std::nullopt;
    }
    std::string_view text = Tessel::AsText(*data);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

}  // namespace Vesk::VeskEngine::Base
