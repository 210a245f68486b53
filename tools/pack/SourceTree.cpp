#include "pack/SourceTree.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "pack/BundleWriter.h"

namespace VeskPack {

namespace fs = std::filesystem;

namespace {
bool Hidden(const fs::path& p) {
    return p.filename().string().starts_with('.');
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
        if (!it->is_regular_file() || it->path().filename() != BundleMarker) continue;
        std::ifstream in(it->path());
        auto marker = nlohmann::json::parse(in, nullptr, false);
        if (marker.is_discarded() || !marker.is_object())
            throw SourceError(it->path().string(), "a bundle marker must be a JSON object");
        fs::path folder = it->path().parent_path();
        std::string relative = fs::relative(folder, source).generic_string();
        if (relative == ".") throw SourceError(it->path().string(), "the source root itself cannot be a bundle");
        found.push_back({folder, relative + ".ab"});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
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

}  // namespace VeskPack
