#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes input, the screen and the device's facts.
void RegisterDeviceTypes(TypeRegistry& types);

}  // namespace Tessel
