/*
 * Turns load requests into queued tasks and finished tasks into callbacks. CheckDepend records a
 * bundle in _dependLoadDatas and queues it once its gathering is full. The queued request carries
 * the callback from OnDependLoaded, so its completion comes back to OnDependTypeResLoaded, which
 * removes the record, fills the gatherings of waiting parents and answers waiting callers.
 * References are counted by hand: a completed item arrives with one, and a receiver keeps its
 * share or gives it back.
 */
#include "resources/OpTaskDispatcher.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "base/VLogger.h"
#include "resources/LoadTaskBatch.h"
#include "resources/ResCachePool.h"
#include "resources/ResDepender.h"
#include "resources/ResItem.h"
#include "resources/ResVarianter.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

namespace {

// A std::exception from one receiver is logged here, so the receivers after it are still answered;
// anything else thrown passes through.
void CallGuarded(const std::string& path, const std::shared_ptr<LoadParam>& request, const LoadResult& result) {
    const LoadFinished callback = request->onLoaded;
    try {
        callback(result);
    } catch (const std::exception& e) {
        UpdateLog::Error("{0}: {1}({2}) run error({3})!", path, callback.Describe(), DescribeParam(request->param),
                         e.what());
    }
}

}  // namespace

OpTaskDispatcher::OpTaskDispatcher(std::shared_ptr<ResVarianter> varianter, std::shared_ptr<ResDepender> depender,
                                   std::shared_ptr<LoadTaskBatch> batch, std::shared_ptr<ResCachePool> pool)
    : _resVarianter(std::move(varianter)),
      _resDepender(std::move(depender)),
      _loadTaskBatch(std::move(batch)),
      _cachePool(std::move(pool)) {}

// Built on first use, because weak_from_this is empty until a shared_ptr owns the dispatcher. The
// dispatcher stores this callback itself, so a strong pointer in it would keep the dispatcher
// alive for good.
const LoadFinished& OpTaskDispatcher::OnDependLoaded() {
    if (!_onDependLoaded)
        _onDependLoaded = LoadFinished::FromLambda([weak = weak_from_this()](const LoadResult& result) {
            if (auto self = weak.lock()) self->OnDependTypeResLoaded(result);
        });
    return _onDependLoaded;
}

void OpTaskDispatcher::AddTask(const std::shared_ptr<LoadParam>& loadParam) {
    VLogger::Assert(loadParam->ricType != RIContentType::RICT_UNDEFINE,
                    "AddTask " + loadParam->resPath + " with RICT_UNDEFINE");
    if (auto item = _cachePool->OnlyGetResItem(loadParam->resPath)) {
        OpCacheResItemTask(loadParam, item);
    } else {
        CheckDepend(loadParam, nullptr);
    }
}

void OpTaskDispatcher::OpCacheResItemTask(const std::shared_ptr<LoadParam>& loadParam,
                                          const std::shared_ptr<ResItem>& resItem, bool unpin) {
    const std::string& path = loadParam->resPath;
    const bool cached = _cachePool->OnlyGetResItem(path) == resItem;
    // An upgrade sets the item's new content before that content is built, so the type it reports
    // meanwhile promises what is not there yet: a request joins the upgrade and is answered when
    // it completes.
    const bool upgrading = cached && _loadTaskBatch->IsUpgrading(path);
    if (upgrading || resItem->GetContentType() < loadParam->ricType) {
        if (unpin) resItem->Unpin();
        if (!cached) {
            // The item of an uncached request that this one waited with: nothing would destroy it
            // after an upgrade, so this request is admitted again for an item of its own.
            CheckDepend(loadParam, nullptr);
            return;
        }
        ResUpRICTLoadHelper::Instance().AddUpRICTLoadTask(path, resItem);
        _loadTaskBatch->PushTask(loadParam, true);
        return;
    }
    // The request's reference is taken before the pin goes, so the count does not touch zero in
    // between. Without a callback no reference is taken, since nobody would give it back.
    if (loadParam->onLoaded) resItem->AddRef();
    if (unpin) resItem->Unpin();
    if (loadParam->onLoaded) CallGuarded(path, loadParam, LoadResult(resItem, loadParam->param));
}

