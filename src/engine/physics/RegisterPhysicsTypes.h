#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes the colliders, the hit and the ray casts.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace Tessel
