#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace VeskPack {

/// The release settings of a source tree, from the optional file SOURCE/pack.json (docs/content.md).
struct PackConfig {
    std::string variant = "mmo";  // the product variant whose tables are written
    std::string gameReleaseVersion = "1";
    std::string versionCustomContent;
    std::string useBackup;                  // "old|new", or empty for no backup source
    std::vector<std::string> remoteConfig;  // the lines of the remote configuration
    std::vector<std::string> segments;      // the server folders those lines name, each once
    bool silentUpdate = false;              // the game's update shows a bare percentage
};

inline constexpr const char* PackConfigFile = "pack.json";

/// The settings, defaults where the file or a member is absent. Raises SourceError naming the file
/// for a member that is not what it must be, or a configuration line the launcher would skip.
PackConfig ReadPackConfig(const std::filesystem::path& source);

}  // namespace VeskPack
