#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/Bytes.h"
#include "ui/head/ResFileInfo.h"

namespace Vesk::VeskEngine::UI {

/// A disk cache of named files in one folder, at most `maxCacheNum` of them, the least recently
/// used going first. Reads and writes are synchronous; the index is saved at start-up when the
/// folder disagreed with it, on Clean, and otherwise at most once per CLEAN_TIME of real time
/// (Update, once a frame). Main thread only.
class ResFileHelper {
public:
    ResFileHelper(const std::string& resBaseDir, std::int32_t maxCacheNum, const std::string& resFileInfoDirName,
                  const std::string& resFileInfoName);

    std::optional<Tessel::Bytes> GetFileContent(const std::string& resFileName);
    bool AddFileContent(const std::string& resFileName, Tessel::ByteSpan content);
    void DelFileContent(const std::string& resFileName);
    /// Deletes every cached file.
    void Clean();
    void UpdateFileInfo(const std::string& resFileName);
    void Update();

    ResFileInfo& fileInfo() { return _resFileInfo; }

    static inline float CLEAN_TIME = 30;  // seconds of real time between index saves

private:
    ResFileInfo _resFileInfo;
    bool _resFileInfoChanged = false;
    float _lastedCleanTime = 0;
};

}  // namespace Vesk::VeskEngine::UI
