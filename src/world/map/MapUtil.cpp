/*
 * Registers the contents of loaded scenes under a scene name and switches, animates or searches
 * them. InitScene records root objects, animators, animations and trails; SetSceneActiveState,
 * SetAnimState and ClickAnim work from those records, so they do nothing for a scene that was not
 * registered. The lighter InitScenePurely and InitSceneRootGos record only the roots, which is
 * enough for SetRootGosState. The path and component searches, the walls and the camera effect
 * look at the live scene and need no registration. ClearData drops the records and lets a name be
 * registered again.
 */
#include "world/map/MapUtil.h"

#include <algorithm>
#include <limits>
#include <typeindex>

#include "base/LayerType.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/Variant.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::Game {

using Tessel::Animation;
using Tessel::Animator;
using Tessel::Ref;
using Tessel::Scene;
using Tessel::SceneManager;
using Tessel::SceneObject;

namespace {

/// The loaded scene of that name; the active one for "".
Scene* LoadedScene(const std::string& sceneName) {
    // Callers use the name as given for their record keys, so "" and the real name of the active
    // scene lead to the same scene but to separate records.
    auto& scenes = SceneManager::Instance();
    Scene* scene = sceneName.empty() ? scenes.activeScene() : scenes.GetSceneByName(sceneName);
    return Tessel::Object::IsAlive(scene) && scene->isLoaded() ? scene : nullptr;
}

template <class T>
std::vector<Ref<T>> Refs(const std::vector<T*>& objects) {
    // The records can outlive the objects they point to, so they hold Refs, and the methods that
    // use them test each one first.
    return {objects.begin(), objects.end()};
}

bool HasState0(const Animator& animator, const std::string& state) {
    return animator.HasState(0, Animator::StringToHash(state));
}

std::int32_t LayerBit(std::int32_t layer) {
    // Layer 3 gives 8. The mask keeps the shift below 32, and the unsigned shift makes bit 31
    // valid.
    return static_cast<std::int32_t>(1u << (static_cast<std::uint32_t>(layer) & 31u));
}

/// The first component of the class on the object or its active descendants.
Tessel::Component* FindComponent(SceneObject* object, const Tessel::ClassInfo& cls) {
    // Searches depth first, the object before its children. The starting object is looked at even
    // when inactive, but an inactive descendant is skipped together with everything below it.
    if (Tessel::Component* c = object->GetComponent(cls)) return c;
    Tessel::Transform* tr = object->transform();
    for (std::int32_t i = 0; i < tr->childCount(); ++i) {
        SceneObject* child = tr->GetChild(i)->sceneObject();
        if (!child->activeSelf()) continue;
        if (Tessel::Component* c = FindComponent(child, cls)) return c;
    }
    return nullptr;
}

/// Sets a stored field of a described component by name, as a template would.
class NoReferences final : public Tessel::FieldContext {
public:
    // Object references cannot be looked up through this context, so SetStored suits plain values
    // such as numbers and flags.
    Tessel::Object* Resolve(const Tessel::Variant&, const Tessel::ClassInfo&) override { return nullptr; }
    Tessel::Object* Remap(Tessel::Object* original) override { return original; }
};

void SetStored(Tessel::Component& component, const std::string& field, const Tessel::Variant& value) {
    // Looks the class up by the component's runtime type, so fields of the derived class are found
    // through the base reference. An unknown class or field is passed over silently.
    const Tessel::ClassInfo* cls = Tessel::TypeRegistry::Instance().Find(std::type_index(typeid(component)));
    const Tessel::MemberInfo* member = cls ? cls->Find(field) : nullptr;
    if (!member || !member->read) return;
    NoReferences context;
    member->read(&component, value, context);
}

}  // namespace

void MapUtil::ClearData() {
    _sceneAnimator.clear();
    _sceneAnimation.clear();
    _sceneTrails.clear();
    _sceneGos.clear();
    _roleAnimator.clear();
}

// Replaces an existing root list and leaves the objects as they are, whereas InitSceneRootGos
// refuses a name already listed and applies initState.
bool MapUtil::InitScenePurely(const std::string& sceneName) {
    Scene* scene = LoadedScene(sceneName);
    if (!scene) return false;
    _sceneGos[sceneName] = Refs(scene->rootObjects());
    return true;
}

