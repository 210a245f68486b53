/*
 * Keeps the root objects of scenes and the manager's list of scenes, one of which is active and
 * one of which may be persistent. Loads and unloads are queued as pending requests, each with an
 * operation to await, and nothing changes until ApplyPending runs. A load creates an empty scene
 * and offers it to the registered sources in order until one fills it. The persistent scene sits
 * in the same list, so code that unloads scenes or picks an active one has to skip it.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/Console.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

void Scene::AddRoot(SceneObject* object) {
    if (std::find(_roots.begin(), _roots.end(), object) == _roots.end()) _roots.push_back(object);
}

void Scene::RemoveRoot(SceneObject* object) {
    std::erase(_roots, object);
}

void Scene::MoveRoot(SceneObject* object, std::size_t index) {
    std::erase(_roots, object);
    // The index is clamped after the removal. With roots A, B, C, moving A to 9 clamps to 2 and
    // gives B, C, A.
    _roots.insert(_roots.begin() + static_cast<std::ptrdiff_t>(std::min(index, _roots.size())), object);
}

void Scene::OnDestroyObject() {
    _loaded = false;
    // A scene may be destroyed as any object, not only unloaded: the list must never keep it.
    std::erase(SceneManager::Instance()._scenes, this);
    const auto roots = _roots;
    // Walks a copy, so a root that leaves _roots while being destroyed does not upset the loop.
    for (SceneObject* root : roots) Object::DestroyImmediate(root);
    _roots.clear();
}

SceneManager& SceneManager::Instance() {
    static SceneManager manager;
    return manager;
}

Scene* SceneManager::activeScene() {
    // Created on demand when no scene is active, without raising activeSceneChanged.
    if (!_active) {
        Scene* scene = CreateScene("Untitled");
        _active = scene;
    }
    return _active.Get();
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!Object::IsAlive(scene) || scene == _persistent.Get()) return false;
    Scene* previous = _active.Get();
    _active = scene;
    // Choosing the scene that is already active succeeds but raises no event.
    if (previous != scene) activeSceneChanged(previous, scene);
    return true;
}

Scene* SceneManager::CreateScene(const std::string& name) {
    Scene* scene = Object::New<Scene>(name);
    _scenes.push_back(scene);
    return scene;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    // Names need not be unique; the scene created first wins.
    for (Scene* scene : _scenes)
        if (scene->name() == name) return scene;
    return nullptr;
}

Scene* SceneManager::persistentScene() {
    if (!_persistent) _persistent = CreateScene("DontDestroyOnLoad");
    return _persistent.Get();
}

void SceneManager::AddSource(Source source) {
    _sources.push_back(std::move(source));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    _pending.push_back({name, mode, nullptr, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto operation = std::make_shared<AsyncOperation>();
    _pending.push_back({"", LoadSceneMode::Single, scene, operation});
    return operation;
}

void SceneManager::MoveToScene(SceneObject* root, Scene* scene) {
    if (!Object::IsAlive(root) || !Object::IsAlive(scene) || root->transform()->parent()) return;
    if (root->scene() == scene) return;
    // The old scene must be read before SetSceneOfTree is given the new one. Children are refused
    // above, since _roots lists parentless objects.
    if (root->scene()) root->scene()->RemoveRoot(root);
    root->SetSceneOfTree(scene);
    scene->AddRoot(root);
}

void SceneManager::Unload(Scene* scene) {
    std::erase(_scenes, scene);
    // Listeners run when the scene has left the list but has not yet been destroyed here.
    sceneUnloaded(scene);
    Object::DestroyImmediate(scene);
    // If no other ordinary scene remains, _active stays empty and activeScene() makes a new one
    // when asked.
    if (!_active) {
        for (Scene* s : _scenes)
            if (s != _persistent.Get()) {
                _active = s;
                break;
            }
    }
}

void SceneManager::ApplyPending() {
    while (!_pending.empty()) {
        // The batch is moved out because sources and callbacks may queue more requests; the outer
        // loop handles those within the same call.
        auto pending = std::move(_pending);
        _pending.clear();
        for (Pending& p : pending) {
            if (p.unload.shell()) {
                if (Scene* scene = p.unload.Get(); scene && scene != _persistent.Get()) Unload(scene);
                p.operation->Complete();
                continue;
            }
            Scene* scene = CreateScene(p.name);
            Ref<Scene> previous = _active;
            _active = scene;  // what the source makes goes into the new scene
            bool filled = false;
            try {
                for (auto& source : _sources)
                    if (source(*scene, p.name)) {
                        filled = true;
                        break;
                    }
            } catch (const std::exception& e) {
                Console::Instance().Log(LogKind::Exception, e.what());
            }
            // A source that throws counts as not having filled the scene. The operation still
            // completes, so completion alone does not mean the load succeeded.
            if (!filled) {
                _active = previous;
                std::erase(_scenes, scene);
                Object::DestroyImmediate(scene);
                Console::Instance().Log(LogKind::Error, "Scene '" + p.name + "' couldn't be loaded");
                p.operation->Complete();
                continue;
            }
            if (p.mode == LoadSceneMode::Single) {
                // Old scenes go only after the new one is filled, so a failed load leaves them in
                // place. The copy is needed because Unload erases from _scenes.
                const auto scenes = _scenes;
                for (Scene* other : scenes)
                    if (other != scene && other != _persistent.Get()) Unload(other);
                _active = scene;
                activeSceneChanged(previous.Get(), scene);
            } else {
                // An additive load gives the active role back, unless no scene held it before.
                _active = previous ? previous : Ref<Scene>(scene);
            }
            sceneLoaded(scene, p.mode);
            p.operation->Complete();
        }
    }
}

}  // namespace Tessel
