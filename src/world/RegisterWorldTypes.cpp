#include "world/RegisterWorldTypes.h"

#include "world/camera/GameCameraManager.h"
#include "world/duck/RegisterDuckTypes.h"
#include "world/extend/RegisterExtendTypes.h"
#include "world/input/DuckStick.h"
#include "world/input/EasyDuck.h"
#include "world/pathfinding/PathFinder.h"

namespace Vesk::VeskEngine::Game {

void RegisterWorldTypes(Tessel::TypeRegistry& types) {
    MMO::Game::PathFinder::DescribePathFinder(types);
    DescribeGameCameraManager(types);
    RegisterDuckTypes(types);
    DescribeEasyDuck(types);
    DescribeDuckStick(types);
    Vesk::Plugins::Extend::RegisterExtendTypes(types);
}

}  // namespace Vesk::VeskEngine::Game