bool MapUtil::InitSceneRootGos(const std::string& sceneName, bool initState) {
    Scene* scene = LoadedScene(sceneName);
    if (!scene || _sceneGos.contains(sceneName)) return false;
    _sceneGos[sceneName] = Refs(scene->rootObjects());
    return SetSceneActiveState_withoutAni(sceneName, initState, true);
}

bool MapUtil::InitScene(const std::string& sceneName, bool initState, bool /*initShowAnim*/) {
    Scene* scene = LoadedScene(sceneName);
    // One existing record is enough to refuse, so a scene is not collected twice and initState is
    // not applied again.
    if (!scene || _sceneAnimator.contains(sceneName) || _sceneAnimation.contains(sceneName) ||
        _sceneTrails.contains(sceneName) || _sceneGos.contains(sceneName))
        return false;
    auto& animators = _sceneAnimator[sceneName];
    auto& animations = _sceneAnimation[sceneName];
    auto& trails = _sceneTrails[sceneName];
    _sceneGos[sceneName] = Refs(scene->rootObjects());
    auto& roles = _roleAnimator[sceneName];
    for (SceneObject* root : scene->rootObjects()) {
        for (Animator* animator : root->GetComponentsInChildren<Animator>()) {
            animators.emplace_back(animator);
            // Only animators with a ShowAnimation state on layer 0 become the ones that ClickAnim
            // triggers.
            if (animator->runtimeAnimatorController() && !ShowAnimation.empty() && HasState0(*animator, ShowAnimation))
                roles.emplace_back(animator);
        }
        for (Animation* animation : root->GetComponentsInChildren<Animation>()) animations.emplace_back(animation);
        for (auto* trail : root->GetComponentsInChildren<Tessel::TrailRenderer>()) trails.emplace_back(trail);
    }
    // Comes last so that the records are complete before activation callbacks can run.
    SetRootGosState(sceneName, initState);
    return true;
}

// Drops the root list alone. After an InitScene the other records stay, so InitScene still refuses
// the name while InitSceneRootGos accepts it.
void MapUtil::ClearSceneGosData(const std::string& sceneName) {
    _sceneGos.erase(sceneName);
}

bool MapUtil::SetRootGosState(const std::string& sceneName, bool state) {
    auto it = _sceneGos.find(sceneName);
    if (it == _sceneGos.end()) return false;
    const auto roots = it->second;  // activation callbacks may register again
    for (const auto& root : roots)
        if (root) root->SetActive(state);
    return true;
}

bool MapUtil::SetSceneActiveState_withoutAni(const std::string& sceneName, bool state, bool setRootGos) {
    Scene* scene = LoadedScene(sceneName);
    if (!scene) return false;
    // Switching off leaves the active scene as it is. When switching on, the active scene changes
    // even if the roots turn out not to be registered and the result is false.
    if (state) SceneManager::Instance().SetActiveScene(scene);
    return setRootGos ? SetRootGosState(sceneName, state) : true;
}

bool MapUtil::SetSceneActiveState(const std::string& sceneName, bool state, bool showAnim) {
    Scene* scene = LoadedScene(sceneName);
    if (!scene || !_sceneAnimator.contains(sceneName) || !_sceneAnimation.contains(sceneName) ||
        !_sceneGos.contains(sceneName))
        return false;
    // The roots go first because SetAnimState skips animators that are not active and enabled.
    SetRootGosState(sceneName, state);
    if (state && !showAnim) SetAnimState(sceneName, false);
    if (state) {
        SceneManager::Instance().SetActiveScene(scene);
        // The two effect objects follow showAnim and are touched only when the scene is switched
        // on.
        for (const std::string* path : {&ShowEffect_Path, &ShowEffect_Path0})
            if (SceneObject* effect = GetGoByPath(*path)) effect->SetActive(showAnim);
    }
    return true;
}

