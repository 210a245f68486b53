#include "world/RegisterWorldTypes.h"

#include "world/extend/RegisterExtendTypes.h"
#include "world/pathfinding/PathFinder.h"

namespace Vesk::VeskEngine::Game {

void RegisterWorldTypes(Tessel::TypeRegistry& types) {
    MMO::Game::PathFinder::DescribePathFinder(types);
    Vesk::Plugins::Extend::RegisterExtendTypes(types);
}

}  // namespace Vesk::VeskEngine::Game
