/*
 * Finds objects and components in scene trees, resolves types given as text, builds and removes
 * objects, measures rectangles and takes screenshots, and registers these helpers for scripts. The
 * functions keep no state of their own and work on the type registry, the input, the screen and
 * the shared managers. Component types given as text pass through ComponentClass, which accepts
 * only classes derived from Component. Pointer helpers share ScreenToLocal, and layer changes
 * share EachInTree. A screenshot is the one job that outlives its call: it runs as a coroutine on
 * CoroutineHelper and answers through a callback.
 */
#include "ui/UGUITools.h"

#include <exception>

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "resources/ResManager.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;

namespace {

// Held without the dot; code that needs the "Tessel." form adds it.
constexpr std::string_view kEngineNamespace = "Tessel";

// substr shortens its count to the text's length, so a text shorter than the prefix compares
// unequal instead of raising: "Te" against "Tessel" gives false.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The local position, rotation and scale are written after SetParent because they are relative to
// the new parent. Only the child itself takes the parent's layer; its descendants keep theirs.
void Place(Tessel::SceneObject* child, Tessel::SceneObject* parent) {
    Tessel::Transform* t = child->transform();
    t->SetParent(parent->transform(), false);
    t->set_localPosition({0, 0, 0});
    t->set_localRotation(Tessel::Quaternion::identity());
    t->set_localScale({1, 1, 1});
    child->set_layer(parent->layer());
}

// Gives null both for an unknown name and for a known class that is not a component, so callers
// can hand the result straight to GetComponent or AddComponent after one null test.
const Tessel::ClassInfo* ComponentClass(const std::string& name) {
    const Tessel::ClassInfo* cls = UGUITools::GetTypeFromAssembly(name);
    const Tessel::ClassInfo* component = Tessel::TypeRegistry::Instance().Find<Tessel::Component>();
    return cls && component && cls->IsA(*component) ? cls : nullptr;
}

// Adds the object's own matches first, then those of each child in order. The object passed in is
// searched whether or not it is active; only children are tested.
void CollectActive(Tessel::SceneObject* go, const Tessel::ClassInfo& cls, std::vector<Tessel::Component*>& out) {
    for (Tessel::Component* c : go->components()) {
        // A component already on its way out is left off the list, so callers don't receive one
        // that is about to go.
        if (c->destroying()) continue;
        // typeid on the dereferenced pointer gives the real class, not Component, so IsA also
        // accepts subclasses of the class asked for. A component whose class is not registered is
        // passed over.
        const Tessel::ClassInfo* own = Tessel::TypeRegistry::Instance().Find(std::type_index(typeid(*c)));
        if (own && own->IsA(cls)) out.push_back(c);
    }
    Tessel::Transform* t = go->transform();
    for (std::int32_t i = 0; i < t->childCount(); ++i) {
        Tessel::SceneObject* child = t->GetChild(i)->sceneObject();
        // activeSelf is enough here: the walk goes down only through active children, so an
        // inactive one cuts off its whole branch, even where objects below it are active
        // themselves.
        if (child->activeSelf()) CollectActive(child, cls, out);
    }
}

// Calls f on the object itself and then on its descendants, parents before children, active or
// not.
template <class F>
void EachInTree(Tessel::Transform* t, const F& f) {
    f(t->sceneObject());
    for (std::int32_t i = 0; i < t->childCount(); ++i) EachInTree(t->GetChild(i), f);
}

/// Where the ray through the screen point meets the rectangle's plane, in its local space.
std::optional<Tessel::Vector2> ScreenToLocal(Tessel::RectTransform& rect, Tessel::Vector2 screen,
                                             Tessel::Camera* camera) {
    const Tessel::Vector3 point{screen.x, screen.y, 0};
    // With no camera the screen point is taken as a world point as it stands, so the rectangle's
    // own transform is all that is needed to bring it into local space.
    if (!camera) {
        const Tessel::Vector3 local = rect.InverseTransformPoint(point);
        return Tessel::Vector2{local.x, local.y};
    }
    const Tessel::Ray ray = camera->ScreenPointToRay(point);
    const Tessel::Vector3 normal = rect.forward();
    // How directly the ray meets the plane: the dot product is 0 when the ray runs along the
    // plane. The next division needs it to be clearly away from 0.
    const float facing = Tessel::Vector3::Dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) return std::nullopt;
    // Distance along the ray to the plane. With the origin at z 0, the rectangle at z 10 and both
    // direction and normal (0, 0, 1), facing is 1 and the distance is 10.
    const float distance = Tessel::Vector3::Dot(rect.position() - ray.origin, normal) / facing;
    // A negative distance puts the plane behind the ray's origin, which counts as a miss.
    if (distance < 0) return std::nullopt;
    const Tessel::Vector3 local = rect.InverseTransformPoint(ray.GetPoint(distance));
    return Tessel::Vector2{local.x, local.y};
}

}  // namespace

