#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"
#include "resources/BasicResLoad.h"

namespace Vesk::VeskEngine::Base {

/// Uncached loads of several bundles, one after another on one loader, with a callback per file
/// (the object and its path) and one for the whole set. The set callback comes once every file is
/// done, with null where one failed; the receiver owns the bundles. Keeps itself alive while it
/// runs. Main thread only.
class ResMultiLoadSeq : public std::enable_shared_from_this<ResMultiLoadSeq> {
public:
    ResMultiLoadSeq(std::vector<std::string> resPaths, SimMultiLoadFinished simOnMultiLoaded,
                    SimLoadWithParamFinished simOnSingleLoaded);
    void BeginLoad();

private:
    void OnSeqLoad(Tessel::Object* asset);

    std::vector<std::string> _resPaths;
    int _curLoadIdx = 0;
    SimMultiLoadFinished _simMultiLoadFinished;
    SimLoadWithParamFinished _simSingleLoadFinished;
    std::shared_ptr<BasicResLoad> _curLoad;
    std::vector<Tessel::Ref<Tessel::Object>> _assets;
};

/// The same, with every load started at once on a loader of its own.
class ResMultiLoadCon : public std::enable_shared_from_this<ResMultiLoadCon> {
public:
    ResMultiLoadCon(std::vector<std::string> resPaths, SimMultiLoadFinished simOnMultiLoaded,
                    SimLoadWithParamFinished simOnSingleLoaded);
    void BeginLoad();

private:
    void OnConLoad(Tessel::Object* asset, const std::any& param);

    std::vector<std::string> _resPaths;
    int _curLoadTotalNum = 0;
    int _curLoadNum = 0;
    SimMultiLoadFinished _simMultiLoadFinished;
    SimLoadWithParamFinished _simSingleLoadFinished;
    std::vector<std::shared_ptr<BasicResLoad>> _curLoads;
    std::vector<Tessel::Ref<Tessel::Object>> _assets;
};

}  // namespace Vesk::VeskEngine::Base
