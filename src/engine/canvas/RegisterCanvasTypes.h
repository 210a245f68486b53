#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes rectangles, canvases, graphics, buttons and pointer events, and hooks canvas layout
/// and drawing into the frame.
void RegisterCanvasTypes(TypeRegistry& types);

}  // namespace Tessel
