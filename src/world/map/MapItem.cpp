/*
 * Takes a map request from StartLoad to its callback and manages the obstacle objects of the
 * loaded scene. StartLoad stores the request, lets the previous load go through Dispose and then
 * runs DoLoad, either at once or from OnSceneUnload when scenes still have to unload. DoLoad asks
 * for the scene and its three companion files; an arrival sets its own flag and calls _JobDone,
 * which goes on to _Combine once no flag is missing. A failed scene or navigation mesh goes to
 * _Crash instead, and both ends finish in InvokeCallBack. The slots _mapItem and _cacheMapItem
 * trade places when the cached map is asked for again.
 */
#include "world/map/MapItem.h"

#include <exception>
#include <utility>

#include "base/VLogger.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"
#include "world/map/LoadSceneItem.h"
#include "world/map/MapUtil.h"
#include "world/map/MinimapJson.h"
#include "world/pathfinding/NavMeshLinkFile.h"
#include "world/pathfinding/PathFinder.h"

namespace Vesk::VeskEngine::Game {

using Base::LoadFinished;
using Base::ResManager;
using Base::VLogger;
using MMO::Game::PathFinder::PathFinder;
using Tessel::Format;
using Tessel::SceneManager;

namespace {

/// The part after the last '/'; none for a path without one or ending in one.
std::optional<std::string> SlotSceneName(const std::string& path) {
    // "maps/town" gives "town", while "town" and "maps/" give nothing. SetSceneName differs here:
    // it takes a path without a slash whole.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
    return path.substr(slash + 1);
}

bool Usable(const Tessel::Scene* scene) {
    return Tessel::Object::IsAlive(scene) && scene->isLoaded();
}

const Tessel::TextAsset* TextOf(const std::shared_ptr<Base::ResItem>& item) {
    // A missing item and an asset of another kind both come out as null, so one test in _Combine
    // covers both cases.
    return item ? dynamic_cast<const Tessel::TextAsset*>(item->res()) : nullptr;
}

}  // namespace

void MapData::AddCallBack(Action callBack) {
    if (!callBack) return;
    if (!CallBack) {
        CallBack = std::move(callBack);
        return;
    }
    // The old chain is moved into the new delegate, so callbacks run in the order they were added:
    // a, then b, then c becomes ((a, b), c). Neither half can be empty, because both were tested
    // above.
    CallBack = Action::FromLambda([first = std::move(CallBack), second = std::move(callBack)] {
        first();
        second();
    });
}

// StartLoad keeps a pointer to the request, not a copy. Resetting one that is in use therefore
// also empties the paths that IsSameMap, Dispose and a load still waiting to start will read.
void MapData::Reset() {
    CallBack = nullptr;
    CachePath.clear();
    MapPath.clear();
    NavMeshPath.clear();
    NavMeshLinkPath.clear();
    MinimapPath.clear();
}

Tessel::Matrix4x4 MapItem::Zero() {
    Tessel::Matrix4x4 zero;
    zero.m = glm::mat4(0.0f);
    return zero;
}

bool MapItem::SetSceneItemCacheMode(bool cache) {
    return LoadSceneItem::SetCacheMode(cache);
}

bool MapItem::PreloadSceneItem(const std::string& path) {
    return LoadSceneItem::PreloadSceneItem(path);
}

void MapItem::SetSceneName() {
    if (!_md || _md->MapPath.empty()) {
        VLogger::Error("Set SceneName When _md is nil or _md.MapPath is nil");
        _sceneName.clear();
        return;
    }
    // "maps/town" and "town" both give "town"; "maps/" gives an empty name, and CollectObstacles
    // then searches the active scene.
    const auto slash = _md->MapPath.rfind('/');
    _sceneName = slash == std::string::npos ? _md->MapPath : _md->MapPath.substr(slash + 1);
}

std::string MapItem::Name() const {
    if (!_mapItem) return "No Name";
    return _mapItem->GetSceneName().value_or("");
}

// Compares the scene in the current slot with the request in _md. During StartLoad _md is already
// the new request while the slot still holds the old scene, which is what makes the answer useful
// there.
bool MapItem::IsSameMap() const {
    return _md && !_md->MapPath.empty() && _mapItem && _mapItem->MapPath() == _md->MapPath;
}

bool MapItem::GetLoadFromCacheFlag() const {
    // While the current scene is still loading no switch is offered, so StartLoad disposes of it
    // instead of swapping a half-loaded scene into the cache slot.
    if (_mapItem && !_mapOK) return false;
    return _md && !_md->MapPath.empty() && !IsSameMap() && _cacheMapItem && _cacheMapItem->MapPath() == _md->MapPath;
}

// True when the request names a scene to cache and the cache slot does not hold that scene yet; an
// empty slot counts as not holding it.
bool MapItem::IsPushToCache() const {
    if (!_md || _md->CachePath.empty()) return false;
    if (!_cacheMapItem || _cacheMapItem->MapPath().empty()) return true;
    return _cacheMapItem->MapPath() != _md->CachePath;
}

// The new request must be in _md before Dispose runs, because the path tests, the cache rules and
// the navigation flag are all read from it. The callback is copied into _action here, so one
// chained onto the MapData afterwards is not run for this load.
void MapItem::StartLoad(const std::shared_ptr<MapData>& MD) {
    _md = MD;
    _action = MD ? MD->CallBack : nullptr;
    SetSceneName();
    // DoLoad reads _md only when it starts, so replacing _md is enough. If B and then C are
    // requested while scenes unload, only C is loaded.
    if (_loadAfterDisposed) return;  // the waiting load takes this request
    // Scenes are kept when the wanted one is already in either slot. With A current and B cached,
    // a request for B leaves both loaded and DoLoad swaps them.
    Dispose(!IsSameMap() && !GetLoadFromCacheFlag(), nullptr);
    // Tested after Dispose, since an unload may have finished inside that call. One started
    // earlier by DisposeCacheItem also makes the load wait.
    if (_unloadingScene)
        _loadAfterDisposed = true;
    else
        DoLoad();
}

// Withdraws the companion requests with the same path and callback pairs that DoLoad passed to
// LoadRes. The paths must still be filled in, so Dispose calls this before it clears them.
// shared_from_this throws unless the map is owned by a shared_ptr.
void MapItem::_Cancel() {
    if (!_loading) return;
    _loading = false;
    auto& res = ResManager::Instance();
    auto self = shared_from_this();
    if (!_navMeshPath.empty()) res.CancelLoadRes(_navMeshPath, LoadFinished(self, &MapItem::_NavMeshOK));
    if (!_navMeshLinkPath.empty()) res.CancelLoadRes(_navMeshLinkPath, LoadFinished(self, &MapItem::_NavMeshLinkOK));
    if (!_minimapPath.empty()) res.CancelLoadRes(_minimapPath, LoadFinished(self, &MapItem::_MinimapOK));
}

void MapItem::Dispose(bool disposeMap, UnloadAction unloadSceneCallBack) {
    _Cancel();
    _loading = _done = false;
    // Only the references are dropped; the objects stay in their scene. If that scene is kept, the
    // next _Combine collects those under an "Obstacles" root again.
    _obstacles.clear();
    _unloadSceneCallBack = std::move(unloadSceneCallBack);
    // Every request and callback of the load being let go is now stale.
    ++_generation;
    if (disposeMap) {
        // Moves the current scene into the cache slot when the request wants one cached and that
        // slot does not hold it yet. With A current, C cached and A named as CachePath, the swap
        // puts C in the current slot, where it is unloaded below, and A survives. This has to come
        // before _mapOK is cleared, because only a scene that finished loading is kept.
        if (_md && !_md->CachePath.empty() && _mapOK && !(_cacheMapItem && _cacheMapItem->MapPath() == _md->CachePath))
            std::swap(_mapItem, _cacheMapItem);
        _mapPath.reset();
        _mapOK = false;
        // Without a CachePath both slots are unloaded; with one, only the current slot is.
        const bool keepCache = _md && !_md->CachePath.empty();
        UnloadSlot(_mapItem);
        if (!keepCache) UnloadSlot(_cacheMapItem);
    }
    // With no unload pending the callback would otherwise wait for some later, unrelated one.
    if (!_unloadingScene) _unloadSceneCallBack = nullptr;
    // Called from StartLoad, this follows the flag of the incoming request, not of the map being
    // left. It also applies when the scenes themselves stay.
    if (_md && _md->EffectNavMesh) PathFinder::Instance()->ClearGraphData();
    ReleaseItem(_navMeshItem);
    ReleaseItem(_navMeshLinkItem);
    ReleaseItem(_minimapItem);
    _navMeshPath.clear();
    _navMeshLinkPath.clear();
    _minimapPath.clear();
    _navMeshOK = _navMeshLinkOK = _minimapOK = false;
    _hasMinimap = false;
}

// The member is emptied before the reference is given back, so code reached from ReleaseRef finds
// no item to release a second time.
void MapItem::ReleaseItem(std::shared_ptr<Base::ResItem>& item) {
    auto held = std::move(item);
    item = nullptr;
    if (held) held->ReleaseRef();
}

void MapItem::UnloadSlot(std::shared_ptr<LoadSceneItem>& slot) {
    if (!slot) return;
    auto item = std::move(slot);
    slot = nullptr;
    // The count and the flag are set before Dispose because the report may come back inside that
    // call, and OnSceneUnload rejects a report that it does not expect.
    ++_unloadSceneCnt;
    _unloadingScene = true;
    // The weak pointer lets the map be destroyed while the unload is under way; the late report
    // then does nothing.
    item->Dispose(UnloadAction::FromLambda([weak = weak_from_this()](bool flag) {
        if (auto map = weak.lock()) map->OnSceneUnload(flag);
    }));
}

void MapItem::DoLoad() {
    _loading = _done = false;
    // Kept locally and compared after each call that can run callbacks. A crash inside such a call
    // raises _generation, and the crash callback may even start another load, so this run must
    // stop before it overwrites newer state.
    const std::uint64_t generation = ++_generation;
    _mapPath = _md ? _md->MapPath : std::string();
    auto self = shared_from_this();
    // Four cases settle the scene. No path counts as ready, the same map keeps the _mapOK it had,
    // a cached map is ready after the swap, and a new one waits for _MapOK. In the second case a
    // scene still loading sets the flag when it arrives.
    if (_mapPath->empty()) {
        _mapOK = true;
    } else if (IsSameMap()) {
        // the current scene stays, ready or not
    } else if (GetLoadFromCacheFlag()) {
        SwitchFromCache();
        _mapOK = true;
    } else {
        _mapOK = false;
        // The scene slot holds the map only weakly: the map owns its slots.
        std::weak_ptr<MapItem> weak = self;
        auto ready = LoadSceneItem::Success::FromLambda([weak](Tessel::Object* bundle) {
            if (auto map = weak.lock()) map->_MapOK(bundle);
        });
        auto failed = LoadSceneItem::Action::FromLambda([weak] {
            if (auto map = weak.lock()) map->_MapFail();
        });
        _mapItem = std::make_shared<LoadSceneItem>(*_mapPath, std::move(ready), std::move(failed));
        _mapItem->StartLoad();
        if (generation != _generation) return;  // the scene failed at once and crashed the map
    }
    // An empty path counts as arrived. The path is stored before LoadRes so that a later _Cancel
    // can name it, and the result is false when a callback inside the call has ended this load.
    auto request = [&](std::string& path, const std::string& wanted, bool& ok,
                       void (MapItem::*callback)(const Base::LoadResult&)) {
        path = wanted;
        ok = path.empty();
        if (!ok) ResManager::Instance().LoadRes(path, LoadFinished(self, callback), {}, Base::LoadPriority::Normal);
        return generation == _generation;
    };
    if (!request(_navMeshPath, _md ? _md->NavMeshPath : "", _navMeshOK, &MapItem::_NavMeshOK)) return;
    if (!request(_navMeshLinkPath, _md ? _md->NavMeshLinkPath : "", _navMeshLinkOK, &MapItem::_NavMeshLinkOK)) return;
    if (!request(_minimapPath, _md ? _md->MinimapPath : "", _minimapOK, &MapItem::_MinimapOK)) return;
    // Set only after the last request, so parts that arrive early just raise their flags and
    // _JobDone ignores them. The call below then catches the case where nothing is left to wait
    // for: with four empty paths the map is combined before DoLoad returns.
    _loading = true;
    _JobDone();
}

// Exchanges the slots, then activates the new current scene and shows its roots before hiding
// those of the scene now in the cache.
void MapItem::SwitchFromCache() {
    std::swap(_mapItem, _cacheMapItem);
    if (!_mapItem) {
        VLogger::Error("_mapItem is Null!!!");
        return;
    }
    _mapItem->SetSceneActiveState(true);
    ShowRoots(_mapItem, true);
    ShowRoots(_cacheMapItem, false);
}

void MapItem::ShowRoots(const std::shared_ptr<LoadSceneItem>& slot, bool state) const {
    if (!slot) return;
    const auto name = SlotSceneName(slot->MapPath());
    if (!name) return;
    Tessel::Scene* scene = SceneManager::Instance().GetSceneByName(*name);
    if (!Usable(scene)) {
        VLogger::Error(Format("Scene is not valid or is not loaded, sceneName is {0}", {*name}));
        return;
    }
    // Walks its own copy of the list, since SetActive can run code that changes the roots of the
    // scene.
    const auto roots = scene->rootObjects();
    for (Tessel::SceneObject* root : roots) root->SetActive(state);
}

void MapItem::_MapOK(Tessel::Object* /*bundle*/) {
    _mapOK = true;
    _JobDone();
}

void MapItem::_MapFail() {
    _Crash();
}

void MapItem::_NavMeshOK(const Base::LoadResult& result) {
    // The navigation mesh is the one companion file a map cannot do without once it is named.
    // _NavMeshLinkOK and _MinimapOK raise their flags even without an item.
    if (!result.item) {
        _Crash();
        return;
    }
    _navMeshItem = result.item;
    _navMeshOK = true;
    _JobDone();
}

void MapItem::_NavMeshLinkOK(const Base::LoadResult& result) {
    _navMeshLinkOK = true;
    if (result.item) _navMeshLinkItem = result.item;
    _JobDone();
}

void MapItem::_MinimapOK(const Base::LoadResult& result) {
    _minimapOK = true;
    if (result.item) {
        _minimapItem = result.item;
        _hasMinimap = true;
    }
    _JobDone();
}

void MapItem::_JobDone() {
    if (_loading && _mapOK && _navMeshOK && _navMeshLinkOK && _minimapOK) _Combine();
}

// Dispose leaves _action alone, so the callback is still there to run afterwards and sees Done as
// false.
void MapItem::_Crash() {
    Dispose(true, nullptr);
    InvokeCallBack();
}

// Both copies of the callback are cleared before it runs. It may call StartLoad, and clearing
// afterwards would wipe the callback of the new request.
void MapItem::InvokeCallBack() {
    auto callback = std::move(_action);
    _action = nullptr;
    if (_md) _md->CallBack = nullptr;
    if (callback) callback();
}

void MapItem::_Combine() {
    // Cleared first so that _JobDone cannot start a second combine.
    _loading = false;
    _done = true;
    auto& finder = *PathFinder::Instance();
    if (_navMeshItem) finder.SetGraphData(dynamic_cast<Tessel::NavMeshData*>(_navMeshItem->res()));
    if (_navMeshLinkItem) {
        // A file that is not whole is left out like a missing one: checked through before any link
        // goes in, so that none of it stays half added.
        const Tessel::TextAsset* text = TextOf(_navMeshLinkItem);
        try {
            if (!text) throw Tessel::DataError("it is not a text asset");
            MMO::Game::PathFinder::ReadNavMeshLinks(text->bytes(), [](const auto&) {});
            finder.AddNavMeshLink(text->bytes());
        } catch (const std::exception& e) {
            VLogger::Error(Format("link file {0} is left out: {1}", {_navMeshLinkPath, e.what()}));
        }
    }
    if (_md && _md->AfterLoadActive && _mapItem) {
        _mapItem->SetSceneActiveState(true);
        ShowRoots(_cacheMapItem, false);
    }
    if (_minimapItem) {
        try {
            const Tessel::TextAsset* text = TextOf(_minimapItem);
            if (!text) throw Tessel::DataError("it is not a text asset");
            // Parsed into a local value first, so a file that fails to parse changes none of the
            // matrices. _hasMinimap then goes false and GetOnScreenPos answers (0, 0).
            const MinimapJson data = ReadMinimapFile(text->bytes());
            _fov = data.fov;
            _worldToCamera = data.worldToCamera;
            _cameraToWorld = data.cameraToWorld;
            _projection = data.projection;
        } catch (const std::exception& e) {
            _hasMinimap = false;
            VLogger::Error(Format("minimap data {0} is left out: {1}", {_minimapPath, e.what()}));
        }
    }
    // The obstacles are collected and hidden before the callback, which can therefore switch
    // chosen ones on by id.
    CollectObstacles();
    HideObstacles();
    InvokeCallBack();
}

void MapItem::OnSceneUnload(bool /*flag*/) {
    if (!_unloadingScene || _unloadSceneCnt <= 0) {
        VLogger::Error(Format("Wrong Unload State, unloadingScene is {0}, unloadSceneCnt is {1}",
                              {_unloadingScene, _unloadSceneCnt}));
        return;
    }
    // Dispose may unload two scenes, so the callback and the waiting load run only when the last
    // one has reported.
    if (--_unloadSceneCnt > 0) return;
    _unloadingScene = false;
    auto callback = std::move(_unloadSceneCallBack);
    _unloadSceneCallBack = nullptr;
    if (callback) callback(true);
    // Still set while the callback above runs, so a StartLoad made there only replaces the
    // request, and the DoLoad below takes it.
    if (_loadAfterDisposed) {
        _loadAfterDisposed = false;
        DoLoad();
    }
}

void MapItem::DisposeCacheItem() {
    if (_loadAfterDisposed || _unloadingScene || !_cacheMapItem) return;
    UnloadSlot(_cacheMapItem);
}

void MapItem::AddCallBack(Action callBack) {
    if (!callBack) return;
    if (!_action) {
        _action = std::move(callBack);
        return;
    }
    // Runs the callbacks in the order they were added, as one delegate.
    _action = Action::FromLambda([first = std::move(_action), second = std::move(callBack)] {
        first();
        second();
    });
}

Tessel::Vector2 MapItem::GetOnScreenPos(Tessel::Vector3 scenePos, std::int32_t screenW, std::int32_t screenH) const {
    if (!_hasMinimap || !_minimapOK || _minimapPath.empty()) return {};
    return MapUtil::OnScreenPos(_worldToCamera, _projection, scenePos, screenW, screenH);
}

bool MapItem::RayFromMatrix4x4(std::int32_t x, std::int32_t y, std::int32_t screenW, std::int32_t screenH,
                               Tessel::Vector3& groundPos) const {
    return MapUtil::RayFromMatrix4x4(_cameraToWorld, _fov, static_cast<float>(x), static_cast<float>(y), screenW,
                                     screenH, groundPos);
}

// Takes the direct children of each root named "Obstacles" and not deeper ones. Of two children
// with the same name the first is kept and the second is logged. When the scene is not usable the
// list stays empty.
void MapItem::CollectObstacles() {
    _obstacles.clear();
    auto& scenes = SceneManager::Instance();
    Tessel::Scene* scene = _sceneName.empty() ? scenes.activeScene() : scenes.GetSceneByName(_sceneName);
    const bool valid = Tessel::Object::IsAlive(scene);
    if (!valid || !scene->isLoaded()) {
        VLogger::Error(Format("sceneName is {0}, isValid is {1}, isLoaded is {2}",
                              {_sceneName, valid, valid && scene->isLoaded()}));
        return;
    }
    for (Tessel::SceneObject* root : scene->rootObjects()) {
        if (root->name() != "Obstacles") continue;
        Tessel::Transform* parent = root->transform();
        for (std::int32_t i = 0; i < parent->childCount(); ++i) {
            Tessel::SceneObject* child = parent->GetChild(i)->sceneObject();
            if (!_obstacles.try_emplace(child->name(), child).second)
                VLogger::Warning(Format("Has more than one obstacle with name {0}", {child->name()}));
        }
    }
}

void MapItem::HideObstacles() {
    for (auto& [id, obstacle] : _obstacles)
        if (obstacle) obstacle->SetActive(false);
}

// Looks at the id alone. An entry whose object is gone still counts, so AddObstacle refuses that
// id until RemoveObstacle has dropped it.
bool MapItem::HasObstacle(const std::string& id) const {
    return _obstacles.contains(id);
}

// Builds a carving obstacle and registers it under its id. `size` matters only for a box and
// `radius` only for a capsule. The parent is set before the position, so the position holds for
// the object in its final place; without an "Obstacles" object it gets no parent.
void MapItem::AddObstacle(const std::string& id, Tessel::Vector3 pos, bool box, Tessel::Vector3 size, float radius) {
    if (HasObstacle(id)) {
        VLogger::Warning(Format("Already has obstacle with id {0}", {id}));
        return;
    }
    Tessel::SceneObject* object = Tessel::SceneObject::Create(id);
    if (Tessel::SceneObject* parent = Tessel::SceneObject::Find("Obstacles"))
        object->transform()->SetParent(parent->transform(), false);
    object->transform()->set_position(pos);
    auto* obstacle = object->AddComponent<Tessel::NavMeshObstacle>();
    if (box) {
        obstacle->set_shape(Tessel::NavMeshObstacleShape::Box);
        obstacle->set_size(size);
    } else {
        obstacle->set_shape(Tessel::NavMeshObstacleShape::Capsule);
        obstacle->set_radius(radius);
    }
    obstacle->set_carving(true);
    obstacle->set_carveOnlyStationary(true);
    obstacle->set_carvingTimeToStationary(0);
    _obstacles.emplace(id, object);
}

void MapItem::AddBosObstacle(const std::string& id, Tessel::Vector3 pos, Tessel::Vector3 size) {
    AddObstacle(id, pos, true, size, 0);
}

void MapItem::AddCapsuleObstacle(const std::string& id, Tessel::Vector3 pos, float radius) {
    AddObstacle(id, pos, false, {}, radius);
}

void MapItem::UpdateObstacle(const std::string& id, Tessel::Vector3 pos, Tessel::Vector3 size) {
    auto it = _obstacles.find(id);
    if (it == _obstacles.end() || !it->second) return;
    it->second->transform()->set_localPosition(pos);
    if (auto* obstacle = it->second->GetComponent<Tessel::NavMeshObstacle>()) {
        // A box takes the whole size and a capsule only its x: a size of (3, 2, 5) gives a capsule
        // radius 3.
        if (obstacle->shape() == Tessel::NavMeshObstacleShape::Box)
            obstacle->set_size(size);
        else
            obstacle->set_radius(size.x);
    }
}

void MapItem::RemoveObstacle(const std::string& id) {
    auto it = _obstacles.find(id);
    if (it == _obstacles.end()) {
        VLogger::Warning(Format("Remove Obstacle fail, id is {0}", {id}));
        return;
    }
    // The entry is erased even when its object is already gone, which frees the id for
    // AddObstacle.
    if (auto* object = it->second.Get()) Tessel::Object::DestroyImmediate(object);
    _obstacles.erase(it);
}

// The result says whether the id is known, not whether an object was switched.
bool MapItem::SetObstacleState(const std::string& id, bool state) {
    auto it = _obstacles.find(id);
    if (it == _obstacles.end()) return false;
    if (it->second) it->second->SetActive(state);
    return true;
}

}  // namespace Vesk::VeskEngine::Game
