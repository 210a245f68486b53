#include "resources/ResMultiLoad.h"

#include "base/VLogger.h"

namespace Vesk::VeskEngine::Base {

namespace {

std::vector<Tessel::Object*> Objects(const std::vector<Tessel::Ref<Tessel::Object>>& assets) {
    std::vector<Tessel::Object*> out;
    out.reserve(assets.size());
    for (const auto& a : assets) out.push_back(a.Get());
    return out;
}

}  // namespace

ResMultiLoadSeq::ResMultiLoadSeq(std::vector<std::string> resPaths, SimMultiLoadFinished simOnMultiLoaded,
                                 SimLoadWithParamFinished simOnSingleLoaded)
    : _resPaths(std::move(resPaths)),
      _simMultiLoadFinished(std::move(simOnMultiLoaded)),
      _simSingleLoadFinished(std::move(simOnSingleLoaded)),
      _curLoad(ResLoadConfig::GetResLoad()),
      _assets(_resPaths.size()) {
    VLogger::Assert(!_resPaths.empty(), std::string("ResMultiLoadSeq without paths"));
}

void ResMultiLoadSeq::BeginLoad() {
    _curLoadIdx = 0;
    if (_resPaths.empty()) {
        if (_simMultiLoadFinished) _simMultiLoadFinished({});
        return;
    }
    _curLoad->BeginLoad(_resPaths.front(), SimLoadFinished::FromLambda(
                                               [self = shared_from_this()](Tessel::Object* a) { self->OnSeqLoad(a); }));
}

void ResMultiLoadSeq::OnSeqLoad(Tessel::Object* asset) {
    const auto index = static_cast<std::size_t>(_curLoadIdx);
    _assets[index] = asset;
    if (_simSingleLoadFinished) _simSingleLoadFinished(asset, std::any(_resPaths[index]));
    ++_curLoadIdx;
    if (static_cast<std::size_t>(_curLoadIdx) < _resPaths.size()) {
        _curLoad->BeginLoad(
            _resPaths[static_cast<std::size_t>(_curLoadIdx)],
            SimLoadFinished::FromLambda([self = shared_from_this()](Tessel::Object* a) { self->OnSeqLoad(a); }));
        return;
    }
    if (_simMultiLoadFinished) _simMultiLoadFinished(Objects(_assets));
}

ResMultiLoadCon::ResMultiLoadCon(std::vector<std::string> resPaths, SimMultiLoadFinished simOnMultiLoaded,
                                 SimLoadWithParamFinished simOnSingleLoaded)
    : _resPaths(std::move(resPaths)),
      _curLoadTotalNum(static_cast<int>(_resPaths.size())),
      _simMultiLoadFinished(std::move(simOnMultiLoaded)),
      _simSingleLoadFinished(std::move(simOnSingleLoaded)),
      _assets(_resPaths.size()) {
    VLogger::Assert(!_resPaths.empty(), std::string("ResMultiLoadCon without paths"));
}

void ResMultiLoadCon::BeginLoad() {
    _curLoadNum = 0;
    if (_resPaths.empty()) {
        if (_simMultiLoadFinished) _simMultiLoadFinished({});
        return;
    }
    for (std::size_t i = 0; i < _resPaths.size(); ++i) {
        auto load = ResLoadConfig::GetResLoad();
        _curLoads.push_back(load);
        load->BeginLoad(
            _resPaths[i],
            SimLoadWithParamFinished::FromLambda(
                [self = shared_from_this()](Tessel::Object* a, const std::any& p) { self->OnConLoad(a, p); }),
            std::any(static_cast<int>(i)));
    }
}

void ResMultiLoadCon::OnConLoad(Tessel::Object* asset, const std::any& param) {
    const auto* index = std::any_cast<int>(&param);
    const bool inRange = index && *index >= 0 && *index < _curLoadTotalNum;
    VLogger::Assert(inRange, std::string("OnConLoad with an index out of range"));
    if (!inRange) return;
    _assets[static_cast<std::size_t>(*index)] = asset;
    if (_simSingleLoadFinished) _simSingleLoadFinished(asset, std::any(_resPaths[static_cast<std::size_t>(*index)]));
    if (++_curLoadNum == _curLoadTotalNum && _simMultiLoadFinished) _simMultiLoadFinished(Objects(_assets));
}

}  // namespace Vesk::VeskEngine::Base
