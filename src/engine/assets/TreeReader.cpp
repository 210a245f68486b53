/*
 * Turns a JSON description into scene objects in two phases. Build creates the objects, their
 * placement and their components, but only notes the stored fields and active states; Finish then
 * reads the fields and applies the states. The split lets a reference name an object described
 * later than the one that holds it. Call Build for each root first and Finish once after the last.
 */
#include "engine/assets/TreeReader.h"

#include <algorithm>
#include <array>
#include <ranges>

#include "engine/foundation/Numeric.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

constexpr std::array<std::string_view, 8> NodeKeys{"name",     "active", "layer",      "position",
                                                   "rotation", "scale",  "components", "children"};
constexpr std::array<std::string_view, 3> ComponentKeys{"type", "enabled", "fields"};

// Raises on the first member outside the list, so a misspelt key such as "positon" is reported
// rather than ignored.
template <std::size_t N>
void CheckKeys(const Variant& v, const std::array<std::string_view, N>& allowed, const char* what) {
    if (v.type() != Variant::Type::Object) throw DataError(std::string(what) + " is not a JSON object");
    for (const auto& [key, value] : v.AsObject())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            throw DataError(std::string(what) + " has an unknown member \"" + key + "\"");
}

const ClassInfo& ComponentClass() {
    const ClassInfo* cls = TypeRegistry::Instance().Find<Component>();
    if (!cls) throw DataError("no component class is described");
    return *cls;
}

}  // namespace

// Only the top object of each tree is kept in _roots, which is where FindByPath starts its search.
SceneObject* TreeReader::Build(const Variant& node, Transform* parent, Scene* scene) {
    SceneObject* root = BuildNode(node, parent, scene, 0);
    _roots.push_back(root);
    return root;
}

SceneObject* TreeReader::BuildNode(const Variant& node, Transform* parent, Scene* scene, int depth) {
    // The root has depth 0, so a tree may have 65 levels, depths 0 to 64.
    if (depth > 64) throw DataError("the tree of objects is too deep");
    CheckKeys(node, NodeKeys, "an object");
    const Variant* name = node.Find("name");
    auto* object = Object::New<SceneObject>(name ? name->AsString() : "New Object");
    // Made inactive, so that no component wakes before the whole tree and its fields are in place.
    object->SetActive(false);
    object->AddComponent<Transform>();
    // Used only until the components are added, since one of them may replace the transform; the
    // children below ask the object for it again.
    Transform* t = object->transform();
    // Children are passed both a parent and the scene. The parent is tested first, so only a root
    // is added to the scene's own list.
    if (parent) {
        t->SetParent(parent, false);
    } else if (scene) {
        object->SetSceneOfTree(scene);
        scene->AddRoot(object);
    }
    const Variant* active = node.Find("active");
    // Noted here and applied in Finish; an object without "active" counts as active. Parents are
    // noted before their children: for A with child B with child C the list is A, B, C, and Finish
    // walks it as C, B, A.
    _activity.emplace_back(object, active ? active->AsBool() : true);
    if (const Variant* layer = node.Find("layer")) {
        // A refused layer is raised again as DataError, so that the message names the object.
        try {
            object->set_layer(ClampCast<std::int32_t>(layer->AsInt()));
        } catch (const IndexError& e) {
            throw DataError(object->name() + ": " + e.what());
        }
    }
    if (const Variant* p = node.Find("position")) {
        Vector3 v;
        FieldCodec<Vector3>::Read(*p, v, *this);
        t->set_localPosition(v);
    }
    if (const Variant* r = node.Find("rotation")) {
        Vector3 euler;
        FieldCodec<Vector3>::Read(*r, euler, *this);
        t->set_localEulerAngles(euler);
    }
    if (const Variant* s = node.Find("scale")) {
        Vector3 v;
        FieldCodec<Vector3>::Read(*s, v, *this);
        t->set_localScale(v);
    }
    if (const Variant* components = node.Find("components")) {
        for (const Variant& c : components->AsArray()) {
            CheckKeys(c, ComponentKeys, "a component");
            const Variant* type = c.Find("type");
            if (!type) throw DataError("a component of " + object->name() + " has no type");
            const ClassInfo* cls = TypeRegistry::Instance().FindByName(type->AsString());
            if (!cls || !cls->IsA(ComponentClass()))
                throw DataError(object->name() + " names an unknown component class " + type->AsString());
            Component* component = nullptr;
            try {
                component = object->AddComponent(*cls);
            } catch (const std::exception& e) {
                throw DataError(object->name() + ": " + e.what());
            }
            if (const Variant* enabled = c.Find("enabled")) component->set_enabled(enabled->AsBool());
            if (const Variant* fields = c.Find("fields")) {
                if (fields->type() != Variant::Type::Object)
                    throw DataError("the fields of " + cls->fullName() + " are not a JSON object");
                // Keeps a pointer into the description, not a copy, so the caller must keep the
                // description alive and unchanged until Finish returns.
                _fields.push_back({component, fields});
            }
        }
    }
    // A component such as an interface rectangle may have replaced the plain transform.
    if (const Variant* children = node.Find("children"))
        for (const Variant& child : children->AsArray()) BuildNode(child, object->transform(), scene, depth + 1);
    return object;
}

