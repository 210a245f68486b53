#pragma once

#include "engine/foundation/Maths.h"

namespace Tessel {
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Base {

/// Boxes against what is drawn. Main thread only.
struct BoundsHelper {
    /// Whether the world box of the object's mesh renderer meets `box`, faces that touch counting;
    /// false for an object without one.
    static bool MeshObjInBox(const Tessel::Bounds& box, const Tessel::SceneObject* obj);
};

void DescribeBoundsHelper(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
