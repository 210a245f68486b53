#pragma once

#include <vector>

#include "engine/assets/AssetKind.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

class Scene;
class SceneObject;
class Transform;
class Component;

/// Builds trees of scene objects from their JSON description: names, active states, layers, local
/// placement, components found in the registry by type name, and the components' stored fields read
/// through the registry. References in fields name objects of the trees built by this reader (by
/// path), or assets (through `assets`). Each tree is built inactive; Finish reads every field and then
/// gives every object its described active state. Raises DataError naming what is wrong. Main thread.
class TreeReader final : public FieldContext {
public:
    /// `pathsFromRoot`: object paths start below the one root (a template), else with a root's name
    /// (a scene).
    TreeReader(AssetContext* assets, bool pathsFromRoot) : _assets(assets), _pathsFromRoot(pathsFromRoot) {}

    /// Builds a tree under `parent`, or as a root of `scene` when there is no parent.
    SceneObject* Build(const Variant& node, Transform* parent, Scene* scene);
    void Finish();

    Object* Resolve(const Variant& reference, const ClassInfo& expected) override;
    Object* Remap(Object* original) override { return original; }

private:
    SceneObject* BuildNode(const Variant& node, Transform* parent, Scene* scene, int depth);
    SceneObject* FindByPath(const std::string& path) const;

    struct Fields {
        Component* component;
        const Variant* fields;
    };
    AssetContext* _assets;
    bool _pathsFromRoot;
    std::vector<SceneObject*> _roots;
    std::vector<Fields> _fields;
    std::vector<std::pair<SceneObject*, bool>> _activity;
};

}  // namespace Tessel
