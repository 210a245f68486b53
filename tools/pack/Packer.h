#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace VeskPack {

struct PackOptions {
    std::string source, out;
    std::optional<std::string> previous;  // OLD_OUT of the release before, for revisions and update packages
    std::string baseUrl = "http://127.0.0.1:8000";
};

struct PackSummary {
    std::size_t bundles = 0, packaged = 0, served = 0, updatePackages = 0;
    int revision = 0;
};

/// Packs a source tree into OUT/package (the application's packaged files) and OUT/server (the
/// update server's tree), replacing both; docs/content.md says what each holds. `progress` gets one
/// line per step. Raises SourceError naming the file and the reason for a bad source, and
/// std::runtime_error when an output cannot be written.
PackSummary Pack(const PackOptions& options, const std::function<void(const std::string&)>& progress);

}  // namespace VeskPack
