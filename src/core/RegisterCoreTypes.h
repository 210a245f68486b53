#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace MMO {

/// Describes the application base, the main component, the keep-alive root and the Lua helper.
void RegisterCoreTypes(Tessel::TypeRegistry& types);

}  // namespace MMO
