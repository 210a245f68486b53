#include "update/UpdateUrls.h"

#include "launcher/DriverConfig.h"

namespace Vesk::VeskEngine::Base {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string UpdateFileUrl(const std::string& filePath, std::string_view stamp) {
    using Plugins::Common::DriverConfig;
    const std::string base = DriverConfig::urlList ? DriverConfig::urlList->updateUrl : std::string();
    return ReplaceAll(base + "/" + filePath, "{0}", stamp);
}

}  // namespace Vesk::VeskEngine::Base
