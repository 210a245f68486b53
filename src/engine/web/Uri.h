#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tessel {

/// Escapes a whole URI: every byte that may not stand in one (blanks, controls, non-ASCII, a "%"
/// that starts no escape) becomes a percent escape of its UTF-8 byte; reserved characters such as
/// "/", "?", ":", "=" and "&" and existing escapes stay as they are.
std::string EscapeUri(std::string_view text);

/// Escapes one component of a form body: everything but letters, digits and "-._~" is escaped, and
/// a blank becomes "+".
std::string EscapeFormComponent(std::string_view text);

/// Undoes percent escapes; a malformed escape is kept as it is.
std::string UnescapeUri(std::string_view text);

/// The local path of a file:// URL or of a plain path; none for other schemes. File URLs are made by
/// putting "file://" before a path, absolute or relative, so everything after it is the path ("?"
/// and "#" included) with its percent escapes undone; a leading "localhost" is dropped.
std::optional<std::string> LocalPathOf(std::string_view url);

}  // namespace Tessel
