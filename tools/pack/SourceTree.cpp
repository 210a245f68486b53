#include "pack/SourceTree.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>

#include "pack/BundleWriter.h"

namespace VeskPack {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

bool Hidden(const fs::path& p) {
    return p.filename().string().starts_with('.');
}

constexpr std::array<std::string_view, 4> CommonOptions = {"kind", "fetch", "level", "variants"};

constexpr std::array<std::pair<std::string_view, Fetch>, 5> FetchNames = {{
    {"package", Fetch::Package},
    {"download", Fetch::Download},
    {"download-preload", Fetch::DownloadPreload},
    {"memory", Fetch::Memory},
    {"memory-preload", Fetch::MemoryPreload},
}};

// Content levels are the tens of a 32-bit type; far fewer are ever used.
constexpr std::int64_t MaxLevel = 999;

bool PlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

/// The bundle folder (or folders, one per variant) that one marker makes.
void ReadMarker(const fs::path& source, const fs::path& markerPath, std::vector<BundleFolder>& found) {
    const std::string where = markerPath.string();
    std::ifstream in(markerPath);
    Json marker = Json::parse(in, nullptr, false);
    if (marker.is_discarded() || !marker.is_object()) throw SourceError(where, "a bundle marker must be a JSON object");

    BundleFolder bundle;
    bundle.marker = markerPath;
    bundle.folder = markerPath.parent_path();
    const std::string relative = fs::relative(bundle.folder, source).generic_string();
    if (relative == ".") throw SourceError(where, "the source root itself cannot be a bundle");
    if (relative.find('.') != std::string::npos)
        throw SourceError(where, "a bundle folder's path cannot hold a point: the point starts a bundle's extension");
    bundle.options = marker;

    if (auto it = marker.find("kind"); it != marker.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) throw SourceError(where, "\"kind\" must be a name");
        bundle.kind = it->get<std::string>();
    }
    if (auto it = marker.find("fetch"); it != marker.end()) {
        const auto named = std::find_if(FetchNames.begin(), FetchNames.end(), [&](const auto& f) {
            return it->is_string() && it->template get<std::string>() == f.first;
        });
        if (named == FetchNames.end())
            throw SourceError(where,
                              "\"fetch\" must be one of package, download, download-preload, memory, memory-preload");
        bundle.fetch = named->second;
    }
    if (auto it = marker.find("level"); it != marker.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > MaxLevel)
            throw SourceError(where, "\"level\" must be a whole number from 0 to " + std::to_string(MaxLevel));
        bundle.level = static_cast<std::int32_t>(it->get<std::int64_t>());
    }

    const auto variants = marker.find("variants");
    if (variants == marker.end()) {
        bundle.name = relative + ".ab";
        found.push_back(std::move(bundle));
        return;
    }
    if (!variants->is_array() || variants->empty())
        throw SourceError(where, "\"variants\" must be a list of the variants' names");
    std::set<std::string> names;
    for (const auto& v : *variants) {
        if (!v.is_string() || !PlainName(v.get<std::string>()))
            throw SourceError(where, "a variant's name is letters, digits, '_' and '-': " + v.dump());
        if (!names.insert(v.get<std::string>()).second)
            throw SourceError(where, "the variant " + v.dump() + " is listed twice");
    }
    for (const auto& entry : fs::directory_iterator(bundle.folder)) {
        const std::string name = entry.path().filename().string();
        if (Hidden(entry.path()) || name == BundleMarker || (entry.is_directory() && names.count(name))) continue;
        if (entry.is_directory() && fs::exists(entry.path() / BundleMarker)) continue;  // a nested bundle
        throw SourceError(entry.path().string(), "a bundle with variants keeps its files in one folder per variant");
    }
    std::size_t index = 0;
    for (const auto& v : *variants) {
        BundleFolder variant = bundle;
        variant.folder = bundle.folder / v.get<std::string>();
        if (!fs::is_directory(variant.folder))
            throw SourceError(variant.folder.string(), "the variant's folder is missing");
        variant.name = relative + "." + v.get<std::string>();
        variant.variantOf = relative;
        variant.variantIndex = index++;
        found.push_back(std::move(variant));
    }
}

}  // namespace

std::vector<BundleFolder> FindBundleFolders(const fs::path& source) {
    std::vector<BundleFolder> found;
    if (!fs::is_directory(source)) throw SourceError(source.string(), "is not a folder");
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        if (Hidden(it->path())) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().filename() == BundleMarker) ReadMarker(source, it->path(), found);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const std::string& ka = a.variantOf.empty() ? a.name : a.variantOf;
        const std::string& kb = b.variantOf.empty() ? b.name : b.variantOf;
        return ka != kb ? ka < kb : a.variantIndex < b.variantIndex;
    });
    return found;
}

std::vector<std::string> BundleSourceFiles(const fs::path& folder) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            if (Hidden(p) || fs::exists(p / BundleMarker)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || Hidden(p) || (p.parent_path() == folder && p.filename() == BundleMarker))
            continue;
        files.push_back(fs::relative(p, folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void RefuseUnknownOptions(const BundleFolder& bundle, std::initializer_list<std::string_view> own) {
    for (const auto& [key, value] : bundle.options.items()) {
        const bool common = std::find(CommonOptions.begin(), CommonOptions.end(), key) != CommonOptions.end();
        if (!common && std::find(own.begin(), own.end(), key) == own.end())
            throw SourceError(bundle.marker.string(),
                              "unknown option \"" + key + "\" for a bundle of kind " + bundle.kind);
    }
}

}  // namespace VeskPack
