#include "resources/DoTaskDispatcher.h"

#include <algorithm>
#include <exception>

#include "base/VLogger.h"
#include "engine/foundation/Format.h"
#include "resources/ResCachePool.h"
#include "resources/ResItem.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

DoTaskDispatcher::DoTaskDispatcher(std::shared_ptr<LoadTaskBatch> batch, std::shared_ptr<ResCachePool> pool)
    : _loadTaskBatch(std::move(batch)), _cachePool(std::move(pool)) {
    for (int i = 0; i < BRLOADER_DEFAULT_COUNT; ++i) _brLoaders.push_back(std::make_shared<BasicResLoader>());
}

int DoTaskDispatcher::busyCount() const {
    int busy = 0;
    for (const auto& slot : _brLoaders) busy += slot->isInLoad ? 1 : 0;
    return busy;
}

SimLoadWithParamFinished DoTaskDispatcher::LoadedCallback() {
    return SimLoadWithParamFinished::FromLambda([weak = weak_from_this()](Tessel::Object* asset, const std::any& p) {
        if (auto self = weak.lock()) self->OnLoaded(asset, p);
    });
}

ResSetFinished DoTaskDispatcher::SettedCallback() {
    return ResSetFinished::FromLambda([weak = weak_from_this()](const std::shared_ptr<ResSetParam>& p) {
        if (auto self = weak.lock()) self->OnResSetted(p);
    });
}

DoTaskDispatcher::BasicResLoader* DoTaskDispatcher::GetIdleBasicRes() {
    const auto usable = std::min(_brLoaders.size(), static_cast<std::size_t>(_setBRLoaderCount));
    for (std::size_t i = 0; i < usable; ++i)
        if (!_brLoaders[i]->isInLoad) return _brLoaders[i].get();
    return nullptr;
}

void DoTaskDispatcher::Update() {
    BasicResLoader* slot = GetIdleBasicRes();
    if (!slot) return;
    auto task = _loadTaskBatch->PopTask();
    if (!task) return;
    VLogger::Assert(task->loadParam != nullptr, std::string("PopTask gave a task without request"));
    if (!task->loadParam) return;
    const auto loadParam = task->loadParam;
    const std::string path = loadParam->resPath;

    if (task->isUpRICTypeLoad) {
        if (auto item = _cachePool->OnlyGetResItem(path)) {
            slot->isInLoad = true;
            slot->inLoadResPath = path;
            if (auto* basic = item->basicRes()) {
                item->ResSet(basic,
                             std::make_shared<ResSetParam>(item, path, _loadTaskBatch->GetCurUpestRICType(path), true),
                             SettedCallback());
            } else {
                OnResSetted(std::make_shared<ResSetParam>(item, path, loadParam->ricType, true));
            }
            return;
        }
        // The item to upgrade was never cached (it came from an uncached request that these
        // requests waited with): they get a load of their own.
        UpdateLog::Warning("{0} has no cached item to upgrade, loading it", path);
    }

    if (!slot->resLoad || slot->resLoad->curBRLType() != loadParam->brType) {
        switch (loadParam->brType) {
            case BaseResLoadType::BRLT_ABCacheLoad:
            case BaseResLoadType::BRLT_ABLoad:
            case BaseResLoadType::BRLT_ResourceLoad:
                slot->resLoad = ResLoadConfig::GetResLoad(loadParam->brType);
                break;
            default:
                UpdateLog::Error("{0} baiscType:{1} is not correct", path, loadParam->brType);
                break;
        }
    }
    slot->isInLoad = true;
    slot->inLoadResPath = path;
    if (!slot->resLoad) {
        // Nothing can load this type: the requests are answered as failed.
        TaskOnLoaded(std::make_shared<ResSetParam>(nullptr, path, loadParam->ricType, false));
        return;
    }
    const auto loader = slot->resLoad;
    loader->BeginLoad(path, LoadedCallback(), std::any(loadParam));
}

void DoTaskDispatcher::OnLoaded(Tessel::Object* asset, const std::any& param) {
    const auto* held = std::any_cast<std::shared_ptr<LoadParam>>(&param);
    VLogger::Assert(held && *held, std::string("OnLoaded without its request"));
    if (!held || !*held) return;
    const auto loadParam = *held;
    const std::string path = loadParam->resPath;
    auto rsParam = std::make_shared<ResSetParam>(nullptr, path, loadParam->ricType, false);
    if (!asset) {
        UpdateLog::Error("{0} load error!!!", path);
        TaskOnLoaded(rsParam);
        return;
    }
    auto item = std::make_shared<ResItem>();
    item->UpdateRequestTime();
    rsParam->resItem = item;
    rsParam->ricType = _loadTaskBatch->GetCurUpestRICType(path);
    item->ResSet(asset, rsParam, SettedCallback());
}