// showAnim only decides whether the trails are cleared. An animator plays ShowAnimation from its
// start if it has that state, otherwise gets the IdleName trigger if it has a state of that name,
// and otherwise has its state played from normalized time 1. Plain animations are moved to the end
// of their clip. The loops run over copies, so a changed registration cannot break them.
bool MapUtil::SetAnimState(const std::string& sceneName, bool showAnim) {
    auto animators = _sceneAnimator.find(sceneName);
    auto animations = _sceneAnimation.find(sceneName);
    if (animators == _sceneAnimator.end() || animations == _sceneAnimation.end() || !_sceneTrails.contains(sceneName))
        return false;
    SetTrailState(sceneName, showAnim);
    for (const auto& animator : std::vector(animators->second)) {
        if (!animator || !animator->isActiveAndEnabled() || !animator->runtimeAnimatorController()) continue;
        if (!ShowAnimation.empty() && HasState0(*animator, ShowAnimation))
            animator->Play(ShowAnimation, 0, 0);
        else if (HasState0(*animator, IdleName))
            animator->SetTrigger(IdleName);
        else
            animator->Play(0, 0, 1);
    }
    for (const auto& animation : std::vector(animations->second)) {
        if (!animation || !animation->clip()) continue;
        if (auto state = animation->GetState(animation->clip()->name())) state->set_normalizedTime(1);
    }
    return true;
}

// Clears the trails when they are not to be shown. With true it changes nothing and only reports
// whether the scene is registered.
bool MapUtil::SetTrailState(const std::string& sceneName, bool showTrail) {
    auto it = _sceneTrails.find(sceneName);
    if (it == _sceneTrails.end()) return false;
    if (!showTrail)
        for (const auto& trail : it->second)
            if (trail) trail->Clear();
    return true;
}

// Reaches just the animators that InitScene picked out, and of those only the ones whose object is
// active in the hierarchy.
void MapUtil::ClickAnim(const std::string& sceneName) {
    auto it = _roleAnimator.find(sceneName);
    if (it == _roleAnimator.end()) return;
    for (const auto& animator : std::vector(it->second))
        if (animator && animator->sceneObject()->activeInHierarchy()) animator->SetTrigger(ClickAnimation);
}

SceneObject* MapUtil::GetGoByPath(const std::string& path, const std::string& sceneName) {
    Scene* scene = LoadedScene(sceneName);
    if (!scene || path.empty()) return nullptr;
    // "A/B/C" looks for a root named "A" and then for "B/C" below it, while "A" alone returns the
    // root. If several roots share the name, the search goes on to the next one when the first
    // lacks the rest of the path.
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (SceneObject* root : scene->rootObjects()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        if (Tessel::Transform* found = root->transform()->Find(std::string_view(path).substr(slash + 1)))
            return found->sceneObject();
    }
    return nullptr;
}

bool MapUtil::SetGoActiveState(const std::string& path, bool state) {
    SceneObject* object = GetGoByPath(path);
    if (!object) return false;
    object->SetActive(state);
    return true;
}

bool MapUtil::GetGoActiveState(const std::string& path) {
    SceneObject* object = GetGoByPath(path);
    // Takes the parents into account, so an object switched on below an inactive parent still
    // reports false.
    return object && object->activeInHierarchy();
}

void MapUtil::SetUGameStartActive() {
    // Makes that scene the active one without touching its root objects.
    SetSceneActiveState_withoutAni(UGameStartScene_Name, true, false);
}

SceneObject* MapUtil::GetGoHasCom(const std::string& comType) {
    Scene* scene = LoadedScene("");
    // An empty or unregistered class name finds nothing. Roots are searched in order, and the
    // first match wins.
    const Tessel::ClassInfo* cls = comType.empty() ? nullptr : Tessel::TypeRegistry::Instance().FindByName(comType);
    if (!cls || !scene) return nullptr;
    for (SceneObject* root : scene->rootObjects())
        if (Tessel::Component* c = FindComponent(root, *cls)) return c->sceneObject();
    return nullptr;
}

float MapUtil::GetAnimatorClipLen(const std::string& sceneName, const std::string& goPath,
                                  const std::string& animationName) {
    SceneObject* object = GetGoByPath(goPath, sceneName);
    // The failures have their own values: the smallest positive float when the object is missing,
    // and the lowest float, about -3.4e38, when no clip has the name. Callers have to tell these
    // from a real length.
    if (!object) return std::numeric_limits<float>::denorm_min();
    float length = std::numeric_limits<float>::lowest();
    for (Animator* animator : object->GetComponentsInChildren<Animator>()) {
        auto* controller = animator->runtimeAnimatorController();
        if (!controller) continue;
        const auto clips = controller->animationClips();
        if (clips.empty()) continue;
        // A lasting side effect of the query: an animator that has clips keeps animating even when
        // it is not visible.
        animator->cullingMode = Tessel::AnimatorCullingMode::AlwaysAnimate;
        for (const auto* clip : clips)
            if (clip && clip->name() == animationName) length = std::max(length, clip->length());
    }
    return length;
}

