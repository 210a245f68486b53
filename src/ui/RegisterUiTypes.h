#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::VeskEngine::UI {

/// Describes the interface toolkit's buttons, listeners and sorting helpers.
void RegisterUiTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
