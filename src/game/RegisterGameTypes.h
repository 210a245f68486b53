#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace MMO {

/// Describes the characters: views and their load orders, state components, skill geometry, name plates
/// and floating numbers.
void RegisterGameTypes(Tessel::TypeRegistry& types);

}  // namespace MMO
