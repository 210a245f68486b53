#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins::Utils {

/// Describes the platform layer's classes.
void RegisterPlatformTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Utils
