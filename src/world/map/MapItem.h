#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Base {
class ResItem;
struct LoadResult;
}  // namespace Vesk::VeskEngine::Base

namespace Vesk::VeskEngine::Game {

class LoadSceneItem;

/// One map change as a script asks for it. The extent values are carried for the scripts; the
/// loader does not read them.
struct MapData {
    using Action = Tessel::Delegate<void()>;

    std::string CachePath;  // the scene bundle to keep loaded while another map is current; "" for none
    std::string MapPath;    // the map's scene bundle, which ends in the scene's name; "" for none
    std::string NavMeshPath, NavMeshLinkPath, MinimapPath;  // each may be ""
    Tessel::Vector3 Center;
    std::int32_t Width = 0, Height = 0;
    Action CallBack;               // once, when the map is ready or has failed
    bool AfterLoadActive = false;  // make the map's scene active and hide the cached scene's roots
    bool EffectNavMesh = true;     // letting the map go clears the path finder's data

    /// Chains another callback onto CallBack.
    void AddCallBack(Action callBack);
    /// Clears the callback and the five paths; the extent and the two flags stay.
    void Reset();
};

/// Loads maps: a scene bundle loaded beside the other scenes plus its navigation data, link file
/// and minimap camera data, all four in parallel; once all have arrived it hands the navigation
/// data and links to the path finder, activates the scene when asked, reads the minimap matrices,
/// collects the scene's obstacles and calls the request's callback. It keeps two scenes: the
/// current map and the one the request names as its cache, so that going back to that map only
/// switches scenes. A missing or malformed link or minimap file only leaves that part out; a failed
/// scene or missing navigation data crashes the map: everything is let go and the callback runs
/// with Done false. Completions may arrive inside the call that asked. The scene slots hold the
/// map weakly, so a map let go without Dispose leaves its scenes loaded. Main thread only.
class MapItem : public std::enable_shared_from_this<MapItem> {
public:
    using Action = Tessel::Delegate<void()>;
    using UnloadAction = Tessel::Delegate<void(bool)>;

    static bool SetSceneItemCacheMode(bool cache);
    static bool PreloadSceneItem(const std::string& path);

    void StartLoad(const std::shared_ptr<MapData>& MD);
    /// Stops the current load and lets the companion resources go; with `disposeMap` also unloads
    /// the scenes. `unloadSceneCallBack` runs once, when the last unload then pending reports back
    /// (never when none is pending).
    void Dispose(bool disposeMap = true, UnloadAction unloadSceneCallBack = nullptr);
    void AddCallBack(Action callBack);

    bool Done() const { return _done; }
    std::string Name() const;
    float Fov() const { return _fov; }
    const Tessel::Matrix4x4& WorldToCamera() const { return _worldToCamera; }
    const Tessel::Matrix4x4& CameraToWorld() const { return _cameraToWorld; }
    const Tessel::Matrix4x4& Projection() const { return _projection; }

    /// The minimap pixel of a world point; (0, 0) when the map has no minimap data.
    Tessel::Vector2 GetOnScreenPos(Tessel::Vector3 scenePos, std::int32_t screenW, std::int32_t screenH) const;
    /// The ground under minimap pixel (x, y), counted from the lower left.
    bool RayFromMatrix4x4(std::int32_t x, std::int32_t y, std::int32_t screenW, std::int32_t screenH,
                          Tessel::Vector3& groundPos) const;

    bool GetLoadFromCacheFlag() const;
    bool IsPushToCache() const;
    /// Unloads the cached scene, unless a load waits or scenes are unloading.
    void DisposeCacheItem();

    // Obstacles by id, collected from the children of the scene's "Obstacles" roots at each
    // combine and forgotten at each disposal.
    bool HasObstacle(const std::string& id) const;
    void AddBosObstacle(const std::string& id, Tessel::Vector3 pos, Tessel::Vector3 size);
    void AddCapsuleObstacle(const std::string& id, Tessel::Vector3 pos, float radius);
    /// Moves the obstacle within its parent and sets its radius to `size`'s x.
    void UpdateObstacle(const std::string& id, Tessel::Vector3 pos, Tessel::Vector3 size);
    void RemoveObstacle(const std::string& id);
    void HideObstacles();
    bool SetObstacleState(const std::string& id, bool state);

    // What the tests and the debug views read.
    bool loading() const { return _loading; }
    bool loadAfterDisposed() const { return _loadAfterDisposed; }
    bool unloadingScene() const { return _unloadingScene; }
    const std::shared_ptr<LoadSceneItem>& mapItem() const { return _mapItem; }
    const std::shared_ptr<LoadSceneItem>& cacheMapItem() const { return _cacheMapItem; }

    // The resource manager's and the scene items' callbacks.
    void _MapOK(Tessel::Object* bundle);
    void _MapFail();
    void _NavMeshOK(const Base::LoadResult& result);
    void _NavMeshLinkOK(const Base::LoadResult& result);
    void _MinimapOK(const Base::LoadResult& result);
    void OnSceneUnload(bool flag);

private:
    void SetSceneName();
    bool IsSameMap() const;
    void DoLoad();
    void SwitchFromCache();
    void _Cancel();
    void _JobDone();
    void _Crash();
    void _Combine();
    void UnloadSlot(std::shared_ptr<LoadSceneItem>& slot);
    void ShowRoots(const std::shared_ptr<LoadSceneItem>& slot, bool state) const;
    void CollectObstacles();
    void AddObstacle(const std::string& id, Tessel::Vector3 pos, bool box, Tessel::Vector3 size, float radius);
    void InvokeCallBack();
    void ReleaseItem(std::shared_ptr<Base::ResItem>& item);

    std::shared_ptr<MapData> _md;
    std::string _sceneName;
    bool _loading = false;
    bool _done = false;
    bool _loadAfterDisposed = false;
    bool _unloadingScene = false;
    std::int32_t _unloadSceneCnt = 0;
    UnloadAction _unloadSceneCallBack;
    std::optional<std::string> _mapPath;
    std::shared_ptr<LoadSceneItem> _mapItem;
    std::shared_ptr<LoadSceneItem> _cacheMapItem;
    bool _mapOK = false;
    std::string _navMeshPath;
    std::shared_ptr<Base::ResItem> _navMeshItem;
    bool _navMeshOK = false;
    std::string _navMeshLinkPath;
    std::shared_ptr<Base::ResItem> _navMeshLinkItem;
    bool _navMeshLinkOK = false;
    std::string _minimapPath;
    std::shared_ptr<Base::ResItem> _minimapItem;
    bool _minimapOK = false;
    bool _hasMinimap = false;
    float _fov = 0;
    Tessel::Matrix4x4 _worldToCamera = Zero(), _cameraToWorld = Zero(), _projection = Zero();
    Action _action;
    std::map<std::string, Tessel::Ref<Tessel::SceneObject>> _obstacles;
    /// Moves on at every disposal and load, so that a load knows when a callback inside it ended it.
    std::uint64_t _generation = 0;

    static Tessel::Matrix4x4 Zero();
};

void DescribeMapItem(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