void DoTaskDispatcher::OnResSetted(const std::shared_ptr<ResSetParam>& rsParam) {
    const RIContentType upest = _loadTaskBatch->GetCurUpestRICType(rsParam->resPath);
    if (upest == rsParam->ricType) {
        TaskOnLoaded(rsParam);
        return;
    }
    if (rsParam->resItem && rsParam->resItem->basicRes()) {
        const auto item = rsParam->resItem;
        rsParam->ricType = upest;
        item->ResSet(item->basicRes(), rsParam, SettedCallback());
        return;
    }
    UpdateLog::Error("Up RICType Failed, AB already unload({0}:{1}->{2}), Logic continue", rsParam->resPath,
                     rsParam->ricType, upest);
    TaskOnLoaded(rsParam);
}

void DoTaskDispatcher::TaskOnLoaded(const std::shared_ptr<ResSetParam>& rsParam) {
    const std::string path = rsParam->resPath;
    const auto item = rsParam->resItem;
    ResUpRICTLoadHelper::Instance().EndUpRICTLoadTask(path);
    // A callback may complete another task: the outer completion's set is put back afterwards.
    const TaskSetInfo outer = std::exchange(_curTSI, _loadTaskBatch->PopTaskSetState(path));
    const TaskSetInfo current = _curTSI;
    if (item && current.isNeedCache && !rsParam->isUpRICTypeLoad) _cachePool->AddResItem(path, item);

    // A slot names a path only while it loads it, so the first check guards that rule.
    BasicResLoader* slot = nullptr;
    for (const auto& s : _brLoaders)
        if (s->inLoadResPath == path) slot = s.get();
    if (slot) {
        VLogger::Assert(slot->isInLoad, Tessel::Format("{0} TaskOnLoad brLoader not in load", {path}));
        slot->SetIdle();
    } else {
        VLogger::Assert(false, Tessel::Format("{0} TaskOnLoad not has brLoader(isUpRICTypeLoad:{1})",
                                              {path, rsParam->isUpRICTypeLoad}));
    }
    FitLoaderCount();

    bool pinned = item != nullptr;
    if (pinned) item->Pin();
    if (current.reqs) {
        const RequestList& reqs = *current.reqs;
        // NOLINTNEXTLINE(modernize-loop-convert): an index stays valid if a callback adds to the list
        for (std::size_t i = 0; i < reqs.size(); ++i) {
            const auto request = reqs[i];
            if (!request->onLoaded) continue;
            const LoadFinished callback = request->onLoaded;
            try {
                if (item) item->AddRef();
                // The last receiver holds the item alone, so that its own DelRes acts at once.
                if (pinned && std::none_of(reqs.begin() + static_cast<std::ptrdiff_t>(i) + 1, reqs.end(),
                                           [](const auto& later) { return later->onLoaded != nullptr; })) {
                    pinned = false;
                    item->Unpin();
                }
                callback(LoadResult(item, request->param));
            } catch (const std::exception& e) {
                UpdateLog::Error("{0}: {1}({2}) run error({3})!", path, callback.Describe(),
                                 DescribeParam(request->param), e.what());
            }
        }
    } else {
        UpdateLog::Warning("{0} reqs should not be null", path);
    }
    if (pinned) item->Unpin();
    _cachePool->DropIfReleased(item);
    // An item that nobody holds and no cache keeps would never be destroyed.
    if (item && item->refCount() <= 0 && _cachePool->OnlyGetResItem(path) != item && !item->destroyed())
        item->Destroy();
    _curTSI = outer;
}

int DoTaskDispatcher::CancelTask(const std::string& resPath, const LoadFinished& onLoaded) {
    if (!_curTSI.reqs) return 0;
    int cleared = 0;
    for (const auto& request : *_curTSI.reqs) {
        if (request->resPath == resPath && request->onLoaded && request->onLoaded == onLoaded) {
            UpdateLog::Warning("[RM] on res({0}) Callback has cancel request({1})", resPath, onLoaded.Describe());
            request->onLoaded = nullptr;
            ++cleared;
        }
    }
    return cleared;
}

void DoTaskDispatcher::SetLoaderCount(int c) {
    _setBRLoaderCount = c < 2 ? 1 : c;
    FitLoaderCount();
}

void DoTaskDispatcher::FitLoaderCount() {
    const auto wanted = static_cast<std::size_t>(_setBRLoaderCount);
    if (wanted == _brLoaders.size()) return;
    if (wanted > _brLoaders.size()) {
        while (_brLoaders.size() < wanted) _brLoaders.push_back(std::make_shared<BasicResLoader>());
        return;
    }
    if (static_cast<std::size_t>(busyCount()) > wanted) return;
    std::vector<std::shared_ptr<BasicResLoader>> kept;
    for (const auto& slot : _brLoaders)
        if (slot->isInLoad) kept.push_back(slot);
    for (const auto& slot : _brLoaders)
        if (!slot->isInLoad && kept.size() < wanted) kept.push_back(slot);
    _brLoaders = std::move(kept);
}

}  // namespace Vesk::VeskEngine::Base