// An object without a parent is its own root.
Tessel::SceneObject* UGUITools::GetRoot(Tessel::SceneObject* go) {
    if (!go) return nullptr;
    Tessel::Transform* t = go->transform();
    while (t->parent()) t = t->parent();
    return t->sceneObject();
}

// The parent itself is not tested, and inactive children are searched too. With duplicate names
// the first branch wins: a match deep under child 0 is returned before a direct child 1 of the
// same name.
Tessel::Transform* UGUITools::GetChildTransform(const std::string& childName, Tessel::Transform* parent) {
    if (!parent) return nullptr;
    for (std::int32_t i = 0; i < parent->childCount(); ++i) {
        Tessel::Transform* child = parent->GetChild(i);
        if (child->sceneObject()->name() == childName) return child;
        if (auto* found = GetChildTransform(childName, child)) return found;
    }
    return nullptr;
}

// Both a null parent and a missing child are logged, so use GetChildTransform where not finding
// the name is a normal outcome.
Tessel::SceneObject* UGUITools::GetChildByName(const std::string& childName, Tessel::SceneObject* parent) {
    if (!parent) {
        VLogger::Error(Tessel::Format("{0} parent is null", {childName}));
        return nullptr;
    }
    Tessel::Transform* found = GetChildTransform(childName, parent->transform());
    if (!found) {
        VLogger::Error(Tessel::Format("{0} can't find {1}", {parent->name(), childName}));
        return nullptr;
    }
    return found->sceneObject();
}

// The type is looked up only once the child is found. A missing child is logged by GetChildByName,
// while an unknown type or an absent component gives null with no log.
Tessel::Component* UGUITools::GetComponent(const std::string& componentTypeName, const std::string& name,
                                           Tessel::SceneObject* p) {
    Tessel::SceneObject* child = GetChildByName(name, p);
    const Tessel::ClassInfo* cls = child ? ComponentClass(componentTypeName) : nullptr;
    return cls ? child->GetComponent(*cls) : nullptr;
}

// Follows a path instead of searching the whole tree as GetChildByName does. Only a null parent is
// logged; a path that leads nowhere just gives null.
Tessel::SceneObject* UGUITools::FindChild(Tessel::SceneObject* parent, const std::string& path) {
    if (!parent) {
        VLogger::Error(Tessel::Format("UGUITools.FindChild parent is null ({0})", {path}));
        return nullptr;
    }
    Tessel::Transform* child = parent->transform()->Find(path);
    return child ? child->sceneObject() : nullptr;
}

Tessel::Component* UGUITools::FindInChild(const std::string& componentTypeName, Tessel::SceneObject* parent,
                                          const std::string& path) {
    // The parent is tested here first, so a null one gives null without the error FindChild would
    // log.
    Tessel::SceneObject* child = parent ? FindChild(parent, path) : nullptr;
    if (!child) return nullptr;
    const Tessel::ClassInfo* cls = ComponentClass(componentTypeName);
    return cls ? child->GetComponent(*cls) : nullptr;
}

// The typed finders go through GetChildComponent and need no type lookup by name. A null parent, a
// wrong path and an absent component all give null silently.
Tessel::Text* UGUITools::FindInChildText(Tessel::SceneObject* parent, const std::string& path) {
    return GetChildComponent<Tessel::Text>(parent, path);
}

Tessel::Image* UGUITools::FindInChildImage(Tessel::SceneObject* parent, const std::string& path) {
    return GetChildComponent<Tessel::Image>(parent, path);
}

Tessel::Button* UGUITools::FindInChildButton(Tessel::SceneObject* parent, const std::string& path) {
    return GetChildComponent<Tessel::Button>(parent, path);
}

