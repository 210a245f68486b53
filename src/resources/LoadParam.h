#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"

namespace Vesk::VeskEngine::Base {

class ResItem;

/// The queue of a request; queues are served strictly High, then Normal, then Low.
enum class LoadPriority : std::int32_t { High = 0, Normal = 1, Low = 2, BeginIdx = 0, TotalNum = 3 };

/// What an item holds. Ordered: a cached item whose type is lower than a request's is upgraded
/// before that request is served.
enum class RIContentType : std::int32_t {
    RICT_AB_SETERROR = -1,
    RICT_UNDEFINE = 0,         // no content; not a valid request type
    RICT_RESOBJ = 1,           // a plain engine object
    RICT_AB = 2,               // the bundle itself
    RICT_AB_RESOBJ = 3,        // the bundle's main asset, loaded at once
    RICT_AB_ASYNC_RESOBJ = 4,  // the bundle's main asset, loaded asynchronously
    RICT_AB_RESOBJLIST = 5,    // every object of the bundle; no content is built for it
};

/// The loader that fetches a bundle. Every request of the client uses BRLT_ABCacheLoad.
enum class BaseResLoadType : std::int32_t {
    BRLT_Undefined = -1,
    BRLT_ResourceLoad = 0,  // the engine's built-in resources
    BRLT_ABLoad = 1,        // a bundle file read directly, or downloaded
    BRLT_ABCacheLoad = 2,   // a bundle through the engine's version-keyed cache, or downloaded
};

/// The argument of a load callback. A null item means the load failed; a non-null one carries
/// one reference for the receiver.
struct LoadResult {
    explicit LoadResult(std::shared_ptr<ResItem> ri, std::any p = {}) : item(std::move(ri)), param(std::move(p)) {}
    std::shared_ptr<ResItem> item;
    std::any param;
};

/// Callback of a queued load. Two callbacks are the same when they name the same target and method,
/// so a caller cancels with a newly made delegate of its own method.
using LoadFinished = Tessel::Delegate<void(const LoadResult&)>;

/// One queued load request. `param` is handed back unchanged in the result.
class LoadParam {
public:
    LoadParam(std::string rp, LoadFinished f, std::any p = {}, LoadPriority pr = LoadPriority::Normal,
              BaseResLoadType brt = BaseResLoadType::BRLT_ABCacheLoad,
              RIContentType rict = RIContentType::RICT_AB_ASYNC_RESOBJ, bool directLoad = false, bool needCache = true)
        : resPath(std::move(rp)),
          brType(brt),
          isDirectLoad(directLoad),
          isNeedCache(needCache),
          ricType(rict),
          onLoaded(std::move(f)),
          param(std::move(p)),
          loadPrior(pr) {}
    LoadParam(const LoadParam& oth) = default;
    LoadParam& operator=(const LoadParam& oth) = default;

    /// Scene bundles: the caller needs the bundle itself.
    static std::shared_ptr<LoadParam> ABLoadParam(std::string rp, LoadFinished f, std::any p = {});
    /// Interface loads: High priority.
    static std::shared_ptr<LoadParam> UINormalLoadParam(std::string rp, LoadFinished f, std::any p = {});
    /// One-off data bundles, loaded alone and in no cache: the receiver destroys the item itself.
    static std::shared_ptr<LoadParam> DirectNoCacheLoadParam(std::string rp, LoadFinished f, std::any p = {});

    std::string resPath;
    BaseResLoadType brType;
    bool isDirectLoad;  // only this bundle, without its dependencies
    bool isNeedCache;   // the item enters the cache; one cached request of a merged set is enough
    RIContentType ricType;
    LoadFinished onLoaded;  // may be null: served without a callback, taking no reference
    std::any param;
    LoadPriority loadPrior;
};

/// A request's parameter as text for log lines: texts and numbers as they are, "null" for none.
std::string DescribeParam(const std::any& param);

}  // namespace Vesk::VeskEngine::Base
