#pragma once

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// The pooled loader's published classes: its tunables, client interfaces, handles and the loader.
void RegisterDuckTypes(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