// Walks upward from the gathering to the bundles waiting for it. If A lists B and B lists A, the
// check for A starts at B's gathering, finds A's among B's parents and returns true; a bundle that
// lists itself matches in the first round.
bool OpTaskDispatcher::WaitsFor(const std::string& resPath, const std::shared_ptr<DependLoadedData>& gathering) const {
    std::vector<std::shared_ptr<DependLoadedData>> pending{gathering};
    std::unordered_set<const DependLoadedData*> seen;
    while (!pending.empty()) {
        const auto g = pending.back();
        pending.pop_back();
        if (!g || !seen.insert(g.get()).second) continue;
        const std::string& bundle = g->upResLoadParam->resPath;
        if (bundle == resPath) return true;
        if (const auto it = _dependLoadDatas.find(bundle); it != _dependLoadDatas.end())
            pending.insert(pending.end(), it->second.upDatas.begin(), it->second.upDatas.end());
    }
    return false;
}

void OpTaskDispatcher::CheckDepend(const std::shared_ptr<LoadParam>& loadParam,
                                   const std::shared_ptr<DependLoadedData>& upData) {
    const std::string path = loadParam->resPath;
    if (const auto it = _dependLoadDatas.find(path); it != _dependLoadDatas.end()) {
        if (!upData) {
            it->second.requestLoadParams.push_back(loadParam);
            return;
        }
        if (WaitsFor(path, upData)) {
            // The parent would wait for a bundle that waits for the parent.
            UpdateLog::Error("{0} depends on itself through {1}, load failed", path, upData->upResLoadParam->resPath);
            // This callback runs OnDependTypeResLoaded for the parent, which marks its gathering
            // failed and passes the failure upward; the loop that led here then stops on that
            // mark.
            const auto up = upData->upResLoadParam;
            up->onLoaded(LoadResult(nullptr, up->param));
            return;
        }
        it->second.upDatas.push_back(upData);
        return;
    }
    if (loadParam->isDirectLoad) {
        _loadTaskBatch->PushTask(loadParam, false);
        return;
    }
    const auto* listed = _resDepender->GetResDepList(path);
    if (!listed) {
        // A dependency needs a record even with nothing to gather, because its completion finds
        // the waiting parents there. A caller's request keeps its own callback and needs none.
        if (upData) _dependLoadDatas.emplace(path, DependTypeLoadData{{upData}, nullptr, {}});
        _loadTaskBatch->PushTask(loadParam, false);
        return;
    }
    const std::vector<std::string> list = *listed;

    std::shared_ptr<LoadParam> up = loadParam;
    // The caller's request waits in the record while a copy that reports to this dispatcher does
    // the loading, so the caller is not answered before the dependencies are attached.
    if (!upData) {
        up = std::make_shared<LoadParam>(*loadParam);
        up->onLoaded = OnDependLoaded();
        up->param = DependTypeParam{path};
    }
    auto dn = std::make_shared<DependLoadedData>();
    dn->upResLoadParam = up;
    dn->dependResCount = static_cast<int>(list.size());
    dn->dependResItems.resize(list.size());
    std::vector<std::string> missing;
    for (const auto& dependency : list) {
        const std::string converted = _resVarianter->ResPathCheckVariant(dependency);
        // RequestResItem takes the reference this gathering holds. With three dependencies, one of
        // them cached, the count becomes 1 here and the others fill slots 1 and 2 as they
        // complete, so slots follow arrival, not the list.
        if (auto item = _cachePool->RequestResItem(converted)) {
            dn->dependResItems[static_cast<std::size_t>(dn->curDependResCount++)] = item;
        } else {
            missing.push_back(converted);
        }
    }
    DependTypeLoadData entry{{}, dn, {}};
    if (upData) {
        entry.upDatas.push_back(upData);
    } else {
        entry.requestLoadParams.push_back(loadParam);
    }
    // The record must exist before the loop below descends, since a cycle is recognised by finding
    // it and failures travel up through it.
    _dependLoadDatas.emplace(path, std::move(entry));
    if (missing.empty()) {
        _loadTaskBatch->PushTask(up, false);
        return;
    }
    for (const auto& m : missing) {
        if (dn->failed) break;  // a cycle found below has failed this bundle already
        CheckDepend(std::make_shared<LoadParam>(m, OnDependLoaded(), DependTypeParam{m}, loadParam->loadPrior,
                                                BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB, false, true),
                    dn);
    }
}

