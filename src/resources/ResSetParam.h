#pragma once

#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "resources/LoadParam.h"

namespace Vesk::VeskEngine::Base {

/// One content set of an item in progress: which item, for which path, of which kind, and whether
/// it upgrades a cached item. `resItem` is cleared when the set fails.
struct ResSetParam {
    ResSetParam(std::shared_ptr<ResItem> ri, std::string rp, RIContentType rict, bool up)
        : resItem(std::move(ri)), resPath(std::move(rp)), ricType(rict), isUpRICTypeLoad(up) {}
    std::shared_ptr<ResItem> resItem;
    std::string resPath;
    RIContentType ricType;
    bool isUpRICTypeLoad;
};

/// An item's content set has ended, well or not.
using ResSetFinished = Tessel::Delegate<void(const std::shared_ptr<ResSetParam>&)>;
/// A content tells its item whether its set succeeded.
using BasicResSetFinished = Tessel::Delegate<void(bool)>;

}  // namespace Vesk::VeskEngine::Base
