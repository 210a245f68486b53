#pragma once

#include <string>

namespace Vesk::Plugins {

/// The two roots the engine gives the application: the writable persistent data folder and the
/// read-only folder of packaged files. The player sets them at start-up, before anything reads
/// them; both are kept without a trailing separator.
class PlatformPaths {
public:
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
};

}  // namespace Vesk::Plugins
