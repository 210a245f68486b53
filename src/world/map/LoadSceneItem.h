#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class Scene;
}

namespace Vesk::VeskEngine::Base {
class ResItem;
struct LoadResult;
}  // namespace Vesk::VeskEngine::Base

namespace Vesk::VeskEngine::Game {

enum class LoadSate : std::int32_t {
    LS_NONE = 0,
    LS_LOADINGAB = 1,
    LS_LOADINGSCENE = 2,
    LS_UNLOADINGSCENE = 3,
    LS_NOLOAD = 4,
};

/// One scene bundle through the resource manager, its single scene loaded beside the others and
/// later unloaded: the scene slot of a map. The success callback comes once, when the scene has
/// loaded, with the bundle; the fail callback once on any failure. After Dispose neither comes,
/// and the unload callback given to it is called exactly once, maybe before Dispose returns, with
/// true (unloaded, or nothing to unload) or false (the engine's load or unload failed), whatever
/// stage the load had reached. The bundle's reference is always given back. The two asynchronous
/// steps run as routines on the shared routine host. Main thread only.
class LoadSceneItem : public std::enable_shared_from_this<LoadSceneItem> {
public:
    using Success = Tessel::Delegate<void(Tessel::Object*)>;
    using Action = Tessel::Delegate<void()>;
    using UnloadAction = Tessel::Delegate<void(bool)>;

    /// Whether scene bundles are loaded into the resource cache and stay there once their scene is
    /// unloaded (otherwise each is destroyed then). Returns the mode.
    static bool SetCacheMode(bool state);
    static bool GetCacheMode() { return _useCacheMode; }
    /// In cache mode, loads the bundle into the cache ahead of need. Returns the mode.
    static bool PreloadSceneItem(const std::string& path);

    LoadSceneItem(std::string path, Success success, Action fail);

    const std::string& MapPath() const { return _path; }
    /// Known once the bundle has arrived.
    const std::optional<std::string>& GetSceneName() const { return _sceneName; }
    /// The bundle, or null.
    Tessel::Object* GetRes() const;
    LoadSate loadState() const { return _loadState; }
    bool ok() const { return _ok; }

    /// Once: a second call, or one after Dispose, does nothing.
    void StartLoad();
    /// Makes the scene the active one (for either value) once its name is known.
    void SetSceneActiveState(bool state);
    void Dispose(UnloadAction unloadCB);

    /// The resource manager's callback.
    void SceneABLoadOK(const Base::LoadResult& lr);

private:
    static Tessel::Routine SceneLoad(std::shared_ptr<LoadSceneItem> self);
    static Tessel::Routine SceneUnload(std::shared_ptr<LoadSceneItem> self);
    void SceneLoadFailed();
    void Fail();
    void Cancel();
    void LetBundleGo();
    void GiveBack(const std::shared_ptr<Base::ResItem>& item) const;
    void ReportUnload(bool result);

    static inline bool _useCacheMode = false;

    bool _isDispose = false;
    std::string _path;
    std::shared_ptr<Base::ResItem> _item;
    bool _loading = false;
    bool _isCancel = false;
    bool _ok = false;
    Success _success;
    Action _fail;
    std::optional<std::string> _sceneName;
    UnloadAction _unloadScene;
    LoadSate _loadState = LoadSate::LS_NONE;
    /// The scene this item loaded, which it unloads.
    Tessel::Ref<Tessel::Scene> _scene;
};

}  // namespace Vesk::VeskEngine::Game
