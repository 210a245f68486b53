#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::VeskEngine::Base {

/// Describes the logging facade, the build flags, the layers and the colour codes.
void RegisterBaseTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
