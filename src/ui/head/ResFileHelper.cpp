/*
 * Moves whole files between memory and one cache folder, leaving names, their order and trimming
 * to _resFileInfo. A successful read or add only marks the index as changed; Update writes it out
 * later, so a burst of reads costs one save.
 */
#include "ui/head/ResFileHelper.h"

#include "base/TimeHelper.h"
#include "platform/FileUtils.h"

namespace Vesk::VeskEngine::UI {

using Plugins::Utils::FileUtils;

// The comma expression creates the folder first, because the index's constructor already looks for
// its file below it.
ResFileHelper::ResFileHelper(const std::string& resBaseDir, std::int32_t maxCacheNum,
                             const std::string& resFileInfoDirName, const std::string& resFileInfoName)
    : _resFileInfo((FileUtils::CreateDir(resBaseDir), resBaseDir), resFileInfoDirName, resFileInfoName, maxCacheNum) {
    _resFileInfo.RealFileClean();
}

std::optional<Tessel::Bytes> ResFileHelper::GetFileContent(const std::string& resFileName) {
    auto path = _resFileInfo.GetExistFilePath(resFileName);
    if (!path) return std::nullopt;
    auto bytes = FileUtils::ReadBinFromFile(*path);
    if (bytes) _resFileInfoChanged = true;
    return bytes;
}

bool ResFileHelper::AddFileContent(const std::string& resFileName, Tessel::ByteSpan content) {
    auto path = _resFileInfo.GetAddFilePath(resFileName);
    if (!path) return false;
    if (!FileUtils::CreateBinFile(*path, content)) {
        // GetAddFilePath has already listed the name, so a failed write takes it off again.
        _resFileInfo.DelFileInfo(resFileName);
        return false;
    }
    _resFileInfo.RemoveFiles(false);
    _resFileInfoChanged = true;
    return true;
}

void ResFileHelper::DelFileContent(const std::string& resFileName) {
    _resFileInfo.DelFileAndInfo(resFileName);
}

void ResFileHelper::Clean() {
    _resFileInfo.Clean(true);
}

void ResFileHelper::UpdateFileInfo(const std::string& resFileName) {
    _resFileInfo.UpdateFileInfo(resFileName);
}

void ResFileHelper::Update() {
    const float now = Base::TimeHelper::curRealtime();
    // The gap must exceed CLEAN_TIME: after a save at 40 s, a change waits until the clock is past
    // 70 s.
    if (!_resFileInfoChanged || now - _lastedCleanTime <= CLEAN_TIME) return;
    _resFileInfo.Save();
    _lastedCleanTime = now;
    _resFileInfoChanged = false;
}

}  // namespace Vesk::VeskEngine::UI