std::vector<Tessel::Component*> UGUITools::FindComponentsInChild(const std::string& componentTypeName,
                                                                 Tessel::SceneObject* go) {
    std::vector<Tessel::Component*> found;
    // go may be null in this branch, so its name is read only after a test.
    if (componentTypeName.empty() || !go) {
        VLogger::Error(Tessel::Format("Wrong param for FindComponentsInChild, componentTypeName is {0}, go is {1}",
                                      {componentTypeName, go ? go->name() : std::string("null")}));
        return found;
    }
    const Tessel::ClassInfo* cls = ComponentClass(componentTypeName);
    if (!cls) {
        VLogger::Error(Tessel::Format("No Such Type {0}", {componentTypeName}));
        return found;
    }
    CollectActive(go, *cls, found);
    return found;
}

// Climbs from the child towards the root until it meets the parent. The climb starts at the child
// itself, so an object counts as its own child.
bool UGUITools::IsChild(Tessel::SceneObject* parent, Tessel::SceneObject* child) {
    if (!parent || !child) return false;
    for (Tessel::Transform* t = child->transform(); t; t = t->parent())
        if (t == parent->transform()) return true;
    return false;
}

// All three must hold: the component exists, it is enabled, and its object and that object's
// ancestors are active.
bool UGUITools::GetActive(Tessel::Component* mb) {
    return mb && mb->enabled() && mb->sceneObject()->activeInHierarchy();
}

bool UGUITools::IsNil(const Tessel::Ref<Tessel::Object>& ob) {
    return !ob;
}

const Tessel::ClassInfo* UGUITools::GetTypeFromMainAssembly(const std::string& typeName) {
    // Names that begin with the engine's namespace are turned away, so this search cannot answer
    // with an engine class; those are left to GetTypeFromEngineAssembly.
    if (StartsWith(typeName, kEngineNamespace)) return nullptr;
    return Tessel::TypeRegistry::Instance().Find(typeName);
}

const Tessel::ClassInfo* UGUITools::GetTypeFromUIAssembly(const std::string& typeName) {
    // The engine's interface classes share its namespace.
    return GetTypeFromEngineAssembly(typeName);
}

// Completes a short name before the search: "Text" becomes "Tessel.Text", while "Tessel.Text" is
// used as it is. The test includes the dot, so the prefix is not added twice.
const Tessel::ClassInfo* UGUITools::GetTypeFromEngineAssembly(const std::string& typeName) {
    const std::string prefix = std::string(kEngineNamespace) + ".";
    return Tessel::TypeRegistry::Instance().Find(StartsWith(typeName, prefix) ? typeName : prefix + typeName);
}

// The game's types are tried first, so a game class wins over an engine class that the same text
// would also name.
const Tessel::ClassInfo* UGUITools::GetTypeFromAssembly(const std::string& typeName) {
    if (typeName.empty()) return nullptr;
    if (const auto* cls = GetTypeFromMainAssembly(typeName)) return cls;
    if (const auto* cls = GetTypeFromUIAssembly(typeName)) return cls;
    return GetTypeFromEngineAssembly(typeName);
}

// Shortens the registered name of the object's real class: "Tessel.Text" gives "Text", and a
// leading "UI" is cut off. "Vesk.VeskEngine.UI.UEventListener" starts with neither and comes back
// whole. A class that is not registered gives "Object".
std::string UGUITools::GetTypeName(Tessel::Object* obj) {
    if (!obj) return "Null";
    // The null test above must stay first, since typeid on a dereferenced null pointer to a
    // polymorphic class throws.
    const Tessel::ClassInfo* cls = Tessel::TypeRegistry::Instance().Find(std::type_index(typeid(*obj)));
    std::string name = cls ? cls->fullName() : "Object";
    if (StartsWith(name, "UI")) return name.substr(2);
    const std::string prefix = std::string(kEngineNamespace) + ".";
    if (StartsWith(name, prefix)) return name.substr(prefix.size());
    return name;
}

// Joins class and method with a slash. A class name "A/B" is cut to "B", so the method "Run" gives
// "B/Run"; an empty method gives just "B". The namespace is kept, unlike in GetTypeName.
std::string UGUITools::GetFuncName(Tessel::Object* obj, const std::string& method) {
    if (!obj) return "<null>";
    const Tessel::ClassInfo* cls = Tessel::TypeRegistry::Instance().Find(std::type_index(typeid(*obj)));
    std::string name = cls ? cls->fullName() : "Object";
    if (const auto slash = name.rfind('/'); slash != std::string::npos && slash > 0) name = name.substr(slash + 1);
    return method.empty() ? name : name + "/" + method;
}

