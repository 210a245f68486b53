#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::VeskEngine::Utils {

/// Describes the Lua host's classes.
void RegisterLuahostTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
