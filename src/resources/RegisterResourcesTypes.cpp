/*
 * Hands the given type registry to Game::DescribeResCtrl and does nothing else.
 */
#include "resources/RegisterResourcesTypes.h"

#include "resources/ResCtrl.h"

namespace Vesk::VeskEngine::Base {

void RegisterResourcesTypes(Tessel::TypeRegistry& types) {
    Game::DescribeResCtrl(types);
}

}  // namespace Vesk::VeskEngine::Base
