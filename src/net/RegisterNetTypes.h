#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// Describes the networking layer's published classes.
void RegisterNetTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
