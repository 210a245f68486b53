#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk {

/// Describes every class of every folder, once, before the first script machine opens. The one
/// place that knows the whole list.
void RegisterAllTypes(Tessel::TypeRegistry& types = Tessel::TypeRegistry::Instance());

}  // namespace Vesk
