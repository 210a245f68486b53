#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::VeskEngine::Base {

/// Describes the resource controls for scripts; the resource manager itself serves native callers only.
void RegisterResourcesTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
