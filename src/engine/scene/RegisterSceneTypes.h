#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes the maths values, scene objects, components, transforms, scenes, the clock and the
/// console.
void RegisterSceneTypes(TypeRegistry& types);

}  // namespace Tessel
