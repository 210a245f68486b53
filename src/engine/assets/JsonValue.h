#pragma once

#include <string_view>

#include "engine/reflect/Variant.h"

namespace Tessel {

/// Reads JSON text into a Variant; object members keep their order. Raises DataError with the
/// parser's reason, and for nesting deeper than `maxDepth`, so that hostile text cannot exhaust
/// the stack. Any thread.
Variant ParseJson(std::string_view text, int maxDepth = 64);

}  // namespace Tessel