void TreeReader::Finish() {
    for (const Fields& f : _fields) {
        Component* c = f.component;
        const ClassInfo& cls = c->GetClass();
        for (const auto& [key, value] : f.fields->AsObject()) {
            const MemberInfo* member = nullptr;
            // Several members can share a name; the first one with a read function is the stored
            // field, and the others are passed over.
            for (const MemberInfo* m : cls.FindAll(key))
                if (m->read) {
                    member = m;
                    break;
                }
            if (!member)
                throw DataError(cls.fullName() + " on " + c->sceneObject()->name() + " has no stored field " + key);
            // The field may belong to a base class, whose part need not start at the same address
            // as the whole object. The cast to void gives the start of the complete object, and
            // Upcast moves from there to the owner's part.
            void* self = cls.Upcast(dynamic_cast<void*>(c), *member->owner);
            try {
                // The reader passes itself as the context, through which a field that holds a
                // reference can reach Resolve.
                member->read(self, value, *this);
            } catch (const DataError&) {
                throw;
            } catch (const std::exception& e) {
                throw DataError(cls.fullName() + "." + key + " on " + c->sceneObject()->name() + ": " + e.what());
            }
        }
    }
    // Inner objects first, so that each tree wakes once, when its root becomes active.
    for (const auto& [object, active] : std::views::reverse(_activity)) object->SetActive(active);
}

// Returns null when nothing matches. In a template the path starts below the root, and an empty
// path means the root itself. In a scene the first segment picks the root: "Town/Gate/Door" looks
// for a root "Town" and then for "Gate/Door" under it.
SceneObject* TreeReader::FindByPath(const std::string& path) const {
    if (_pathsFromRoot) {
        if (_roots.empty()) return nullptr;
        if (path.empty()) return _roots.front();
        Transform* found = _roots.front()->transform()->Find(path);
        return found ? found->sceneObject() : nullptr;
    }
    std::string_view rootName = path, rest;
    if (auto slash = path.find('/'); slash != std::string::npos) {
        rootName = std::string_view(path).substr(0, slash);
        rest = std::string_view(path).substr(slash + 1);
    }
    // Roots may share a name, so when the rest of the path is not found under one, the search goes
    // on to the next.
    for (SceneObject* root : _roots) {
        if (root->name() != rootName) continue;
        if (rest.empty()) return root;
        if (Transform* found = root->transform()->Find(rest)) return found->sceneObject();
    }
    return nullptr;
}

// A null reference is valid and gives null, while one that names something that cannot be found
// raises. "asset" is looked at first, so it wins over an "object" in the same reference.
Object* TreeReader::Resolve(const Variant& reference, const ClassInfo& expected) {
    if (reference.IsNull()) return nullptr;
    if (reference.type() != Variant::Type::Object) throw DataError(reference.Describe() + " is not a reference");
    if (reference.Find("asset")) {
        if (!_assets) throw DataError("an asset is named where no bundle is at hand");
        return _assets->ResolveAsset(reference, expected);
    }
    const Variant* path = reference.Find("object");
    if (!path || path->type() != Variant::Type::String)
        throw DataError(reference.Describe() + " names neither an object nor an asset");
    SceneObject* object = FindByPath(path->AsString());
    if (!object) throw DataError("the reference names the object \"" + path->AsString() + "\", which is not there");
    // Without "component", the expected class decides what is returned: for a component class the
    // object's component of that class, otherwise the object itself.
    const ClassInfo* want = &expected;
    if (const Variant* component = reference.Find("component")) {
        want = TypeRegistry::Instance().FindByName(component->AsString());
        if (!want) throw DataError("the reference names an unknown class " + component->AsString());
    }
    if (!want->IsA(ComponentClass())) return object;
    Component* found = object->GetComponent(*want);
    if (!found) throw DataError(object->name() + " has no component " + want->fullName());
    return found;
}

}  // namespace Tessel
