#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::Plugins::UpdateSys {

/// Reading helpers shared by every version table and by the archive reader. No state; any thread.

/// A decimal 32-bit signed integer with an optional sign and white space around it; none when the
/// text is anything else or out of range.
std::optional<std::int32_t> ParseTableInt(std::string_view text);

/// Whether a relative path stays below whatever folder it is appended to: it is not empty, not
/// absolute (a leading slash or backslash, or a drive name such as "C:"), has no ".." segment
/// between slashes of either kind, and holds no NUL.
bool IsContainedRelativePath(std::string_view path);

/// The non-empty lines of a table, after every carriage return has become a blank. The views point
/// into `text`, which is changed in place.
std::vector<std::string_view> SplitTableLines(std::string& text);

/// The fields of a line between commas; empty fields are kept.
std::vector<std::string_view> SplitFields(std::string_view line, char delimiter = ',');

}  // namespace Vesk::Plugins::UpdateSys
