#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "resources/BasicResLoad.h"
#include "resources/LoadTaskBatch.h"
#include "resources/ResSetParam.h"

namespace Vesk::VeskEngine::Base {

class ResCachePool;

/// The loader slots. Once per frame at most one queued task starts on an idle slot (whatever the
/// number of idle slots); its bundle becomes an item with the richest content that any merged
/// request asked for, which enters the cache when one of them wanted caching, and every merged
/// request is called back in arrival order with the item and one reference each (a null item when
/// the load failed). Upgrade tasks give a cached item a richer content the same way. A callback may
/// cancel other requests of the completion it runs in. Main thread only.
class DoTaskDispatcher : public std::enable_shared_from_this<DoTaskDispatcher> {
public:
    static constexpr int BRLOADER_DEFAULT_COUNT = 3;

    DoTaskDispatcher(std::shared_ptr<LoadTaskBatch> batch, std::shared_ptr<ResCachePool> pool);

    void Update();
    /// Clears that caller's callbacks in the completion being delivered; their number.
    int CancelTask(const std::string& resPath, const LoadFinished& onLoaded);
    /// 1 for any `c` below 2; a reduction waits until enough busy slots are free, but new tasks
    /// start only on the first `c` slots at once.
    void SetLoaderCount(int c);

    int loaderCount() const { return static_cast<int>(_brLoaders.size()); }
    int busyCount() const;

private:
    struct BasicResLoader {
        std::shared_ptr<BasicResLoad> resLoad;
        bool isInLoad = false;
        std::string inLoadResPath;
        void SetIdle() {
            isInLoad = false;
            inLoadResPath.clear();
        }
    };

    BasicResLoader* GetIdleBasicRes();
    void OnLoaded(Tessel::Object* asset, const std::any& param);
    void OnResSetted(const std::shared_ptr<ResSetParam>& rsParam);
    void TaskOnLoaded(const std::shared_ptr<ResSetParam>& rsParam);
    void FitLoaderCount();
    /// The dispatcher's own completions, which hold it weakly.
    SimLoadWithParamFinished LoadedCallback();
    ResSetFinished SettedCallback();

    std::shared_ptr<LoadTaskBatch> _loadTaskBatch;
    std::shared_ptr<ResCachePool> _cachePool;
    TaskSetInfo _curTSI;
    std::vector<std::shared_ptr<BasicResLoader>> _brLoaders;
    int _setBRLoaderCount = BRLOADER_DEFAULT_COUNT;
};

}  // namespace Vesk::VeskEngine::Base
