#pragma once

#include <string>

#include "engine/assets/AssetKind.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

class Transform;

/// A tree of scene objects kept as an asset, to be copied into scenes. The tree belongs to no scene
/// and never runs: its components are not woken, updated or started, whatever its active states say.
/// Its components and their stored fields are read like any other object's (`root()->GetComponent`).
/// Destroying the template destroys the tree; copies live on. Main thread only.
class Template : public Object {
public:
    /// Use FromDescription: a template needs its tree.
    explicit Template(SceneObject* holder);

    /// Builds a template from its JSON description (docs/content.md); `assets` resolves references
    /// to assets, and may be null when there are none. Raises DataError naming what is wrong.
    static Template* FromDescription(const Variant& description, AssetContext* assets, const std::string& name);

    /// The root of the tree.
    SceneObject* root() const;
    /// A copy of the tree in the active scene, with `parent` as its parent when given.
    SceneObject* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;

    /// A template seen as what a reference expects: its root where a scene object is expected, the
    /// root's component where a component is; otherwise the asset itself.
    static Object* Adapt(Object* asset, const ClassInfo& expected);

protected:
    void OnDestroyObject() override;

private:
    Ref<SceneObject> _holder;  // inactive and in no scene, so that the tree under it never runs
};

void DescribeTemplate(TypeRegistry& types);

}  // namespace Tessel
