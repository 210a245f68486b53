#pragma once

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins::UpdateSys {

/// Describes the launcher folder's published classes.
void RegisterLauncherTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::UpdateSys
