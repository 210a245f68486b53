#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace Tessel {
class ClassInfo;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Base {

/// Whole-tree operations on scene objects. Both visit a tree in post-order: each child's subtree,
/// in child order, before the object itself. Main thread only.
struct GameObjectExtensions {
    /// Sets the layer (0..31) of every object of the tree whose layer differs.
    static void SetLayerRecursively(Tessel::SceneObject* go, std::int32_t layer);

    /// Appends every object of the tree that carries a component of class T (or one derived from
    /// it); the list is not emptied first.
    template <class T>
    static void CollectGameObjectsHasComponent(Tessel::SceneObject* root,
                                               std::vector<Tessel::SceneObject*>& resultList) {
        Visit(root, [&resultList](Tessel::SceneObject* o) {
            if (o->GetComponent<T>()) resultList.push_back(o);
        });
    }
    static void CollectGameObjectsHasComponent(Tessel::SceneObject* root, const Tessel::ClassInfo& type,
                                               std::vector<Tessel::SceneObject*>& resultList);

    static void Visit(Tessel::SceneObject* root, const std::function<void(Tessel::SceneObject*)>& each);
};

void DescribeGameObjectExtensions(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
