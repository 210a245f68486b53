#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes navigation data, the navigation system's queries and handles, and obstacles.
void RegisterNavigationTypes(TypeRegistry& types);

}  // namespace Tessel
