/*
 * Loads resources by id, shares one record among all requests for an id, and reuses scene object
 * copies. A request gets a DuckItem tied to a DuckRes record in one of several shards; StartLoad
 * then puts it on the record's wait list or serves it at once. Each Update visits one shard,
 * starts at most one load, hands out copies and trims parked ones. Disposing an item returns its
 * copy to the record, which parks or destroys it. Client callbacks run inside these steps and may
 * request or dispose again, so lists and counters are brought up to date before a callback is
 * made.
 */
#include "world/duck/DuckLoadMgr.h"

#include <algorithm>

#include "base/UMainData.h"
#include "base/VLogger.h"
#include "engine/assets/Template.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "luahost/StrForNH.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckMat.h"
#include "world/duck/DuckResult.h"
#include "world/duck/DuckUtils.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;
using Tessel::Object;
using Tessel::SceneObject;
using Tessel::Transform;

namespace {

// Removes at most one match, keeps the order of the rest, and does nothing when the value is
// absent.
template <class T>
void EraseFirst(std::vector<T>& list, const T& value) {
    if (auto it = std::find(list.begin(), list.end(), value); it != list.end()) list.erase(it);
}

// Requires the root's children to be named "1", "2", "3" and so on, in order; "1", "3" fails at
// the second child. A template under the path with no children passes.
bool IsSkillEffect(const std::string& path, const Tessel::Template& go) {
    if (!path.starts_with("MMO/Effect/Skill")) return false;
    const auto& children = go.root()->transform()->children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->sceneObject()->name() != std::to_string(i + 1)) return false;
    return true;
}

}  // namespace

// Items --------------------------------------------------------------------------------------------------

void DuckItem::StartLoad() {
    // The item refers to its record weakly, so after Dispose, or once the record is gone, this
    // does nothing.
    if (auto res = _res.lock()) res->StartLoad(shared_from_this());
}

float DuckItem::GetLen(Transform* origin) const {
    auto handle = _dr.lock();
    if (!handle || !handle->hasClient()) return -1;  // nobody to serve
    // The result is the margin left inside the loading distance, so larger means nearer: with
    // `loadDis` 20, a client 5 units away gives 15 and one 25 away gives -5.
    return DuckDefine::loadDis - handle->GetLen(origin);
}

void DuckItem::OK(Object* ob) {
    // Both fields are set before the handle is told, because its callback may dispose this item at
    // once, and the record's Dispose reads them to find the right list and take the copy back.
    _done = true;
    _ob = ob;
    if (auto handle = _dr.lock()) handle->OK();
}

void DuckItem::Dispose() {
    // Makes a second Dispose harmless; otherwise the item could enter the spare list twice and be
    // handed to two requests.
    if (_res.expired() && _dr.expired() && !_ob) return;  // already given back
    // Holds the item while the record drops it from its lists, which may have the last other
    // reference.
    auto self = shared_from_this();
    // The link is cut before the record is called, but `_ob` and `_done` are cleared after it,
    // since the record still needs them.
    if (auto res = std::exchange(_res, {}).lock()) res->Dispose(self);
    _dr.reset();
    _ob = nullptr;
    _done = false;
    if (const auto& mgr = DuckLoadMgr::Instance()) mgr->RecycleDuckItem(std::move(self));
}

// Records ------------------------------------------------------------------------------------------------

DuckRes::DuckRes(const std::shared_ptr<DuckLoadDict>& dict, std::int32_t id, std::string path, std::int32_t resType)
    : _myDict(dict),
      _id(id),
      _path(std::move(path)),
      _isUI(resType == DuckDefine::ResType_UI),
      _needCache(resType != DuckDefine::ResType_NoCache) {}

Base::LoadFinished DuckRes::Callback() {
    // Starting and cancelling a load both build their callback here, so that the cancel names the
    // same receiver and method as the start.
    return Base::LoadFinished(shared_from_this(), &DuckRes::_OK);
}

void DuckRes::StartLoad(const std::shared_ptr<DuckItem>& item) {
    // Served inside this call when the load has failed (with null) or the resource is not a
    // template. Items for a template wait even after it has loaded, because each needs a copy of
    // its own from the shard's walk.
    if (_done && (!_resItem || !_isGo)) {
        // Listed before the callback, which may dispose the item and expects to find it here.
        _doneList.push_back(item);
        item->OK(_resItem ? _resItem->res() : nullptr);
        return;
    }
    _waitList.push_back(item);
}

void DuckRes::Dispose(const std::shared_ptr<DuckItem>& item) {
    // An unserved item can sit in the wait list alone and holds no copy to return.
    if (!item->_done) {
        EraseFirst(_waitList, item);
        return;
    }
    EraseFirst(_doneList, item);
    if (_isGo) {
        Object* copy = item->_ob.Get();
        auto* go = dynamic_cast<SceneObject*>(copy);
        const auto& mgr = DuckLoadMgr::Instance();
        // Parking needs a cached resource, a live copy, room below the limit and a living loader.
        // At the default limit of 100, a count of 99 still parks and 100 destroys.
        if (_needCache && go && DuckDefine::cacheCount < DuckDefine::cacheMaxLimit && mgr && !mgr->destroyed()) {
            ++DuckDefine::cacheCount;
            go->transform()->SetParent(mgr->cachePool(), false);
            go->transform()->set_localPosition({0, 0, 0});
            _cacheList.emplace_back(go);
        } else if (Object::IsAlive(copy)) {
            Object::DestroyImmediate(copy);
        }
    }
    // An uncached record is released with its last user instead of waiting for Recycle. The wait
    // list counts too, so that a pending request keeps the resource.
    if (!_needCache && _waitList.empty() && _doneList.empty() && _cacheList.empty()) _Dispose(false);
}

void DuckRes::_StartLoad() {
    // Set before the request goes out, since `_OK` takes an answer that finds this false for a
    // cancelled load and gives the item back.
    _isLoad = true;
    std::shared_ptr<Base::LoadParam> param =
        _isUI ? Base::LoadParam::UINormalLoadParam(_path, Callback())
              : std::make_shared<Base::LoadParam>(_path, Callback(), std::any{}, Base::LoadPriority::Normal,
                                                  Base::BaseResLoadType::BRLT_ABCacheLoad,
                                                  Base::RIContentType::RICT_AB_ASYNC_RESOBJ, false, _needCache);
    Base::ResManager::Instance().LoadRes(param);
}

void DuckRes::GiveBack(const std::shared_ptr<Base::ResItem>& item) const {
    if (!item) return;
    // An uncached item is ours alone, unless another request for the path shared its load: then
    // only our reference goes back, so that the other holder keeps a live item.
    if (_needCache || item->refCount() > 1)
        item->ReleaseRef();
    else
        item->Destroy();
}

void DuckRes::_OK(const Base::LoadResult& result) {
    if (!_isLoad) {  // cancelled
        GiveBack(result.item);
        return;
    }
    // The load slot is returned here for a load that ran to its end; for a cancelled one
    // `_Dispose` has already lowered the count, which is why the branch above leaves it alone.
    --DuckDefine::loadCount;
    _isLoad = false;
    _done = true;
    // A failed load joins the finished list as well, so that Recycle can later reset the record
    // and a new request can load it again.
    if (auto dict = _myDict.lock()) dict->_doneList.push_back(shared_from_this());
    if (!result.item) {
        ServeAllWaiting(nullptr);
        return;
    }
    _resItem = result.item;
    _res_ob = _resItem->res();
    // Waiting items are not served here for a template: the shard's walk makes their copies, at
    // most one new copy a visit.
    if (auto* go = dynamic_cast<Tessel::Template*>(_res_ob.Get())) {
        _isGo = true;
        _go = go;
        _isEffect = IsSkillEffect(_path, *go);
        return;
    }
    _isGo = false;
    if (auto* material = dynamic_cast<Tessel::Material*>(_res_ob.Get())) _duckMat = std::make_shared<DuckMat>(material);
    ServeAllWaiting(_res_ob.Get());
}

void DuckRes::Serve(std::size_t waitIndex, Object* ob) {
    // Copied out of the list first, as the erase would destroy the reference. The item changes
    // lists before OK for the same reason as in StartLoad.
    auto item = _waitList[waitIndex];
    _waitList.erase(_waitList.begin() + static_cast<std::ptrdiff_t>(waitIndex));
    _doneList.push_back(item);
    item->OK(ob);
}

void DuckRes::ServeAllWaiting(Object* ob) {
    // The record is finished, so a request made from a callback here is served inside its own call
    // and never joins the wait list; one given back here leaves it.
    while (!_waitList.empty()) Serve(_waitList.size() - 1, ob);
}

bool DuckRes::CacheForNew() {
    if (_waitList.empty() || _cacheList.empty()) return false;
    Transform* origin = DuckLoadMgr::Origin();
    for (std::size_t i = 0; i < _waitList.size(); ++i) {
        // A margin of exactly 0 is accepted for a parked copy, whereas NewGo demands more than 0.
        if (_waitList[i]->GetLen(origin) < 0) continue;
        Tessel::Ref<SceneObject> copy = _cacheList.front();
        // The copy leaves the list and the count before Serve, whose callback may park or take
        // copies of this same record.
        _cacheList.erase(_cacheList.begin());
        --DuckDefine::cacheCount;
        Serve(i, copy.Get());
        // Stops after one item, because the callback may have changed the wait list being walked;
        // the caller repeats the call until it returns false.
        return true;
    }
    return false;
}

bool DuckRes::NewGo() {
    if (!_go || _waitList.empty()) return false;
    const auto& mgr = DuckLoadMgr::Instance();
    if (!mgr || mgr->destroyed()) return false;
    Transform* origin = DuckLoadMgr::Origin();
    std::ptrdiff_t chosen = -1;
    float best = 0;
    for (std::size_t i = 0; i < _waitList.size(); ++i) {
        const float value = _waitList[i]->GetLen(origin);
        if (!(value > 0)) continue;
        if (DuckDefine::minLoad) {
            chosen = static_cast<std::ptrdiff_t>(i);
            break;
        }
        // Without `minLoad` the largest margin wins, the earliest on a tie: margins 3, 12 and 7
        // choose the second item.
        if (chosen < 0 || value > best) {
            chosen = static_cast<std::ptrdiff_t>(i);
            best = value;
        }
    }
    if (chosen < 0) return false;
    SceneObject* copy = _go->Instantiate(mgr->cachePool(), false);
    copy->transform()->set_localPosition({0, 0, 0});
    if (_isEffect) {
        const auto& children = copy->transform()->children();
        // With `effectLayer` 2 the children at index 2 and above, named "3" onwards, are switched
        // off. The clamp keeps a negative setting from turning into a huge unsigned index.
        for (auto i = static_cast<std::size_t>(std::max(DuckDefine::effectLayer, 0)); i < children.size(); ++i)
            children[i]->sceneObject()->SetActive(false);
    }
    Serve(static_cast<std::size_t>(chosen), copy);
    return true;
}

// The caller must make sure a copy is parked. The count drops even when the object has already
// died elsewhere, since the count follows list entries and not live objects.
void DuckRes::DestroyOldestParked(bool now) {
    Tessel::Ref<SceneObject> copy = _cacheList.front();
    _cacheList.erase(_cacheList.begin());
    --DuckDefine::cacheCount;
    if (!copy) return;
    if (now)
        Object::DestroyImmediate(copy.Get());
    else
        Object::Destroy(copy.Get());
}

bool DuckRes::Recycle() {
    if (!_done || !_waitList.empty()) return false;
    bool destroyed = false;
    // Destroys one copy at most and reports it, so that the walk can stop trimming for this visit.
    // std::cmp_greater compares the unsigned size with the signed count without converting either.
    if (std::cmp_greater(_cacheList.size(), _needCount)) {
        DestroyOldestParked(true);
        destroyed = true;
    }
    // The record lets go of its resource once nothing uses it, nothing is parked and the expected
    // demand has decayed to 0.
    if (_doneList.empty() && _cacheList.empty() && _needCount == 0) _Dispose(true);
    return destroyed;
}

void DuckRes::_Dispose(bool recycle) {
    // Keeps the record alive while it is taken out of the lists that refer to it.
    auto self = shared_from_this();
    if (_done) {
        if (auto dict = _myDict.lock()) dict->RemoveDone(self, recycle);
    }
    if (_isLoad) {
        --DuckDefine::loadCount;
        // Cleared before the cancel, so that an answer that still arrives is taken as cancelled
        // and its item given back.
        _isLoad = false;
        Base::ResManager::Instance().CancelLoadRes(_path, Callback());
    }
    if (_resItem) {
        // The material handle is disposed while the resource beneath it is still held.
        if (_duckMat) {
            _duckMat->Dispose();
            _duckMat.reset();
        }
        GiveBack(std::exchange(_resItem, nullptr));
        _go = nullptr;
        _res_ob = nullptr;
    }
    _isGo = false;
    _isEffect = false;
    // The record object stays in the shard's map; these flags return it to its unloaded state, and
    // the next request queues a fresh load.
    _needLoad = true;
    _done = false;
}

void DuckRes::Destroy() {
    // Items still listed at teardown are reported and then dropped without a callback; their
    // parked counterparts are destroyed at once.
    if (!_waitList.empty() || !_doneList.empty())
        VLogger::Error(Tessel::Format("path:{0} wait:{1} done:{2}", {_path, _waitList.size(), _doneList.size()}));
    _waitList.clear();
    _doneList.clear();
    while (!_cacheList.empty()) DestroyOldestParked(true);
    _Dispose(false);
}

// Shards -------------------------------------------------------------------------------------------------

std::shared_ptr<DuckItem> DuckLoadDict::ReadyToWork(std::int32_t id, const std::shared_ptr<DuckResult>& handle) {
    auto& res = _dict[id];
    // The resource type is taken from the first request for an id. Later requests share the
    // record, and their own type has no effect on it.
    if (!res) res = std::make_shared<DuckRes>(shared_from_this(), id, Utils::StrForNH::GetStr(id), handle->resType());
    // Queues the load once, however many requests arrive before it finishes. The load is queued
    // even if StartLoad is never called; that call just adds the item as a waiter.
    if (res->_needLoad) {
        res->_needLoad = false;
        _waitLoadList.push_back(res);
    }
    // A reused item may carry old state, so every field the record and handle rely on is set again
    // here.
    auto item = DuckLoadMgr::Instance()->GetDuckItem();
    item->_res = res;
    item->_dr = handle;
    item->_done = false;
    item->_ob = nullptr;
    return item;
}

std::shared_ptr<DuckRes> DuckLoadDict::Find(std::int32_t id) const {
    auto it = _dict.find(id);
    return it == _dict.end() ? nullptr : it->second;
}

void DuckLoadDict::_WaitLoadUpdate() {
    // At most two loads run across all shards: a count of 1 still lets one start, a count of 2
    // blocks.
    if (DuckDefine::loadCount > 1 || _waitLoadList.empty()) return;
    auto res = _waitLoadList.front();
    _waitLoadList.erase(_waitLoadList.begin());
    // A record released while still queued can be queued a second time by a new request; the later
    // entry finds it loading or loaded and is skipped.
    if (res->_isLoad || res->_done) return;
    ++DuckDefine::loadCount;
    res->_StartLoad();
}

void DuckLoadDict::_DoneUpdate(float deltaTime) {
    bool sizing = false;
    if (_recycleUnLoadTimer > 0) {
        _recycleUnLoadTimer -= deltaTime;
    } else {
        sizing = true;
        _recycleCount = 0;
        _recycleUnLoadTimer = DuckDefine::unLoadTime;
        // Rows are limited to the shortest of the three settings, and a negative `Rc_Len` counts
        // as none. The first matching row wins, and with no match every visit may destroy.
        const auto rows = std::min({static_cast<std::size_t>(std::max(DuckDefine::Rc_Len, 0)),
                                    DuckDefine::Rc_NumArr.size(), DuckDefine::Rc_CountArr.size()});
        for (std::size_t i = 0; i < rows; ++i) {
            if (DuckDefine::cacheCount >= DuckDefine::Rc_NumArr[i]) {
                _recycleCount = DuckDefine::Rc_CountArr[i];
                break;
            }
        }
    }
    bool mayDestroy = false;
    // With the default row, whose count of 1 matches from a threshold of -1, destroying visits
    // alternate: the counter is set to 1 on one visit and spent on the next.
    if (_recycleCounter > 0) {
        --_recycleCounter;
    } else {
        _recycleCounter = _recycleCount;
        mayDestroy = true;
    }

    auto self = shared_from_this();  // a callback may destroy the loader
    // While this is set, RemoveDone defers removals, so that the indexes of the walk stay valid.
    _dec = true;
    bool mayCopy = true;
    // By index: records may join the list during the walk; none leaves it before the walk ends.
    // NOLINTNEXTLINE(modernize-loop-convert): the walk must see records that join it
    for (std::size_t i = 0; i < _doneList.size(); ++i) {
        auto res = _doneList[i];
        if (!res->_done) continue;  // released earlier in this walk
        // Demand counts waiting and served items together. `_maxCount` keeps the peak since the
        // last sizing, and `_needCount` rises with it at once.
        const auto demand = static_cast<std::int32_t>(res->_waitList.size() + res->_doneList.size());
        res->_maxCount = std::max(res->_maxCount, demand);
        res->_needCount = std::max(res->_needCount, res->_maxCount);
        if (res->_isGo && !res->_waitList.empty()) {
            // Parked copies cost little and go to every waiting item in range. A new copy is made
            // when no parked one could be given, and once per visit for the whole shard.
            if (res->CacheForNew()) {
                while (res->CacheForNew()) {
                }
            } else if (mayCopy && res->NewGo()) {
                mayCopy = false;
            }
        }
        if (sizing) {
            // Expected demand falls by halves towards the recent peak: from 8 with a peak of 2 it
            // goes to 5, 3 and then 2. With no demand, 1 goes to 0, which lets Recycle release the
            // record.
            res->_needCount =
                res->_needCount > res->_maxCount ? (res->_needCount + res->_maxCount) / 2 : res->_maxCount;
            res->_maxCount = 0;
        }
        // After one copy has been destroyed the remaining records are not recycled on this visit,
        // which spreads the cost over frames.
        if (mayDestroy && res->Recycle()) mayDestroy = false;
    }
    _dec = false;
    for (const auto& res : _decList) EraseFirst(_doneList, res);
    _decList.clear();
}

void DuckLoadDict::RemoveDone(const std::shared_ptr<DuckRes>& res, bool afterWalk) {
    // Recycle passes true because it runs inside the walk; the second test covers a callback that
    // releases an uncached record meanwhile.
    if (afterWalk || _dec)
        _decList.push_back(res);
    else
        EraseFirst(_doneList, res);
}

void DuckLoadDict::ClearCache() {
    // Keeps as many parked copies as there are waiting items, since the next walk could hand those
    // out. Five parked with two waiting leaves two.
    for (auto& [id, res] : _dict)
        while (res->_cacheList.size() > res->_waitList.size()) res->DestroyOldestParked(false);
}

void DuckLoadDict::Destroy() {
    for (auto& [id, res] : _dict) res->Destroy();
    if (!_doneList.empty())
        VLogger::Error(Tessel::Format("doneCount:{1}  存在尚未释放", {_waitLoadList.size(), _doneList.size()}));
    _waitLoadList.clear();
    _doneList.clear();
    _decList.clear();
    _dict.clear();
}

// The loader ---------------------------------------------------------------------------------------------

void DuckLoadMgr::Init() {
    _instance = std::make_shared<DuckLoadMgr>();
}

DuckLoadMgr::DuckLoadMgr() {
    SceneObject* pool = SceneObject::Create("DuckCachePool");
    // Under the keep-alive root it lives and dies with the main object; without one it keeps itself.
    if (Transform* keepme = MMO::UMainData::keepme_tr())
        pool->transform()->SetParent(keepme, true);
    else
        SceneObject::DontDestroyOnLoad(pool);
    // The pool is inactive and far from the scene, so parked copies and spare empties stay out of
    // the way.
    pool->transform()->set_position({-10000, -10000, -10000});
    pool->SetActive(false);
    _cachePool = pool;
    for (int i = 0; i < DuckDefine::loopCount; ++i) _dicts.push_back(std::make_shared<DuckLoadDict>());
    for (int i = 0; i < DuckDefine::emptyCount; ++i) {
        SceneObject* empty = SceneObject::Create();
        empty->transform()->SetParent(pool->transform(), false);
        empty->transform()->set_localPosition({0, 0, 0});
        _emptyList.emplace_back(empty);
    }
}

