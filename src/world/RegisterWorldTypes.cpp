#include "world/RegisterWorldTypes.h"

#include "world/camera/GameCameraManager.h"
#include "world/pathfinding/PathFinder.h"

namespace Vesk::VeskEngine::Game {

void RegisterWorldTypes(Tessel::TypeRegistry& types) {
    MMO::Game::PathFinder::DescribePathFinder(types);
    DescribeGameCameraManager(types);
}

}  // namespace Vesk::VeskEngine::Game
