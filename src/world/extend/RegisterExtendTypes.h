#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins::Extend {

/// Describes the small visual components that artists put on objects.
void RegisterExtendTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Extend
