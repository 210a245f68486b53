#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Component.h"

namespace Tessel {

class Scene;
class Transform;

/// An object in a scene: a name, a layer, an active state, a transform (always its first
/// component) and other components. New objects go into the active scene as roots. Main thread only.
class SceneObject : public Object {
public:
    TESSEL_OBJECT_HEAP

    /// Makes an active object with a transform, as a root of the active scene.
    static SceneObject* Create(std::string name = "New Object");
    /// Use Create: an object needs its transform and its scene.
    explicit SceneObject(std::string name);
    /// Scene objects made since the start, destroyed or not: it sees what was made and destroyed
    /// between two looks at the live objects.
    static std::uint64_t madeCount();

    Transform* transform() const { return _transform; }
    Scene* scene() const { return _scene; }

    std::int32_t layer() const { return _layer; }
    /// 0..31; raises IndexError outside.
    void set_layer(std::int32_t layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    template <class T, class... A>
        requires std::is_base_of_v<Component, T>
    T* AddComponent(A&&... args) {
        constexpr PhaseMask phases = Detail::PhasesOf<T>();
        T* component = Object::New<T>(std::forward<A>(args)...);
        Attach(component, phases);
        return component;
    }
    /// Adds a component of a described class, found by its full or its short name; raises when
    /// there is no such component class.
    Component* AddComponent(const std::string& typeName);
    Component* AddComponent(const ClassInfo& cls);

    template <class T>
    T* GetComponent() const {
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c); t && !c->destroying()) return t;
        return nullptr;
    }
    /// The first component of the described class of that name (or derived), or null.
    Component* GetComponent(const std::string& typeName) const;
    Component* GetComponent(const ClassInfo& cls) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c); t && !c->destroying()) found.push_back(t);
        return found;
    }
    /// Depth first through this object and its children; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<Component*>& components() const { return _components; }

    /// Calls the method of that name on every component of this object that has one; returns how
    /// many did. A method raises on its own: the error goes to the console and the rest still run.
    int SendMessage(const std::string& methodName, const Variant* argument = nullptr);
    int SendMessage(const std::string& methodName, const std::string& argument);

    /// The first active object of that name in the loaded scenes; a path with "/" ("URoot/Canvas")
    /// starts at a root object of that name and goes down by child names.
    static SceneObject* Find(std::string_view path);

    /// Keeps the object (a root; else its root) when another scene is loaded in place.
    static void DontDestroyOnLoad(SceneObject* object);

    /// A copy of the object's tree with copies of every component and its stored fields; references
    /// inside the tree point into the copy. The copy's parent is `parent`, or it is a root. The copy
    /// is named after the original with "(Clone)" added; the objects below it keep their names.
    static SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr,
                                    bool worldPositionStays = false);

    // For the engine.
    void SetSceneOfTree(Scene* scene);
    void RefreshActivity();

protected:
    void OnDestroyObject() override;

private:
    friend class Transform;
    friend class Component;
    friend class Scene;

    void Attach(Component* component, PhaseMask phases);
    void Detach(Component* component);
    /// A transform of a special kind (a rectangle) takes the place of the plain one, keeping its
    /// placement, parent, children and place among the siblings; the plain one is destroyed.
    void ReplaceTransform(Transform* special);
    bool ParentActive() const;

    std::vector<Component*> _components;
    Transform* _transform = nullptr;
    Scene* _scene = nullptr;
    std::int32_t _layer = 0;
    bool _activeSelf = true, _activeInHierarchy = true;
};

/// Describes a component class, and remembers its phases for adding it by name.
template <class T>
ClassBuilder<T> DescribeComponent(TypeRegistry& types, std::string fullName) {
    Detail::RememberPhases(std::type_index(typeid(T)), Detail::PhasesOf<T>());
    return types.Class<T>(std::move(fullName));
}

}  // namespace Tessel