void OpTaskDispatcher::OnDependTypeResLoaded(const LoadResult& result) {
    const auto* param = std::any_cast<DependTypeParam>(&result.param);
    VLogger::Assert(param != nullptr, std::string("OnDependTypeResLoaded without its parameter"));
    if (!param) return;
    const std::string path = param->resPath;
    const auto found = _dependLoadDatas.find(path);
    if (found == _dependLoadDatas.end()) {
        UpdateLog::Info("{0} has cancel load", path);
        if (result.item) result.item->ReleaseRef();
        return;
    }
    // Taken out before anything is called: a callback may request the same path again, which must
    // start a new record and not join the finished one.
    const DependTypeLoadData entry = std::move(found->second);
    _dependLoadDatas.erase(found);
    const auto& item = result.item;

    if (item) {
        // The pin keeps the item through the hand-out. Dependencies are attached before the AddRef
        // calls below, so that those count for the dependencies too.
        item->Pin();
        if (entry.dnData) AttachDependencies(*item, entry.dnData->dependResItems);
        if (!entry.upDatas.empty()) {
            // A bundle that others depend on is cached even when the caller whose gathering it
            // came from was not: otherwise it would outlive its parents with nobody to destroy it.
            if (!_cachePool->OnlyGetResItem(path)) _cachePool->AddResItem(path, item);
            // The arriving reference serves the first parent, so three parents need two more. Each
            // parent then stores its share or returns it.
            for (std::size_t i = 1; i < entry.upDatas.size(); ++i) item->AddRef();
            for (const auto& parent : entry.upDatas) {
                if (parent->failed) {
                    // That parent failed through another dependency: its share goes back.
                    item->ReleaseRef();
                    continue;
                }
                const bool room = parent->curDependResCount < parent->dependResCount;
                VLogger::Assert(room, "gathering of " + parent->upResLoadParam->resPath + " is full");
                if (!room) {
                    item->ReleaseRef();
                    continue;
                }
                parent->dependResItems[static_cast<std::size_t>(parent->curDependResCount++)] = item;
                if (parent->curDependResCount < parent->dependResCount) continue;
                const auto up = parent->upResLoadParam;
                // The bundle may have been cached while its dependencies were loading; then it
                // completes at once with the reference taken here.
                if (auto cached = _cachePool->RequestResItem(up->resPath)) {
                    OnDependTypeResLoaded(LoadResult(cached, up->param));
                } else {
                    _loadTaskBatch->PushTask(up, false);
                }
            }
        } else {
            item->ReleaseRef();
        }
        bool pinned = true;
        const std::size_t mark = BeginAnswering(entry.requestLoadParams);
        for (std::size_t i = 0; i < entry.requestLoadParams.size(); ++i) {
            const auto request = std::exchange(_answering[mark + i], nullptr);
            if (!request) continue;  // cancelled by an earlier receiver's callback
            // The last receiver holds the item alone, so that its own DelRes acts at once.
            const auto rest = _answering.begin() + static_cast<std::ptrdiff_t>(mark + i) + 1;
            const auto end = _answering.begin() + static_cast<std::ptrdiff_t>(mark + entry.requestLoadParams.size());
            // If the first of three callbacks cancels the third request, the second finds only
            // null after it and drops the pin. The iterators are made anew each round, because a
            // callback can lead to a nested hand-out that grows _answering.
            const bool unpin = pinned && std::all_of(rest, end, [](const auto& later) { return later == nullptr; });
            if (unpin) pinned = false;
            try {
                OpCacheResItemTask(request, item, unpin);
            } catch (const std::exception& e) {
                UpdateLog::Error("{0}: {1}({2}) run error({3})!", path, request->onLoaded.Describe(),
                                 DescribeParam(request->param), e.what());
            }
        }
        _answering.resize(mark);
        // Still pinned when there were no requests, or when the last ones were cancelled.
        // DropIfReleased ignores a pinned item, so this comes first.
        if (pinned) item->Unpin();
        _cachePool->DropIfReleased(item);
        DropIfOrphan(path, item);
        return;
    }

    if (entry.dnData) {
        // Dependencies still loading keep a pointer to this gathering, and the mark makes them
        // return their share later. Slots from curDependResCount on are still null.
        entry.dnData->failed = true;
        for (int i = 0; i < entry.dnData->curDependResCount; ++i)
            entry.dnData->dependResItems[static_cast<std::size_t>(i)]->ReleaseRef();
    }
    for (const auto& parent : entry.upDatas) {
        if (parent->failed) continue;
        const auto up = parent->upResLoadParam;
        up->onLoaded(LoadResult(nullptr, up->param));
    }
    const std::size_t mark = BeginAnswering(entry.requestLoadParams);
    for (std::size_t i = 0; i < entry.requestLoadParams.size(); ++i) {
        const auto request = std::exchange(_answering[mark + i], nullptr);
        if (request && request->onLoaded) CallGuarded(path, request, LoadResult(nullptr, request->param));
    }
    _answering.resize(mark);
}