DuckLoadMgr::~DuckLoadMgr() = default;

Transform* DuckLoadMgr::cachePool() const {
    return _cachePool ? _cachePool->transform() : nullptr;
}

Transform* DuckLoadMgr::Origin() {
    auto* camera = GameCameraManager::Instance();
    SceneObject* caster = camera ? camera->cameraCasterGo() : nullptr;
    // A null origin is passed on to the clients' GetLen, so implementations must cope with having
    // no camera point.
    return Object::IsAlive(caster) ? caster->transform() : nullptr;
}

std::shared_ptr<DuckResult> DuckLoadMgr::GenDuckResult(const std::shared_ptr<ILen>& iLen,
                                                       const std::shared_ptr<ILoad>& iLoad, std::int32_t resType,
                                                       Tessel::LuaRef param) {
    auto handle = GetDuckResult();
    handle->SetInfo(iLen, iLoad, resType, std::move(param));
    return handle;
}

std::shared_ptr<SmallDuck> DuckLoadMgr::SimpleLoad(Transform* tr, Tessel::Delegate<void(Object*)> callback,
                                                   std::int32_t resType) {
    auto client = GetSmallDuck();
    // The client serves as both distance source and load listener, so the handle is built around
    // it first and then given to it.
    client->SetInfo(tr, std::move(callback), GenDuckResult(client, client, resType, {}));
    return client;
}

std::shared_ptr<DuckItem> DuckLoadMgr::ReadyToWork(std::int32_t id, const std::shared_ptr<DuckResult>& handle) {
    if (destroyed()) throw Tessel::Error("DuckLoadMgr: the loader has been destroyed");
    if (id <= 0) throw Tessel::IndexError("DuckLoadMgr: no resource id " + std::to_string(id));
    if (!handle) throw Tessel::ArgumentError("DuckLoadMgr: no handle");
    // The argument checks come before the shard is touched, as its map would otherwise gain an
    // entry for a bad id.
    Utils::StrForNH::GetStr(id);  // raises for an id never handed out, before anything changes
    return _dicts[static_cast<std::size_t>(GetKey(id))]->ReadyToWork(id, handle);
}

void DuckLoadMgr::Update(float deltaTime) {
    if (destroyed()) return;
    // A client callback may destroy or replace the loader in mid-update; this reference and the
    // copied shard pointer keep both alive until the call ends.
    auto self = shared_from_this();
    _nowLoop = (_nowLoop + 1) % DuckDefine::loopCount;
    auto dict = _dicts[static_cast<std::size_t>(_nowLoop)];
    dict->_WaitLoadUpdate();
    dict->_DoneUpdate(deltaTime);
    // Tested again because the callbacks above may have destroyed the loader. The stock of empties
    // is refilled by one a frame, not all at once.
    if (!destroyed() && _emptyList.size() < static_cast<std::size_t>(DuckDefine::emptyCount))
        RecycleEmptyGo(SceneObject::Create());
}

void DuckLoadMgr::ClearCache() {
    for (const auto& dict : _dicts) dict->ClearCache();
}

void DuckLoadMgr::Destroy() {
    VLogger::Info("---Destroy DuckLoadMgr---");
    // The shards are moved out first, so that `_dicts` is already empty when teardown reaches
    // other code. The pool object goes last, after the records have destroyed the copies parked
    // under it.
    auto dicts = std::move(_dicts);
    _dicts.clear();
    for (const auto& dict : dicts) dict->Destroy();
    _emptyList.clear();
    if (_cachePool) Object::DestroyImmediate(_cachePool.Get());
    _cachePool = nullptr;
    VLogger::Info("---Destroy DuckLoadMgr Done---");
}

SceneObject* DuckLoadMgr::GetEmptyGo() {
    while (!_emptyList.empty()) {
        Tessel::Ref<SceneObject> go = _emptyList.front();
        _emptyList.erase(_emptyList.begin());
        // Entries whose object has died are dropped on the way. A stocked object is still parented
        // to the pool, so the caller has to move it.
        if (go) return go.Get();
    }
    return SceneObject::Create();
}

