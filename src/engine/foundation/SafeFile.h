#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"

namespace Tessel {

/// Replaces the file at `path` so that it is always whole: the content goes to a temporary file
/// beside it, is flushed to the disk, and is then renamed over the target in one step. On failure
/// the old file is left as it was, no temporary remains, and the reason goes to `error` (when not
/// null). Parent folders are not created. Safe to call from any thread; of writers racing for one
/// path, one wins whole.
bool ReplaceFile(const std::string& path, ByteSpan content, std::string* error = nullptr);
bool ReplaceFile(const std::string& path, std::string_view text, std::string* error = nullptr);

/// Removes the temporary copies that ReplaceFile left beside `path` in processes that no longer
/// run (killed while writing); those of running processes stay. How many it removed.
int RemoveStaleReplacements(const std::string& path);

/// The whole content of a regular file, or none with the reason in `error` (when not null).
std::optional<Bytes> ReadWholeFile(const std::string& path, std::string* error = nullptr);
std::optional<std::string> ReadWholeText(const std::string& path, std::string* error = nullptr);

}  // namespace Tessel
