#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::VeskEngine::Base {

/// Describes the update folder's published classes.
void RegisterUpdateTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
