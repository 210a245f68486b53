#pragma once

#include <string>
#include <string_view>

namespace Vesk::VeskEngine::Base {

/// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

/// Where a resource file is fetched: the URL list's update URL, "/" and the path, with every "{0}"
/// replaced by `stamp` (the file's digest, or a cache-busting stamp). Main thread.
std::string UpdateFileUrl(const std::string& filePath, std::string_view stamp);

}  // namespace Vesk::VeskEngine::Base
