#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vesk::Plugins::Common {

/// An application version of three numbers, read from "a.b.c". A bad number ends the reading
/// after an error line: the numbers before it stay, the rest are 0. Parts after the third are
/// ignored, missing ones are 0.
struct ConfigVersionData {
    static constexpr int VER_COUNT = 3;

    ConfigVersionData() = default;
    explicit ConfigVersionData(std::string_view verStr);

    /// Number by number, not in dictionary order: 2.0.5 is neither >= nor <= 1.9.9.
    bool operator>=(const ConfigVersionData& other) const;
    bool operator<=(const ConfigVersionData& other) const;
    /// "{0}.{1}.{2}".
    std::string ToString() const;

    std::array<std::int32_t, VER_COUNT> verNums{};
};

/// One range of the remote configuration: every version from begin to end, both included.
struct ConfigVersionDataPair {
    ConfigVersionDataPair(std::string_view b, std::string_view e, std::string v)
        : begin(b), end(e), value(std::move(v)) {}

    ConfigVersionData begin;
    ConfigVersionData end;
    std::string value;
};

/// The remote configuration text: lines "key value" for one version and "#begin-end value" for a
/// range, split at line feeds and at single spaces, nothing trimmed (a carriage return stays in
/// the value). Other lines are logged as errors and skipped; empty lines are skipped.
struct RemoteConfig {
    static RemoteConfig Parse(std::string_view configContent);

    /// The path segment for a version name: its exact entry, else the first range in file order
    /// that holds it, else none.
    std::optional<std::string> ValueFor(const std::string& versionName) const;

    std::unordered_map<std::string, std::string> exact;  // a later line for a key replaces the earlier
    std::vector<ConfigVersionDataPair> ranges;           // in file order
};

}  // namespace Vesk::Plugins::Common
