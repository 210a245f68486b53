#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// Describes the classes of the world folder.
void RegisterWorldTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
