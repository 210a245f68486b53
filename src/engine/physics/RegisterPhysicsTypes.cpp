/*
 * Describes the colliders, then the hit, then the casts that return it, into one registry.
 */
#include "engine/physics/RegisterPhysicsTypes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Tessel {

void RegisterPhysicsTypes(TypeRegistry& types) {
    DescribeColliders(types);
    DescribeRaycastHit(types);
    DescribePhysics(types);
}

}  // namespace Tessel
