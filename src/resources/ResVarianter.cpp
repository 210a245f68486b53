#include "resources/ResVarianter.h"

#include <algorithm>

#include "resources/ResManagerConfig.h"

namespace Vesk::VeskEngine::Base {

std::string ResVarianter::GetResVariantName(std::string_view resPath) const {
    return GetResVariantName(resPath, _resVarLevel);
}

std::string ResVarianter::GetResVariantName(std::string_view resPath, std::int32_t resVarLevel) const {
    if (_resVarInfo) {
        const auto it = _resVarInfo->find(resPath);
        if (it != _resVarInfo->end() && !it->second.empty()) {
            const std::size_t last = it->second.size() - 1;
            const std::size_t index = resVarLevel < 0 ? 0 : std::min(last, static_cast<std::size_t>(resVarLevel));
            return std::string(ResManagerConfig::ExtPoint) + it->second[index];
        }
    }
    return ResManagerConfig::GetDefaultExtName();
}

std::string ResVarianter::ResPathVariant(std::string_view resPath) const {
    if (resPath.find(ResManagerConfig::ExtPoint) != std::string_view::npos) return std::string(resPath);
    return std::string(resPath) + GetResVariantName(resPath, _resVarLevel);
}

std::string ResVarianter::ResPathCheckVariant(std::string_view resPath) const {
    const auto dot = resPath.rfind(ResManagerConfig::ExtPoint);
    const std::string_view stem = dot == std::string_view::npos ? resPath : resPath.substr(0, dot);
    return std::string(stem) + GetResVariantName(stem, _resVarLevel);
}

}  // namespace Vesk::VeskEngine::Base
