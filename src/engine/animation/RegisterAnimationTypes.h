#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes curves, clips, controllers, animators and legacy animations.
void RegisterAnimationTypes(TypeRegistry& types);

}  // namespace Tessel
