#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace VeskPack {

/// A folder that holds this file is packed as one bundle. The file is a JSON object, whose one
/// option is read by IsScrambledBundleFolder.
inline constexpr const char* BundleMarker = "bundle.json";

struct BundleFolder {
    std::filesystem::path folder;
    std::string name;  // the folder's path below the source root + ".ab": "Vesk/Driver/UDriverLoadView.ab"
};

/// Every bundle folder below `source`, sorted by name. Raises SourceError for a marker that is not a
/// JSON object.
std::vector<BundleFolder> FindBundleFolders(const std::filesystem::path& source);

/// The files of one bundle folder, relative with '/', sorted: every file below it except the marker,
/// dot files and folders, and the folders of nested bundles.
std::vector<std::string> BundleSourceFiles(const std::filesystem::path& folder);

}  // namespace VeskPack
