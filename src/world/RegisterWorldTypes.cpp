/*
 * Gathers the script type descriptions of the world code behind one call, handing the same
 * registry in turn to the Describe function of a single class or to the Register function that
 * covers a whole group.
 */
#include "world/RegisterWorldTypes.h"

#include "world/audio/AudioItem.h"
#include "world/camera/GameCameraManager.h"
#include "world/device/DeviceInfo.h"
#include "world/device/NativeProxy.h"
#include "world/duck/RegisterDuckTypes.h"
#include "world/effect/GLW6_DistortionAndBloom.h"
#include "world/effect/PostFXUtils.h"
#include "world/extend/RegisterExtendTypes.h"
#include "world/input/DuckStick.h"
#include "world/input/EasyDuck.h"
#include "world/load/LoadGoItem.h"
#include "world/load/LoadUWRDataItem.h"
#include "world/map/RegisterMapTypes.h"
#include "world/pathfinding/PathFinder.h"
#include "world/shader/ShaderManager.h"

namespace Vesk::VeskEngine::Game {

void RegisterWorldTypes(Tessel::TypeRegistry& types) {
    MMO::Game::PathFinder::DescribePathFinder(types);
    DescribeGameCameraManager(types);
    RegisterDuckTypes(types);
    DescribeEasyDuck(types);
    DescribeDuckStick(types);
    Vesk::Plugins::Extend::RegisterExtendTypes(types);
    // Stands before DescribeAudioItem, whose class names LoadGoItem as its base, so the base is
    // described first. Keep that order when adding or moving lines.
    DescribeLoadGoItem(types);
    DescribeLoadUWRDataItem(types);
    RegisterMapTypes(types);
    DescribeShaderManager(types);
    DescribeAudioItem(types);
    DescribePostFXUtils(types);
    DescribeGLW6_DistortionAndBloom(types);
    DescribeDeviceInfo(types);
    DescribeNativeProxy(types);
}

}  // namespace Vesk::VeskEngine::Game
