#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"

namespace Tessel {

class SceneObject;

/// A loaded scene: an ordered list of root objects. Main thread only.
class Scene : public Object {
public:
    explicit Scene(std::string name) { set_name(std::move(name)); }

    bool isLoaded() const { return _loaded; }
    const std::vector<SceneObject*>& rootObjects() const { return _roots; }
    std::int32_t rootCount() const { return static_cast<std::int32_t>(_roots.size()); }

    // For the engine.
    void AddRoot(SceneObject* object);
    void RemoveRoot(SceneObject* object);
    void MoveRoot(SceneObject* object, std::size_t index);

protected:
    void OnDestroyObject() override;

private:
    friend class SceneManager;
    std::vector<SceneObject*> _roots;
    bool _loaded = true;
};

enum class LoadSceneMode : std::uint8_t { Single, Additive };

/// The loaded scenes, the active one (where new objects go) and the scene of objects that survive
/// loads. Loading takes effect at the start of the next frame. Main thread only.
class SceneManager {
public:
    /// Fills a new, empty scene with the content of the named one; false when there is no such scene.
    using Source = Delegate<bool(Scene& scene, const std::string& name)>;

    static SceneManager& Instance();

    Scene* activeScene();
    bool SetActiveScene(Scene* scene);
    Scene* CreateScene(const std::string& name);
    Scene* GetSceneByName(const std::string& name) const;
    const std::vector<Scene*>& scenes() const { return _scenes; }
    std::int32_t sceneCount() const { return static_cast<std::int32_t>(_scenes.size()); }
    /// The scene that holds the objects kept across loads; made on first use.
    Scene* persistentScene();

    /// Where scenes come from; the content layer sets it.
    void AddSource(Source source);

    /// Loads the named scene in the next frame; Single unloads every other scene first.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single) {
        (void)LoadSceneAsync(name, mode);
    }
    /// Unloads the scene and destroys its objects in the next frame.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
    void MoveToScene(SceneObject* root, Scene* scene);

    Multicast<void(Scene*, LoadSceneMode)> sceneLoaded;
    Multicast<void(Scene*)> sceneUnloaded;
    Multicast<void(Scene*, Scene*)> activeSceneChanged;

    /// Carries out the loads and unloads asked for so far; the frame loop calls it.
    void ApplyPending();

private:
    friend class Scene;
    SceneManager() = default;
    void Unload(Scene* scene);

    struct Pending {
        std::string name;
        LoadSceneMode mode;
        Ref<Scene> unload;
        std::shared_ptr<AsyncOperation> operation;
    };
    std::vector<Scene*> _scenes;
    Ref<Scene> _active, _persistent;
    std::vector<Source> _sources;
    std::vector<Pending> _pending;
};

}  // namespace Tessel
