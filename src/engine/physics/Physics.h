#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/LuaStack.h"

namespace Tessel {

class Collider;
class TypeRegistry;

/// Where a ray met a collider. `distance` is along the ray from its origin, in metres.
struct RaycastHit {
    Vector3 point, normal;
    float distance = 0;
    Collider* collider = nullptr;
};

template <>
inline constexpr bool IsValueClass<RaycastHit> = true;

/// Ray casts against the colliders of active objects. A layer mask holds a bit for each object
/// layer (1 << layer); -1 takes every layer. An unlimited ray reaches as far as the farthest
/// collider. A ray that starts inside a collider hits it where it leaves. Main thread only.
struct Physics {
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr std::int32_t AllLayers = -1;

    /// The nearest hit, if any.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        std::int32_t layerMask = AllLayers);
    /// Whether anything is hit, for when the hit itself does not matter.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        std::int32_t layerMask = AllLayers);
    /// The nearest hit on each collider met, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                              std::int32_t layerMask = AllLayers);
};

void DescribeRaycastHit(TypeRegistry& types);
void DescribePhysics(TypeRegistry& types);

}  // namespace Tessel
