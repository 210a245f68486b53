#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes clips, sources and the listener.
void RegisterAudioTypes(TypeRegistry& types);

}  // namespace Tessel
