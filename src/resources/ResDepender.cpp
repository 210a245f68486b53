/*
 * Keeps the dependency table and a flat set derived from it, so that IsDependedRes needs one hash
 * lookup instead of a search through every list.
 */
#include "resources/ResDepender.h"

namespace Vesk::VeskEngine::Base {

void ResDepender::SetDependInfo(std::optional<DependInfo> info) {
    _resDepInfo = std::move(info);
    // Created even when no table is given, so later additions are kept.
    _resDependSet.emplace();
    if (!_resDepInfo) return;
    for (const auto& [path, list] : *_resDepInfo) _resDependSet->insert(list.begin(), list.end());
}

void ResDepender::AddDependedRes(const std::string& resPath) {
    if (_resDependSet) _resDependSet->insert(resPath);
}

// The pointer reaches into the table; the next SetDependInfo invalidates it.
const std::vector<std::string>* ResDepender::GetResDepList(const std::string& resPath) const {
    if (!_resDepInfo) return nullptr;
    const auto it = _resDepInfo->find(resPath);
    return it == _resDepInfo->end() ? nullptr : &it->second;
}

bool ResDepender::IsDependedRes(const std::string& resPath) const {
    return _resDependSet && _resDependSet->contains(resPath);
}

}  // namespace Vesk::VeskEngine::Base