void DuckLoadMgr::RecycleEmptyGo(SceneObject* go) {
    if (!Object::IsAlive(go)) return;
    // An empty that has gained children is logged and destroyed, because the next taker would
    // otherwise inherit them.
    if (go->transform()->childCount() > 0) {
        VLogger::Error(DuckUtils::Detail(go->transform()));
        Object::DestroyImmediate(go);
        return;
    }
    if (!_cachePool) {
        Object::DestroyImmediate(go);
        return;
    }
    go->transform()->SetParent(_cachePool->transform(), false);
    go->transform()->set_localPosition({0, 0, 0});
    _emptyList.emplace_back(go);
}

void DuckLoadMgr::RecycleDuckItem(std::shared_ptr<DuckItem> item) {
    if (item) _duckItemList.push_back(std::move(item));
}

void DuckLoadMgr::RecycleDuckResult(std::shared_ptr<DuckResult> handle) {
    if (handle) _duckResultList.push_back(std::move(handle));
}

void DuckLoadMgr::RecycleSmallDuck(std::shared_ptr<SmallDuck> client) {
    if (client) _smallList.push_back(std::move(client));
}

namespace {

// Hands out the most recently returned object, or a new one when the list is empty. Nothing is
// reset here, so whoever takes one must fill it in, as ReadyToWork does for items and SetInfo for
// handles and clients.
template <class T>
std::shared_ptr<T> Take(std::vector<std::shared_ptr<T>>& list) {
    if (list.empty()) return std::make_shared<T>();
    auto taken = std::move(list.back());
    list.pop_back();
    return taken;
}

}  // namespace

std::shared_ptr<DuckItem> DuckLoadMgr::GetDuckItem() {
    return Take(_duckItemList);
}

std::shared_ptr<DuckResult> DuckLoadMgr::GetDuckResult() {
    return Take(_duckResultList);
}

std::shared_ptr<SmallDuck> DuckLoadMgr::GetSmallDuck() {
    return Take(_smallList);
}

std::shared_ptr<DuckRes> DuckLoadMgr::FindRes(std::int32_t id) const {
    // Negative ids are turned away before a shard index is derived from them. Id 0 simply finds
    // nothing, since ReadyToWork refuses to create it.
    if (destroyed() || id < 0) return nullptr;
    return _dicts[static_cast<std::size_t>(GetKey(id))]->Find(id);
}

void DescribeDuckLoadMgr(Tessel::TypeRegistry& types) {
    types.Class<DuckItem>("Vesk.VeskEngine.Game.DuckItem")
        .Method<&DuckItem::StartLoad>("StartLoad", Tessel::Publish::No)
        .Method<&DuckItem::Dispose>("Dispose", Tessel::Publish::No);
    using M = DuckLoadMgr;
    types.Class<M>("Vesk.VeskEngine.Game.DuckLoadMgr")
        .Function<&M::Init>("Init")
        .StaticProperty<&M::Instance>("Instance")
        .Property<&M::cachePool>("cachePool")
        .Method<&M::GenDuckResult>("GenDuckResult")
        .Method<&M::SimpleLoad>("SimpleLoad")
        .Method<&M::ReadyToWork>("ReadyToWork")
        .Method<&M::Update>("Update")
        .Method<&M::ClearCache>("ClearCache")
        .Method<&M::Destroy>("Destroy")
        .Method<&M::GetEmptyGo>("GetEmptyGo")
        .Method<&M::RecycleEmptyGo>("RecycleEmptyGo")
        .Method<&M::RecycleDuckItem>("RecycleDuckItem")
        .Method<&M::RecycleDuckResult>("RecycleDuckResult")
        .Method<&M::RecycleSmallDuck>("RecycleSmallDuck")
        .Method<&M::GetDuckItem>("GetDuckItem")
        .Method<&M::GetDuckResult>("GetDuckResult")
        .Method<&M::GetSmallDuck>("GetSmallDuck");
}

}  // namespace Vesk::VeskEngine::Game