float MapUtil::GetGoAnimLen(SceneObject* go) {
    if (!Tessel::Object::IsAlive(go)) return 0;
    float length = 0;
    for (Animator* animator : go->GetComponentsInChildren<Animator>()) {
        auto* controller = animator->runtimeAnimatorController();
        if (!controller) continue;
        animator->cullingMode = Tessel::AnimatorCullingMode::AlwaysAnimate;
        float sum = 0;
        for (const auto* clip : controller->animationClips())
            if (clip) sum += clip->length();
        // Clips of one animator are added up, and the longest total wins. Clips of 1 and 2 seconds
        // in one animator against a plain animation of 2.5 give 3. A plain animation counts only
        // its own default clip.
        length = std::max(length, sum);
    }
    for (Animation* animation : go->GetComponentsInChildren<Animation>())
        if (animation->clip()) length = std::max(length, animation->clip()->length());
    return length;
}

void MapUtil::ResetCamera(SceneObject* go) {
    if (!Tessel::Object::IsAlive(go)) return;
    // Replaces the culling mask of each camera found, so layers other than these three are no
    // longer drawn by it.
    const auto mask = static_cast<std::uint32_t>(LayerBit(LayerType::Layer_Default_L) |
                                                 LayerBit(LayerType::Layer_Map_L) | LayerBit(LayerType::Layer_T4M_L));
    for (Tessel::Camera* camera : go->GetComponentsInChildren<Tessel::Camera>(true)) camera->cullingMask = mask;
}

// Switches the named children of the "Obstacles" roots in the active scene on and the others off.
// With children a, b and c, the list {b} leaves only b active, and an empty list switches them all
// off.
void MapUtil::SetWalls(const std::vector<std::string>& walls) {
    Scene* scene = LoadedScene("");
    if (!scene) return;
    for (SceneObject* root : scene->rootObjects()) {
        if (root->name() != "Obstacles") continue;
        Tessel::Transform* tr = root->transform();
        for (std::int32_t i = 0; i < tr->childCount(); ++i) {
            SceneObject* wall = tr->GetChild(i)->sceneObject();
            if (auto* obstacle = wall->GetComponent<Tessel::NavMeshObstacle>())
                obstacle->set_carvingTimeToStationary(0);
            wall->SetActive(std::find(walls.begin(), walls.end(), wall->name()) != walls.end());
        }
    }
}

void MapUtil::SetCameraState(bool state, float renderTextureResolutoinFactor, float threshold, float softKnee,
                             float radius, float intensity, bool highQuality, bool antiFlicker) {
    // Works on the first object found with a camera. Switching off removes the effect component
    // instead of disabling it, and switching on reuses one that is there, so repeated calls just
    // update the values.
    SceneObject* camera = GetGoHasCom("Camera");
    if (!camera) return;
    Tessel::Component* effect = camera->GetComponent(DistortionBloomClass);
    if (!state) {
        if (effect) Tessel::Object::DestroyImmediate(effect);
        return;
    }
    if (!effect) {
        if (!Tessel::TypeRegistry::Instance().FindByName(DistortionBloomClass)) return;  // not in this build
        effect = camera->AddComponent(DistortionBloomClass);
    }
    // The names must match the component's registered fields letter for letter, unusual spelling
    // included, because SetStored ignores a name it does not find.
    SetStored(*effect, "RenderTextureResolutoinFactor", static_cast<double>(renderTextureResolutoinFactor));
    SetStored(*effect, "Threshold", static_cast<double>(threshold));
    SetStored(*effect, "SoftKnee", static_cast<double>(softKnee));
    SetStored(*effect, "Radius", static_cast<double>(radius));
    SetStored(*effect, "Intensity", static_cast<double>(intensity));
    SetStored(*effect, "HighQuality", highQuality);
    SetStored(*effect, "AntiFlicker", antiFlicker);
}

bool MapUtil::GetCameraState() {
    SceneObject* camera = GetGoHasCom("Camera");
    // Tells whether the effect component is present, not what its values are.
    return camera && camera->GetComponent(DistortionBloomClass);
}

}  // namespace Vesk::VeskEngine::Game