// Asks for a new component on each call, even if the object has one of that type;
// AddMissingComponent is the call that reuses it.
Tessel::Component* UGUITools::AddComponent(Tessel::SceneObject* parent, const std::string& type) {
    const Tessel::ClassInfo* cls = ComponentClass(type);
    if (!parent || !cls) {
        VLogger::Error(Tessel::Format("AddComponent {0} refused", {type}));
        return nullptr;
    }
    return parent->AddComponent(*cls);
}

// Safe to repeat: the first matching component is returned and one is added only when there is
// none. A null object gives null without a log, an unknown type is logged.
Tessel::Component* UGUITools::AddMissingComponent(Tessel::SceneObject* go, const std::string& typeName) {
    if (!go) return nullptr;
    const Tessel::ClassInfo* cls = ComponentClass(typeName);
    if (!cls) {
        VLogger::Error(Tessel::Format("AddMissiongComponent {0} can't find type", {typeName}));
        return nullptr;
    }
    if (Tessel::Component* existing = go->GetComponent(*cls)) return existing;
    return go->AddComponent(*cls);
}

Tessel::SceneObject* UGUITools::AddChild(Tessel::SceneObject* parent) {
    auto* go = Tessel::SceneObject::Create();
    if (parent) Place(go, parent);
    return go;
}

// The flag has no effect; the overload keeps the two-argument form callable.
Tessel::SceneObject* UGUITools::AddChild(Tessel::SceneObject* parent, bool /*undo*/) {
    return AddChild(parent);
}

// Place overwrites the copy's own position, rotation and scale, so the prefab's values for these
// are lost under a parent. Without a parent that step is skipped.
Tessel::SceneObject* UGUITools::AddChild(Tessel::SceneObject* parent, Tessel::SceneObject* prefab) {
    if (!prefab) return nullptr;
    auto* go = Tessel::SceneObject::Instantiate(prefab);
    if (parent) Place(go, parent);
    return go;
}

// The copy becomes a sibling of the original, with its local position, rotation and scale reset by
// AddChild. An original at the top of the scene has no parent, so its copy skips that reset.
Tessel::SceneObject* UGUITools::SimpleClone(Tessel::SceneObject* prefab) {
    if (!prefab) return nullptr;
    Tessel::Transform* parent = prefab->transform()->parent();
    return AddChild(parent ? parent->sceneObject() : nullptr, prefab);
}

void UGUITools::Destroy(Tessel::Object* obj) {
    if (!obj) return;
    // The object itself goes only at the end of the frame. Detaching it first means that code
    // which counts or walks the old parent's children later in this frame no longer meets it.
    // Other objects, such as components, have no parent to leave.
    if (auto* go = dynamic_cast<Tessel::SceneObject*>(obj)) go->transform()->SetParent(nullptr);
    Tessel::Object::Destroy(obj);
}

void UGUITools::SetLayer(Tessel::SceneObject* go, std::int32_t layer) {
    if (go) EachInTree(go->transform(), [layer](Tessel::SceneObject* o) { o->set_layer(layer); });
}

// An object on ignoreLayer keeps its layer, but the walk still goes on below it. With layer 5 and
// ignoreLayer 8, a child on layer 2 under an object on layer 8 becomes 5.
void UGUITools::SetLayerWithIgnore(Tessel::SceneObject* go, std::int32_t layer, std::int32_t ignoreLayer) {
    if (!go) return;
    EachInTree(go->transform(), [layer, ignoreLayer](Tessel::SceneObject* o) {
        if (o->layer() != ignoreLayer) o->set_layer(layer);
    });
}

// Starts one level down, so the object itself keeps its layer while all its descendants change.
void UGUITools::SetChildLayer(Tessel::Transform* t, std::int32_t layer) {
    if (!t) return;
    for (std::int32_t i = 0; i < t->childCount(); ++i)
        EachInTree(t->GetChild(i), [layer](Tessel::SceneObject* o) { o->set_layer(layer); });
}

void UGUITools::RefreshLayerAndOrder(Tessel::SceneObject* targetObj, const std::string& sortingLayerName,
                                     std::int32_t orderInLayer) {
    if (!targetObj) return;
    // Every renderer found gets the same order, so any differences in order between them are lost.
    for (Tessel::Renderer* r : targetObj->GetComponentsInChildren<Tessel::Renderer>(true)) {
        r->sortingOrder = orderInLayer;
        r->set_sortingLayerName(sortingLayerName);
    }
}

