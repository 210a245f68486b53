#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/OrderedMap.h"
#include "resources/LoadParam.h"

namespace Vesk::VeskEngine::Base {

class LoadTaskBatch;
class ResCachePool;
class ResDepender;
class ResItem;
class ResVarianter;

/// Admits every queued request: answers it from the cache when the cached content is rich
/// enough, queues an upgrade when it is not, and otherwise gathers the bundle's dependency
/// bundles (cached ones at once, the others loaded first, recursively) before the bundle itself
/// is queued. Requests for a path that is being gathered wait with it. A dependency that fails
/// fails every parent waiting for it, up through their own parents; a cycle in the dependency
/// table fails the request that closes it, with an error line. Main thread only.
class OpTaskDispatcher : public std::enable_shared_from_this<OpTaskDispatcher> {
public:
    OpTaskDispatcher(std::shared_ptr<ResVarianter> varianter, std::shared_ptr<ResDepender> depender,
                     std::shared_ptr<LoadTaskBatch> batch, std::shared_ptr<ResCachePool> pool);

    /// A request whose path is converted already.
    void AddTask(const std::shared_ptr<LoadParam>& loadParam);
    /// Removes that caller's requests waiting for the path's gathering; else cancels in the queues.
    int CancelTask(const std::string& resPath, const LoadFinished& onLoaded);
    /// 0 while the path is being gathered; else as the queues do.
    int CancelWaitTask(const std::string& resPath, const LoadFinished& onLoaded);

    std::size_t gatheringCount() const { return _dependLoadDatas.size(); }

private:
    /// The gathering of one bundle's dependencies.
    struct DependLoadedData {
        std::shared_ptr<LoadParam> upResLoadParam;  // loads the bundle once every dependency is in
        int dependResCount = 0;
        std::vector<std::shared_ptr<ResItem>> dependResItems;
        int curDependResCount = 0;
        bool failed = false;
    };
    /// A path being loaded through dependency handling.
    struct DependTypeLoadData {
        std::vector<std::shared_ptr<DependLoadedData>> upDatas;  // parents waiting for it
        std::shared_ptr<DependLoadedData> dnData;                // its own gathering
        std::vector<std::shared_ptr<LoadParam>> requestLoadParams;
    };
    /// The parameter of every request made for dependency handling.
    struct DependTypeParam {
        std::string resPath;
    };

    /// Answers from the item, or queues or joins an upgrade of it. With `unpin`, the manager's pin
    /// on the item goes once the request holds what it gets, before its callback runs.
    void OpCacheResItemTask(const std::shared_ptr<LoadParam>& loadParam, const std::shared_ptr<ResItem>& resItem,
                            bool unpin = false);
    void CheckDepend(const std::shared_ptr<LoadParam>& loadParam, const std::shared_ptr<DependLoadedData>& upData);
    void OnDependTypeResLoaded(const LoadResult& result);
    /// Whether `resPath` waits, through the gatherings above `gathering`, for the bundle of `gathering`.
    bool WaitsFor(const std::string& resPath, const std::shared_ptr<DependLoadedData>& gathering) const;
    const LoadFinished& OnDependLoaded();
    /// Gives the item its gathered dependencies, each held once more for every reference on it.
    static void AttachDependencies(ResItem& item, const std::vector<std::shared_ptr<ResItem>>& gathered);
    /// An item that no cache keeps and nobody holds is destroyed now.
    void DropIfOrphan(const std::string& resPath, const std::shared_ptr<ResItem>& item) const;
    /// Appends the requests to those being answered; returns where they start.
    std::size_t BeginAnswering(const std::vector<std::shared_ptr<LoadParam>>& requests);

    std::shared_ptr<ResVarianter> _resVarianter;
    std::shared_ptr<ResDepender> _resDepender;
    std::shared_ptr<LoadTaskBatch> _loadTaskBatch;
    std::shared_ptr<ResCachePool> _cachePool;
    std::unordered_map<std::string, DependTypeLoadData, Tessel::TextHash, std::equal_to<>> _dependLoadDatas;
    LoadFinished _onDependLoaded;
    /// Requests that a finished gathering is answering now, in order, so that one receiver's callback
    /// can still cancel a later one; null once answered or cancelled.
    std::vector<std::shared_ptr<LoadParam>> _answering;
};

}  // namespace Vesk::VeskEngine::Base
