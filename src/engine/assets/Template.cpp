/*
 * Builds a template by hanging the described tree under an inactive holder object, and later
 * copies that tree or hands out its root. The holder is the only link to the tree: the root is
 * looked up as the holder's first child, and destroying the template destroys the holder.
 */
#include "engine/assets/Template.h"

#include "engine/assets/TreeReader.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Transform.h"

namespace Tessel {

Template::Template(SceneObject* holder) : _holder(holder) {}

Template* Template::FromDescription(const Variant& description, AssetContext* assets, const std::string& name) {
    auto* holder = Object::New<SceneObject>("Template");
    holder->SetActive(false);
    holder->AddComponent<Transform>();
    try {
        TreeReader reader(assets, true);
        SceneObject* root = reader.Build(description, holder->transform(), nullptr);
        // An unnamed root takes the last segment of the asset's name, so "ui/Panel" gives "Panel".
        // The template then copies its own name from the root.
        if (!description.Find("name")) {
            auto slash = name.rfind('/');
            root->set_name(slash == std::string::npos ? name : name.substr(slash + 1));
        }
        reader.Finish();
        auto* made = Object::New<Template>(holder);
        made->set_name(root->name());
        return made;
    } catch (const std::exception&) {
        // The partly built tree already hangs under the holder, so destroying the holder removes
        // both.
        Object::DestroyImmediate(holder);
        throw;
    }
}

// Null when the holder is gone or has no child left; callers have to check.
SceneObject* Template::root() const {
    if (!_holder || _holder->transform()->childCount() == 0) return nullptr;
    return _holder->transform()->GetChild(0)->sceneObject();
}

SceneObject* Template::Instantiate(Transform* parent, bool worldPositionStays) const {
    SceneObject* original = root();
    if (!original) throw DestroyedObjectError("the template has no tree");
    return SceneObject::Instantiate(original, parent, worldPositionStays);
}

Object* Template::Adapt(Object* asset, const ClassInfo& expected) {
    auto* tree = dynamic_cast<Template*>(asset);
    if (!tree || !tree->root()) return asset;
    auto& types = TypeRegistry::Instance();
    const ClassInfo* sceneObject = types.Find<SceneObject>();
    const ClassInfo* component = types.Find<Component>();
    if (sceneObject && expected.IsA(*sceneObject)) return tree->root();
    // Gives null when the root has no such component, not the template itself.
    if (component && expected.IsA(*component)) return tree->root()->GetComponent(expected);
    return asset;
}

void Template::OnDestroyObject() {
    // The holder may already have been destroyed on its own, hence the check.
    if (SceneObject* holder = _holder.Get()) Object::DestroyImmediate(holder);
}

void DescribeTemplate(TypeRegistry& types) {
    types.Class<Template>("Tessel.Template")
        .Base<Object>()
        .Property<&Template::root>("root")
        .Method<[](Template& t) { return t.Instantiate(); }>("Instantiate")
        .Method<[](Template& t, Transform* parent) { return t.Instantiate(parent); }>("Instantiate")
        .Method<[](Template& t, Transform* parent, bool stays) { return t.Instantiate(parent, stays); }>("Instantiate");
}

}  // namespace Tessel
