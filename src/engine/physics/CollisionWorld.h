#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"

namespace Tessel::Detail {

/// Casts a ray through the collision world after bringing every collider up to date with its
/// transform. Keeps the nearest hit of each collider; with `all` false only the nearest of all.
void CastRay(Vector3 origin, Vector3 direction, float maxDistance, std::int32_t layerMask, bool all,
             std::vector<RaycastHit>& hits);

}  // namespace Tessel::Detail
