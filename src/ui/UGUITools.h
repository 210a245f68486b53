#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {
class Button;
class Camera;
class ClassInfo;
class Component;
class Image;
class RectTransform;
class Text;
class Texture2D;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// Small helpers on scene objects and interface elements, for scripts and widgets. Nothing here
/// raises for a missing object or type: each failure it names is logged and answered with none,
/// false or an empty list. Types are named as text: a game type by its full name, an engine type
/// by its short name or its full one. Main thread only.
class UGUITools {
public:
    static Tessel::SceneObject* GetRoot(Tessel::SceneObject* go);
    /// Depth first, each child before its own descendants.
    static Tessel::Transform* GetChildTransform(const std::string& childName, Tessel::Transform* parent);
    static Tessel::SceneObject* GetChildByName(const std::string& childName, Tessel::SceneObject* parent);
    static Tessel::Component* GetComponent(const std::string& componentTypeName, const std::string& name,
                                           Tessel::SceneObject* p);
    /// The component of type T on the child at the path ("A/B"), or null.
    template <class T>
    static T* GetChildComponent(Tessel::SceneObject* parent, const std::string& path) {
        auto* child = parent ? parent->transform()->Find(path) : nullptr;
        return child ? child->sceneObject()->GetComponent<T>() : nullptr;
    }
    static Tessel::SceneObject* FindChild(Tessel::SceneObject* parent, const std::string& path);
    static Tessel::Component* FindInChild(const std::string& componentTypeName, Tessel::SceneObject* parent,
                                          const std::string& path);
    static Tessel::Text* FindInChildText(Tessel::SceneObject* parent, const std::string& path);
    static Tessel::Image* FindInChildImage(Tessel::SceneObject* parent, const std::string& path);
    static Tessel::Button* FindInChildButton(Tessel::SceneObject* parent, const std::string& path);
    /// On `go` and its active descendants.
    static std::vector<Tessel::Component*> FindComponentsInChild(const std::string& componentTypeName,
                                                                 Tessel::SceneObject* go);
    static bool IsChild(Tessel::SceneObject* parent, Tessel::SceneObject* child);
    static bool GetActive(Tessel::Component* mb);
    static bool IsNil(const Tessel::Ref<Tessel::Object>& ob);

    /// The game's own type of that full name, else the engine's of that name (with or without
    /// "Tessel."), else null.
    static const Tessel::ClassInfo* GetTypeFromAssembly(const std::string& typeName);
    static const Tessel::ClassInfo* GetTypeFromMainAssembly(const std::string& typeName);
    static const Tessel::ClassInfo* GetTypeFromUIAssembly(const std::string& typeName);
    static const Tessel::ClassInfo* GetTypeFromEngineAssembly(const std::string& typeName);
    static std::string GetTypeName(Tessel::Object* obj);
    static std::string GetFuncName(Tessel::Object* obj, const std::string& method);
    static Tessel::Component* AddComponent(Tessel::SceneObject* parent, const std::string& type);
    static Tessel::Component* AddMissingComponent(Tessel::SceneObject* go, const std::string& typeName);

    static Tessel::SceneObject* AddChild(Tessel::SceneObject* parent);
    static Tessel::SceneObject* AddChild(Tessel::SceneObject* parent, bool undo);
    static Tessel::SceneObject* AddChild(Tessel::SceneObject* parent, Tessel::SceneObject* prefab);
    static Tessel::SceneObject* SimpleClone(Tessel::SceneObject* prefab);
    /// A scene object leaves its parent at once and goes at the end of the frame.
    static void Destroy(Tessel::Object* obj);

    static void SetLayer(Tessel::SceneObject* go, std::int32_t layer);
    static void SetLayerWithIgnore(Tessel::SceneObject* go, std::int32_t layer, std::int32_t ignoreLayer);
    static void SetChildLayer(Tessel::Transform* t, std::int32_t layer);
    static void RefreshLayerAndOrder(Tessel::SceneObject* targetObj, const std::string& sortingLayerName,
                                     std::int32_t orderInLayer);
    static void PlayParticleSystems(Tessel::SceneObject* root);

    static void SetRectTransSize(Tessel::SceneObject* go, float width, float height);
    static void UpdateVerticalLayeroutGroup(Tessel::SceneObject* go);
    static std::vector<Tessel::Vector3> GetWorldCorners(Tessel::RectTransform* rectTran);
    /// In screen pixels, against the full-screen layer "MiddleLayer" centred on the origin.
    static Tessel::Rect ConvertLocalRectToCanvas(Tessel::RectTransform* rectTransform);
    /// The pointer as a local point of the parent's rectangle; (0, 0), nothing moved, when the
    /// pointer's ray misses the rectangle's plane.
    static Tessel::Vector2 MoveToMousePoint(Tessel::SceneObject* childGo, Tessel::SceneObject* parentGo,
                                            Tessel::Camera* uiCam);
    static bool ContainMousePoint(Tessel::SceneObject* go, Tessel::Camera* uiCam);
    static bool IsContainUI(Tessel::RectTransform* biggerOne, Tessel::RectTransform* smallerOne);
    static Tessel::Rect GetSafeArea();

    static std::string clipboard();
    static void set_clipboard(const std::string& text);
    static void VibrateTheMobile();
    using ScreenShotCallback = Tessel::Delegate<void(Tessel::Texture2D*)>;
    /// After this frame is drawn, the screen pixels of `rect` in a new texture, which the callback owns.
    static Tessel::RoutineHandle ScreenShot(Tessel::Rect rect, ScreenShotCallback callBack);
    static void StopScreenShot(const Tessel::RoutineHandle& handle);
    static std::int32_t PreloadCacheRes(const std::string& resPath);

private:
    static Tessel::Routine ScreenShotRoutine(Tessel::Rect rect, ScreenShotCallback callBack);
};

void DescribeUGUITools(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
