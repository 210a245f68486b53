#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Animation;
class Animator;
class SceneObject;
class TrailRenderer;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

/// Scripts' operations on loaded scenes (maps and the start-up scene) and on the minimap's camera.
///
/// Projection: a world point to a pixel of the minimap image and a pixel back to the ground, from
/// the minimap camera's matrices (MinimapJson); rotations from matrices.
///
/// Scenes: objects by path, the root objects, animators, legacy animations and trail renderers of
/// a scene registered under its name, showing and hiding a scene with or without its show
/// animation, the click animation of its characters, animation lengths, the wall obstacles, the
/// culling layers of cameras and the distortion-and-bloom effect on the scene's camera. A scene
/// that is not loaded, not registered or an object not found gives false, null or nothing, and
/// nothing is logged. Main thread only.
class MapUtil {
public:
    // Settings, empty until scripts set them.
    static inline std::string UGameStartScene_Name;
    static inline std::string ShowEffect_Path, ShowEffect_Path0;  // object paths, as GetGoByPath takes them
    static inline std::string ShowAnimation;                      // the show state, on layer 0
    static inline std::string ClickAnimation;                     // the trigger of a click
    static inline std::string IdleName = "idle";

    /// The minimap pixel of a world point, from the lower left; outside 0..screenW, 0..screenH when
    /// the point is out of the camera's view.
    static Tessel::Vector2 OnScreenPos(const Tessel::Matrix4x4& worldToCamera, const Tessel::Matrix4x4& projection,
                                       Tessel::Vector3 scenePos, std::int32_t screenW = 512,
                                       std::int32_t screenH = 512);
    /// The walkable ground under the minimap pixel (x, y), along the minimap camera's ray however far;
    /// (0, 0, 0) and false when the ray hits none.
    static bool RayFromMatrix4x4(const Tessel::Matrix4x4& cameraToWorld, float fov, float x, float y,
                                 std::int32_t screenW, std::int32_t screenH, Tessel::Vector3& groundPos);
    static Tessel::Quaternion QuaternionFromMatrix(const Tessel::Matrix4x4& m);
    /// In degrees, each 0..360.
    static Tessel::Vector3 EulerAnglesFromMatrix(const Tessel::Matrix4x4& m);

    static void ClearData();
    static bool InitScenePurely(const std::string& sceneName);
    static bool InitSceneRootGos(const std::string& sceneName, bool initState);
    /// `initShowAnim` is accepted for callers and not used.
    static bool InitScene(const std::string& sceneName, bool initState, bool initShowAnim);
    static void ClearSceneGosData(const std::string& sceneName);
    static bool SetRootGosState(const std::string& sceneName, bool state);
    static bool SetSceneActiveState_withoutAni(const std::string& sceneName, bool state, bool setRootGos = true);
    static bool SetSceneActiveState(const std::string& sceneName, bool state, bool showAnim);
    static bool SetAnimState(const std::string& sceneName, bool showAnim);
    static bool SetTrailState(const std::string& sceneName, bool showTrail);
    static void ClickAnim(const std::string& sceneName);
    /// "Root" or "Root/Child/...": the first root of that name below which the rest is found, in
    /// the named scene or the active one.
    static Tessel::SceneObject* GetGoByPath(const std::string& path, const std::string& sceneName = "");
    static bool SetGoActiveState(const std::string& path, bool state = false);
    static bool GetGoActiveState(const std::string& path);
    static void SetUGameStartActive();
    /// The first root of the active scene that has, on itself or an active descendant, a
    /// component of that class (by name).
    static Tessel::SceneObject* GetGoHasCom(const std::string& comType);
    /// The longest clip of that name under the object; 1.4e-45 for no object, the lowest float
    /// for no such clip.
    static float GetAnimatorClipLen(const std::string& sceneName, const std::string& goPath,
                                    const std::string& animationName);
    static float GetGoAnimLen(Tessel::SceneObject* go);
    static void ResetCamera(Tessel::SceneObject* go);
    /// Shows exactly the wall children of the active scene's "Obstacles" roots that are named.
    static void SetWalls(const std::vector<std::string>& walls);
    static void SetCameraState(bool state, float renderTextureResolutoinFactor = 0.25f, float threshold = 2,
                               float softKnee = 0, float radius = 7, float intensity = 1, bool highQuality = false,
                               bool antiFlicker = false);
    static bool GetCameraState();

    /// The class of the distortion-and-bloom camera component, found by name when it is used, so
    /// that a build without it only does nothing.
    static inline std::string DistortionBloomClass = "GLW6_DistortionAndBloom";

private:
    template <class T>
    using Registry = std::map<std::string, std::vector<Tessel::Ref<T>>>;
    static inline Registry<Tessel::Animator> _sceneAnimator;
    static inline Registry<Tessel::Animation> _sceneAnimation;
    static inline Registry<Tessel::TrailRenderer> _sceneTrails;
    static inline Registry<Tessel::SceneObject> _sceneGos;
    static inline Registry<Tessel::Animator> _roleAnimator;
};

void DescribeMapUtil(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