void UGUITools::PlayParticleSystems(Tessel::SceneObject* root) {
    if (!root) return;
    for (Tessel::ParticleSystem* ps : root->GetComponentsInChildren<Tessel::ParticleSystem>()) {
        // Stopped first, so that Play does not act on a system that is still running.
        ps->Stop();
        ps->Play();
    }
}

void UGUITools::SetRectTransSize(Tessel::SceneObject* go, float width, float height) {
    auto* rect = go ? go->GetComponent<Tessel::RectTransform>() : nullptr;
    if (!rect) return;
    // The first argument is the axis: 0 sets the width, 1 the height.
    rect->SetSizeWithCurrentAnchors(0, width);
    rect->SetSizeWithCurrentAnchors(1, height);
}

// Sets the height to the sum of the preferred heights of the direct children. Children without a
// LayoutElement add nothing: elements of 30 and 50 with a plain child give 80. Without a
// VerticalLayoutGroup on the object nothing is resized.
void UGUITools::UpdateVerticalLayeroutGroup(Tessel::SceneObject* go) {
    if (!go) return;
    float height = 0;
    Tessel::Transform* t = go->transform();
    for (std::int32_t i = 0; i < t->childCount(); ++i)
        if (auto* element = t->GetChild(i)->sceneObject()->GetComponent<Tessel::LayoutElement>())
            height += element->preferredHeight;
    auto* group = go->GetComponent<Tessel::VerticalLayoutGroup>();
    auto* rect = group ? go->GetComponent<Tessel::RectTransform>() : nullptr;
    if (rect) rect->SetSizeWithCurrentAnchors(1, height);
}

// A null rectangle gives an empty list, so check the size before indexing the corners.
std::vector<Tessel::Vector3> UGUITools::GetWorldCorners(Tessel::RectTransform* rectTran) {
    return rectTran ? rectTran->GetWorldCorners() : std::vector<Tessel::Vector3>();
}

Tessel::Rect UGUITools::ConvertLocalRectToCanvas(Tessel::RectTransform* rectTransform) {
    Tessel::SceneObject* middle = Tessel::SceneObject::Find("MiddleLayer");
    auto* layer = middle ? middle->GetComponent<Tessel::RectTransform>() : nullptr;
    if (!rectTransform || !layer) {
        VLogger::Error("ConvertLocalRectToCanvas needs a rectangle and the layer MiddleLayer");
        return {};
    }
    const auto b = layer->GetWorldCorners();
    const auto c = rectTransform->GetWorldCorners();
    // Corner 2 is the layer's top right. As the layer is centred on the origin, this one corner
    // gives half its width and half its height in world units.
    const float bx = b[2].x, by = b[2].y;
    const auto W = static_cast<float>(Tessel::Screen::width());
    const auto H = static_cast<float>(Tessel::Screen::height());
    // Maps world x from -bx..bx to 0..W. With bx 10 and W 1000, corners at x -5 and 5 give 5 *
    // 1000 / 10 * 0.5 = 250 and 15 * 1000 / 10 * 0.5 = 750, so left is 250 and the width 500. y
    // works the same way with by and H.
    const float left = (bx + c[0].x) * W / bx * 0.5f;
    const float bottom = (by + c[0].y) * H / by * 0.5f;
    return {left, bottom, (bx + c[2].x) * W / bx * 0.5f - left, (by + c[2].y) * H / by * 0.5f - bottom};
}

Tessel::Vector2 UGUITools::MoveToMousePoint(Tessel::SceneObject* childGo, Tessel::SceneObject* parentGo,
                                            Tessel::Camera* uiCam) {
    auto* rect = parentGo ? parentGo->GetComponent<Tessel::RectTransform>() : nullptr;
    if (!rect || !childGo) return {0, 0};
    const Tessel::Vector3 mouse = Tessel::Input::Instance().mousePosition();
    const auto local = ScreenToLocal(*rect, {mouse.x, mouse.y}, uiCam);
    if (!local) return {0, 0};
    // The point is in parentGo's space but is written as childGo's local position, so childGo
    // lands under the pointer when it sits directly below parentGo. Its local z becomes 0.
    childGo->transform()->set_localPosition({local->x, local->y, 0});
    return *local;
}

