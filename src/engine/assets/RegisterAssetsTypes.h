#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Describes bundles, their requests, text assets, templates, the bundle cache and the built-in
/// resources. The scene folder's types must be described first.
void RegisterAssetsTypes(TypeRegistry& types);

}  // namespace Tessel