// Nested hand-outs stack up: each appends from the mark returned here and cuts back to it when
// done, so the outer range keeps its positions.
std::size_t OpTaskDispatcher::BeginAnswering(const std::vector<std::shared_ptr<LoadParam>>& requests) {
    const std::size_t mark = _answering.size();
    _answering.insert(_answering.end(), requests.begin(), requests.end());
    return mark;
}

// With a count of 4, one of them a pin and one the arriving reference, earlier is 2 and each
// dependency gets two more references. The arriving one is covered already by the references the
// gathering took.
void OpTaskDispatcher::AttachDependencies(ResItem& item, const std::vector<std::shared_ptr<ResItem>>& gathered) {
    if (!item.dependedResItems().empty()) {
        // Loaded and given its dependencies by another request meanwhile: these go back.
        for (const auto& d : gathered) d->ReleaseRef();
        return;
    }
    // References handed out before this one (a request for the bundle that was queued before its
    // dependencies were gathered) hold the dependencies from now on, as every later one will.
    const int earlier = item.refCount() - item.pins() - 1;
    item.SetDependedResItems(gathered);
    for (int i = 0; i < earlier; ++i)
        for (const auto& d : gathered) d->AddRef();
}

void OpTaskDispatcher::DropIfOrphan(const std::string& resPath, const std::shared_ptr<ResItem>& item) const {
    if (item->refCount() <= 0 && !item->destroyed() && _cachePool->OnlyGetResItem(resPath) != item) item->Destroy();
}

// Entries of _answering are set to null and not erased, because the hand-out loops address them by
// position. Cancelling the last caller of a gathering does not stop it: the bundle still loads.
int OpTaskDispatcher::CancelTask(const std::string& resPath, const LoadFinished& onLoaded) {
    int answering = 0;
    for (auto& request : _answering) {
        if (request && request->resPath == resPath && request->onLoaded && request->onLoaded == onLoaded) {
            UpdateLog::Warning("[RM] on res({0}) Callback has cancel request({1})", resPath, onLoaded.Describe());
            request = nullptr;
            ++answering;
        }
    }
    const auto it = _dependLoadDatas.find(resPath);
    if (it == _dependLoadDatas.end()) return answering + _loadTaskBatch->CancelTask(resPath, onLoaded);
    return answering +
           static_cast<int>(std::erase_if(it->second.requestLoadParams, [&](const std::shared_ptr<LoadParam>& r) {
               return r->onLoaded == onLoaded;
           }));
}

int OpTaskDispatcher::CancelWaitTask(const std::string& resPath, const LoadFinished& onLoaded) {
    if (_dependLoadDatas.contains(resPath)) return 0;
    return _loadTaskBatch->CancelWaitTask(resPath, onLoaded);
}

}  // namespace Vesk::VeskEngine::Base
