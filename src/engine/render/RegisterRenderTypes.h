#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes textures, shaders, materials, meshes, cameras and renderers, adds the engine's own
/// shaders and hooks drawing into the frame.
void RegisterRenderTypes(TypeRegistry& types);

}  // namespace Tessel
