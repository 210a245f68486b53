#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace VeskPack {

/// A folder that holds this file is packed as one bundle. The file is a JSON object of options:
/// "kind" (who packs it, "assets" by default), "fetch" and "level" (how the device gets it) and
/// "variants" (one sub-folder per variant).
inline constexpr const char* BundleMarker = "bundle.json";

/// How the device gets a bundle: the units digit of its type in the game's version table.
enum class Fetch : std::int32_t {
    Package = 1,          // shipped in the application package; read from the device
    Download = 2,         // downloaded when first asked for, then kept
    DownloadPreload = 3,  // the same, and fetched ahead of use by a full content download
    Memory = 4,           // downloaded into memory each time, never kept
    MemoryPreload = 5,
};

struct BundleFolder {
    std::filesystem::path folder;  // the files; for a variant, the variant's own sub-folder
    std::filesystem::path marker;
    /// The folder's path below the source root + ".ab" ("Vesk/Driver/UDriverLoadView.ab"), or + "." +
    /// the variant for each variant of a bundle with variants ("Vesk/Role/hero.hd").
    std::string name;
    std::string kind = "assets";
    Fetch fetch = Fetch::Package;
    std::int32_t level = 0;  // the content level; 0 is the base game
    /// For a variant: the bundle's path without extension ("Vesk/Role/hero") and the variant's place
    /// in the marker's list, which is the variant level that selects it.
    std::string variantOf;
    std::size_t variantIndex = 0;
    nlohmann::ordered_json options;  // the whole marker, for options of a kind of its own

    std::int32_t resType() const { return level * 10 + static_cast<std::int32_t>(fetch); }
};

/// Every bundle folder below `source`, sorted by name, variants in the order their marker lists
/// them. Raises SourceError naming the marker for options that are not what they must be, and the
/// folder of a variant bundle for files outside its variants' folders.
std::vector<BundleFolder> FindBundleFolders(const std::filesystem::path& source);

/// The files of one bundle folder, relative with '/', sorted: every file below it except the marker,
/// dot files and folders, and the folders of nested bundles.
std::vector<std::string> BundleSourceFiles(const std::filesystem::path& folder);

/// Raises SourceError naming the marker for an option that is neither one every bundle has nor one
/// of `own`.
void RefuseUnknownOptions(const BundleFolder& bundle, std::initializer_list<std::string_view> own);

}  // namespace VeskPack