bool UGUITools::ContainMousePoint(Tessel::SceneObject* go, Tessel::Camera* uiCam) {
    auto* rect = go ? go->GetComponent<Tessel::RectTransform>() : nullptr;
    if (!rect) return false;
    const Tessel::Vector3 mouse = Tessel::Input::Instance().mousePosition();
    const auto local = ScreenToLocal(*rect, {mouse.x, mouse.y}, uiCam);
    if (!local) return false;
    const Tessel::Rect r = rect->rect();
    // Tested in the rectangle's local space, so its rotation and scale are already accounted for.
    // Points exactly on the border count as inside.
    return local->x >= r.xMin() && local->x <= r.xMax() && local->y >= r.yMin() && local->y <= r.yMax();
}

bool UGUITools::IsContainUI(Tessel::RectTransform* biggerOne, Tessel::RectTransform* smallerOne) {
    if (!biggerOne || !smallerOne) return false;
    const auto B = biggerOne->GetWorldCorners();
    const auto S = smallerOne->GetWorldCorners();
    const Tessel::Vector3 P = smallerOne->position();
    const float hw = (S[2].x - S[0].x) * 0.5f;
    const float hh = (S[2].y - S[0].y) * 0.5f;
    // Touching edges count as contained. On x, a smaller one at 5 and 4 wide spans 3 to 7, which
    // fits a bigger one from 0 to 10.
    return B[0].x <= P.x - hw && B[2].x >= P.x + hw && B[0].y <= P.y - hh && B[2].y >= P.y + hh;
}

Tessel::Rect UGUITools::GetSafeArea() {
    return Tessel::Screen::safeArea();
}

std::string UGUITools::clipboard() {
    return Tessel::DeviceInfo::clipboard();
}

void UGUITools::set_clipboard(const std::string& text) {
    Tessel::DeviceInfo::set_clipboard(text);
}

void UGUITools::VibrateTheMobile() {
    Tessel::DeviceInfo::Vibrate();
}

// Returns before any pixel is read; the texture comes later through the callback. Keep the handle
// if the shot may have to be called off with StopScreenShot.
Tessel::RoutineHandle UGUITools::ScreenShot(Tessel::Rect rect, ScreenShotCallback callBack) {
    return Base::CoroutineHelper::Instance().StartCoroutine(ScreenShotRoutine(rect, std::move(callBack)));
}

void UGUITools::StopScreenShot(const Tessel::RoutineHandle& handle) {
    Base::CoroutineHelper::Instance().StopCoroutine(handle);
}

// Both parameters are taken by value because the coroutine goes on after its caller has returned;
// references could dangle by then.
Tessel::Routine UGUITools::ScreenShotRoutine(Tessel::Rect rect, ScreenShotCallback callBack) {
    Tessel::EndOfFrame end;
    // Pixels are read only after this wait, when the frame has been drawn; earlier the picture
    // could be incomplete.
    co_await end;
    // The casts cut off fractions: 99.9 becomes 99, and 0.5 becomes 0 and is refused below. A
    // refused shot is logged and the callback is not called.
    const auto width = static_cast<std::int32_t>(rect.width);
    const auto height = static_cast<std::int32_t>(rect.height);
    if (width <= 0 || height <= 0) {
        VLogger::Error("ScreenShot needs a rectangle of at least one pixel");
        co_return;
    }
    // With no render texture active, ReadPixels takes its pixels from the screen.
    Tessel::RenderTexture::set_active(nullptr);
    auto* texture = Tessel::Object::New<Tessel::Texture2D>(width, height, Tessel::TextureFormat::RGB24, false);
    texture->ReadPixels(rect, 0, 0);
    // Applied before the callback runs, so the callback receives a texture with the read pixels in
    // place.
    texture->Apply();
    if (callBack) callBack(texture);
}

std::int32_t UGUITools::PreloadCacheRes(const std::string& resPath) {
    return Base::ResManager::Instance().PreLoadRes(resPath);
}

namespace {

/// A type search as scripts see it: the full name of the class found, or the empty text.
template <const Tessel::ClassInfo* (*Search)(const std::string&)>
std::string TypeNameOf(const std::string& typeName) {
    // Scripts get a name rather than a ClassInfo pointer, and that name can be passed back to the
    // helpers that take a type as text.
    const Tessel::ClassInfo* found = Search(typeName);
    return found ? found->fullName() : std::string();
}

}  // namespace

// The names given here are what scripts call, so changing one breaks the scripts that use it. The
// casts pick one AddChild overload each, since the bare name would be ambiguous. The template
// GetChildComponent is not registered; FindInChildText, FindInChildImage and FindInChildButton
// offer it for fixed types.
void DescribeUGUITools(Tessel::TypeRegistry& types) {
    using T = UGUITools;
    using Add1 = Tessel::SceneObject* (*)(Tessel::SceneObject*);
    using Add2 = Tessel::SceneObject* (*)(Tessel::SceneObject*, bool);
    using Add3 = Tessel::SceneObject* (*)(Tessel::SceneObject*, Tessel::SceneObject*);
    types.Class<T>("Vesk.VeskEngine.UI.UGUITools")
        .Function<&T::GetRoot>("GetRoot")
        .Function<&T::GetChildTransform>("GetChildTransform")
        .Function<&T::GetChildByName>("GetChildByName")
        .Function<&T::GetComponent>("GetComponent")
        .Function<&T::FindChild>("FindChild")
        .Function<&T::FindInChild>("FindInChild")
        .Function<&T::FindInChildText>("FindInChildText")
        .Function<&T::FindInChildImage>("FindInChildImage")
        .Function<&T::FindInChildButton>("FindInChildButton")
        .Function<&T::FindComponentsInChild>("FindComponentsInChild")
        .Function<&T::IsChild>("IsChild")
        .Function<&T::GetActive>("GetActive")
        .Function<[](Tessel::Lua::VarArgs args) {
            // Takes a destroyed object without raising: that is what it is asked about.
            if (args.count == 0 || lua_isnil(args.L, args.first)) return true;
            // A shell whose object is gone answers true. A value with no shell at all is not a
            // destroyed object and answers false.
            const Tessel::ObjectShell* shell = Tessel::Lua::ShellOf(Tessel::Lua::HandleAt(args.L, args.first));
            return shell && !shell->object;
        }>("IsNil")
        .Function<&TypeNameOf<&T::GetTypeFromAssembly>>("GetTypeFromAssembly")
        .Function<&TypeNameOf<&T::GetTypeFromMainAssembly>>("GetTypeFromMainAssembly")
        .Function<&TypeNameOf<&T::GetTypeFromUIAssembly>>("GetTypeFromUIAssembly")
        .Function<&TypeNameOf<&T::GetTypeFromEngineAssembly>>("GetTypeFromEngineAssembly")
        .Function<&T::GetTypeName>("GetTypeName")
        .Function<&T::GetFuncName>("GetFuncName")
        .Function<&T::AddComponent>("AddComponent")
        .Function<&T::AddMissingComponent>("AddMissingComponent")
        .Function<static_cast<Add1>(&T::AddChild)>("AddChild")
        .Function<static_cast<Add2>(&T::AddChild)>("AddChild")
        .Function<static_cast<Add3>(&T::AddChild)>("AddChild")
        .Function<&T::SimpleClone>("SimpleClone")
        .Function<&T::Destroy>("Destroy")
        .Function<&T::SetLayer>("SetLayer")
        .Function<&T::SetLayerWithIgnore>("SetLayerWithIgnore")
        .Function<&T::SetChildLayer>("SetChildLayer")
        .Function<&T::RefreshLayerAndOrder>("RefreshLayerAndOrder")
        .Function<&T::PlayParticleSystems>("PlayParticleSystems")
        .Function<&T::SetRectTransSize>("SetRectTransSize")
        .Function<&T::UpdateVerticalLayeroutGroup>("UpdateVerticalLayeroutGroup")
        .Function<&T::GetWorldCorners>("GetWorldCorners")
        .Function<&T::ConvertLocalRectToCanvas>("ConvertLocalRectToCanvas")
        .Function<&T::MoveToMousePoint>("MoveToMousePoint")
        .Function<&T::ContainMousePoint>("ContainMousePoint")
        .Function<&T::IsContainUI>("IsContainUI")
        .Function<&T::GetSafeArea>("GetSafeArea")
        .StaticProperty<&T::clipboard, &T::set_clipboard>("clipboard")
        .Function<&T::VibrateTheMobile>("VibrateTheMobile")
        .Function<&T::ScreenShot>("ScreenShot")
        .Function<&T::StopScreenShot>("StopScreenShot")
        .Function<&T::PreloadCacheRes>("PreloadCacheRes");
}

}  // namespace Vesk::VeskEngine::UI
