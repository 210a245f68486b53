#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins {

/// Describes the launcher's published classes.
void RegisterLauncherTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins
