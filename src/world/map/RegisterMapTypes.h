#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// Maps, their scene slots, minimap camera data, light-map captures and the scene utilities.
void RegisterMapTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
