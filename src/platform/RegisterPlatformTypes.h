#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins {

/// Describes the file and path helpers and the product-variant paths.
void RegisterPlatformTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins
