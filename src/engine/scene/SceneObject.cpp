/*
 * Builds scene objects and keeps the component list, the tree of transforms and the activity that
 * follows from them in step. Components come in through Attach, which also lets a special
 * transform replace the plain one, and changes of activity run down the tree through
 * RefreshActivity. The transform must stay the first component, since replacement and destruction
 * rely on that place. Destroying an object unlinks it from its parent or scene before its children
 * and components go. Copying takes two passes: the tree is built inactive, then fields are copied
 * once each copied object has its counterpart.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <ranges>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

/// Makes an object with its transform, `active` as its own state, in `scene` as a root.
SceneObject* Make(std::string name, Scene* scene, bool active) {
    auto* object = Object::New<SceneObject>(std::move(name));
    // Set before the transform is added, so that components are attached to an object that is
    // already inactive. ParentActive counts a missing transform as an active parent, which makes
    // this early call possible.
    if (!active) {
        object->SetActive(false);
    }
    object->AddComponent<Transform>();
    object->SetSceneOfTree(scene);
    if (scene) scene->AddRoot(object);
    return object;
}

}  // namespace

namespace {
std::uint64_t& Made() {
    static std::uint64_t made = 0;
    return made;
}
}  // namespace

SceneObject::SceneObject(std::string name) {
    set_name(std::move(name));
    ++Made();
}

std::uint64_t SceneObject::madeCount() {
    return Made();
}

SceneObject* SceneObject::Create(std::string name) {
    return Make(std::move(name), SceneManager::Instance().activeScene(), true);
}

void SceneObject::set_layer(std::int32_t layer) {
    if (layer < 0 || layer > 31) throw IndexError("a layer is 0..31, not " + std::to_string(layer));
    _layer = layer;
}

// Changes the object's own state only. Under an inactive parent, switching it on leaves
// activeInHierarchy false and tells no component; the stored state counts once the parent becomes
// active.
void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActivity();
}

bool SceneObject::ParentActive() const {
    return !_transform || !_transform->parent() || _transform->parent()->sceneObject()->activeInHierarchy();
}

// Stops when the result is unchanged, because the children depend on nothing else up here. With an
// inactive parent and _activeSelf true the result is false, whatever the children's own states
// are.
void SceneObject::RefreshActivity() {
    if (destroying()) return;
    const bool active = _activeSelf && ParentActive();
    if (active == _activeInHierarchy) return;
    // Stored before the components are told, so that a nested call compares with the new state and
    // does not repeat the work.
    _activeInHierarchy = active;
    // A copy, so that a component added or removed during the walk cannot upset it; IsAlive passes
    // over those destroyed meanwhile.
    const auto components = _components;
    for (Component* c : components)
        if (Object::IsAlive(c)) c->Refresh();
    if (!_transform || !Object::IsAlive(this)) return;
    const auto children = _transform->children();
    for (Transform* child : children)
        if (Object::IsAlive(child)) child->sceneObject()->RefreshActivity();
}

// A first transform is simply taken. A special one arriving where a plain one stands replaces it
// without a second entry in the list. Any other second transform is destroyed here before the
// error is raised, since the caller gets no pointer back to clean up.
void SceneObject::Attach(Component* component, PhaseMask phases) {
    if (auto* t = dynamic_cast<Transform*>(component)) {
        if (_transform && typeid(*_transform) == typeid(Transform) && typeid(*t) != typeid(Transform)) {
            ReplaceTransform(t);
            component->Attach(this, phases);
            return;
        }
        if (_transform) {
            Object::DestroyImmediate(component);
            throw Error("an object has one transform");
        }
        _transform = t;
    }
    _components.push_back(component);
    component->Attach(this, phases);
}

// Moves the links in both directions: the children's parent pointers and the entry in the parent's
// list must name the new transform, or the tree would still lead to the one about to be destroyed.
void SceneObject::ReplaceTransform(Transform* special) {
    Transform* plain = _transform;
    special->_localPosition = plain->_localPosition;
    special->_localRotation = plain->_localRotation;
    special->_localScale = plain->_localScale;
    special->_parent = std::exchange(plain->_parent, nullptr);
    special->_children = std::exchange(plain->_children, {});
    for (Transform* child : special->_children) child->_parent = special;
    if (special->_parent)
        std::replace(special->_parent->_children.begin(), special->_parent->_children.end(), plain, special);
    // Both places are switched before the plain transform is destroyed, because CheckDestroyable
    // refuses a transform that is still the current one of a living object.
    _transform = special;
    _components.front() = special;
    Object::DestroyImmediate(plain);
}

void SceneObject::Detach(Component* component) {
    std::erase(_components, component);
}

Component* SceneObject::AddComponent(const std::string& typeName) {
    const ClassInfo* cls = TypeRegistry::Instance().FindByName(typeName);
    if (!cls) throw ArgumentError("there is no class named " + typeName);
    return AddComponent(*cls);
}

Component* SceneObject::AddComponent(const ClassInfo& cls) {
    const ClassInfo* componentClass = TypeRegistry::Instance().Find<Component>();
    if (!componentClass || !cls.IsA(*componentClass) || !cls.create)
        throw ArgumentError(cls.fullName() + " is not a component that can be added");
    // Only the plain class is refused here; classes derived from it go on to Attach, which decides
    // whether they may replace the present transform.
    if (cls.type() == std::type_index(typeid(Transform))) throw ArgumentError("an object has one transform");
    Object* made = cls.create();
    auto* component = dynamic_cast<Component*>(made);
    if (!component) {
        Object::DestroyImmediate(made);
        throw ArgumentError(cls.fullName() + " is not a component");
    }
    // The template overload derives the phases from the type at compile time. Here the type is
    // known only at run time, so the mask that DescribeComponent stored for it is looked up.
    Attach(component, Detail::RememberedPhases(cls.type()));
    return component;
}

Component* SceneObject::GetComponent(const std::string& typeName) const {
    const ClassInfo* cls = TypeRegistry::Instance().FindByName(typeName);
    return cls ? GetComponent(*cls) : nullptr;
}

Component* SceneObject::GetComponent(const ClassInfo& cls) const {
    for (Component* c : _components)
        if (!c->destroying() && c->GetClass().IsA(cls)) return c;
    return nullptr;
}

int SceneObject::SendMessage(const std::string& methodName, const Variant* argument) {
    int received = 0;
    const auto components = _components;
    for (Component* c : components) {
        if (!Object::IsAlive(c)) continue;
        try {
            if (c->ReceiveMessage(methodName, argument)) ++received;
        } catch (const std::exception& e) {
            ReportException(e);
            // A method that raised still counts as a receiver: with three components that have the
            // method and the second one raising, the result is 3.
            ++received;
        }
    }
    return received;
}

int SceneObject::SendMessage(const std::string& methodName, const std::string& argument) {
    Variant text(argument);
    return SendMessage(methodName, &text);
}

namespace {
SceneObject* FindActive(Transform* t, std::string_view name) {
    SceneObject* o = t->sceneObject();
    // An inactive object ends the search of its branch, as everything below it is inactive too.
    // Otherwise an object is tested before its children, in sibling order.
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (Transform* child : t->children())
        if (SceneObject* found = FindActive(child, name)) return found;
    return nullptr;
}
}  // namespace

SceneObject* SceneObject::Find(std::string_view path) {
    // One leading slash is dropped, so "/Canvas" is then treated as the plain name "Canvas" and
    // may match at any depth.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto& scenes = SceneManager::Instance();
    std::vector<Scene*> all = scenes.scenes();
    if (std::size_t slash = path.find('/'); slash != std::string_view::npos) {
        std::string_view rootName = path.substr(0, slash), rest = path.substr(slash + 1);
        for (Scene* scene : all)
            for (SceneObject* root : scene->rootObjects()) {
                if (root->name() != rootName || !root->activeInHierarchy()) continue;
                Transform* found = root->transform()->Find(rest);
                // Testing the end of the path is enough, since it can be active only if everything
                // above it is. On a miss the loop goes on to further roots of the same name.
                if (found && found->sceneObject()->activeInHierarchy()) return found->sceneObject();
            }
        return nullptr;
    }
    for (Scene* scene : all)
        for (SceneObject* root : scene->rootObjects())
            if (SceneObject* found = FindActive(root->transform(), path)) return found;
    return nullptr;
}

void SceneObject::DontDestroyOnLoad(SceneObject* object) {
    if (!Object::IsAlive(object)) return;
    SceneObject* root = object->transform()->root()->sceneObject();
    SceneManager::Instance().MoveToScene(root, SceneManager::Instance().persistentScene());
}

// Sets the scene pointers alone; adding to or removing from a scene's root list is left to the
// caller.
void SceneObject::SetSceneOfTree(Scene* scene) {
    _scene = scene;
    if (_transform)
        for (Transform* child : _transform->children()) child->sceneObject()->SetSceneOfTree(scene);
}

void SceneObject::OnDestroyObject() {
    // An object is listed either among its parent's children or among its scene's roots, so just
    // one of the two lists has to let it go.
    if (_transform && _transform->parent()) {
        auto& siblings = _transform->parent()->_children;
        std::erase(siblings, _transform);
    } else if (_scene) {
        _scene->RemoveRoot(this);
    }
    if (_transform) {
        // Each child erases itself from the list as it is destroyed, hence the copy.
        const auto children = _transform->children();
        for (Transform* child : children) Object::DestroyImmediate(child->sceneObject());
        _transform->_children.clear();
    }
    // Components go last first; the transform, first of all, goes last.
    const auto components = _components;
    for (const auto& component : std::views::reverse(components)) Object::DestroyImmediate(component);
    _components.clear();
}

// Copies ---------------------------------------------------------------------------------------------------

namespace {

class CopyContext final : public FieldContext {
public:
    std::unordered_map<const Object*, Object*> copies;
    Object* Resolve(const Variant&, const ClassInfo&) override { return nullptr; }
    // A reference to something inside the copied tree becomes its counterpart; one that leads
    // outside keeps pointing at the original target.
    Object* Remap(Object* original) override {
        if (!original) return nullptr;
        auto it = copies.find(original);
        return it == copies.end() ? original : it->second;
    }
};

/// The address of an object as a pointer to one of its described classes.
void* AddressAs(Object* object, const ClassInfo& cls, const ClassInfo& target) {
    // When the description matches the object's real type, the start of the whole object is taken,
    // which can differ from the address of its Object part under multiple inheritance. Upcast then
    // goes from there to the wanted base.
    const bool exact = cls.type() == std::type_index(typeid(*object));
    return cls.Upcast(exact ? dynamic_cast<void*>(object) : static_cast<void*>(object), target);
}

// Copies structure and placement, and records in `pairs` which components still need their fields.
// Children keep their own active state, while the caller chooses that of the top.
SceneObject* CopyTree(const SceneObject* original, Transform* parent, CopyContext& context,
                      std::vector<std::pair<Component*, Component*>>& pairs, bool active) {
    auto* copy = Object::New<SceneObject>(original->name());
    copy->SetActive(active);
    copy->AddComponent<Transform>();
    copy->set_layer(original->layer());
    context.copies.emplace(original, copy);
    const Transform* from = original->transform();
    if (typeid(*from) != typeid(Transform)) {
        // A special transform (a rectangle) is copied like the other components, fields and all.
        Component* special = copy->AddComponent(from->GetClass());
        pairs.emplace_back(const_cast<Transform*>(from), special);
    }
    // Read only now, because adding a special transform destroys the plain one made above.
    Transform* to = copy->transform();
    context.copies.emplace(from, to);
    // Comes before the other components are added: a child that is active by itself takes on the
    // inactive state of the top, so they are attached to an inactive object.
    if (parent) to->SetParent(parent, false);
    to->set_localPosition(from->localPosition());
    to->set_localRotation(from->localRotation());
    to->set_localScale(from->localScale());
    for (Component* c : original->components()) {
        if (c == from || c->destroying()) continue;
        const ClassInfo& cls = c->GetClass();
        // A description of another type than the real one would create a base class and lose the
        // rest, so copying is refused.
        if (cls.type() != std::type_index(typeid(*c)) || !cls.create)
            throw Error(std::string("a component of an undescribed class cannot be copied: ") + typeid(*c).name());
        Component* made = copy->AddComponent(cls);
        made->set_enabled(c->enabled());
        context.copies.emplace(c, made);
        pairs.emplace_back(c, made);
    }
    for (Transform* child : from->children())
        CopyTree(child->sceneObject(), to, context, pairs, child->sceneObject()->activeSelf());
    return copy;
}

}  // namespace

SceneObject* SceneObject::Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    if (!Object::IsAlive(original)) throw DestroyedObjectError("the object to copy has been destroyed");
    CopyContext context;
    std::vector<std::pair<Component*, Component*>> pairs;
    // The copy is built inactive, so that nothing wakes before its fields are in place.
    SceneObject* copy = CopyTree(original, nullptr, context, pairs, false);
    copy->set_name(original->name() + "(Clone)");  // scripts tell copies from placed objects by it
    Scene* scene = SceneManager::Instance().activeScene();
    copy->SetSceneOfTree(scene);
    scene->AddRoot(copy);
    // Runs after the whole tree exists, so that a field may refer to an object copied later than
    // its owner. The inner loop climbs the base classes and hands each member's copier an address
    // of the class that lists it.
    for (auto& [from, to] : pairs) {
        const ClassInfo& cls = from->GetClass();
        for (const ClassInfo* c = &cls; c; c = c->base())
            for (const MemberInfo& m : c->members())
                if (m.copy) m.copy(AddressAs(from, cls, *c), AddressAs(to, cls, *c), context);
    }
    // A copy without a parent lands where the original stands in the world; with a parent and
    // worldPositionStays false the local placement is kept. With unrotated, unscaled parents, an
    // original at local (1,0,0) under (10,0,0) gives a root at (11,0,0), but under a new parent at
    // (5,0,0) it ends at (6,0,0).
    if (!parent || worldPositionStays) {
        copy->transform()->set_position(original->transform()->position());
        copy->transform()->set_rotation(original->transform()->rotation());
    }
    if (parent) copy->transform()->SetParent(parent, worldPositionStays);
    // Last of all, so that components wake with fields, parent and placement set.
    copy->SetActive(original->activeSelf());
    return copy;
}

}  // namespace Tessel
