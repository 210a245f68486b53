#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins {

/// Describes the file and path helpers, the product-variant paths and the screen fitting.
void RegisterPlatformTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins
