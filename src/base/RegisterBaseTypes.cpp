#include "base/RegisterBaseTypes.h"

#include "base/BoundsHelper.h"
#include "base/ColorConst.h"
#include "base/GameDefine.h"
#include "base/GameObjectExtensions.h"
#include "base/LayerType.h"
#include "base/ObjRefHelper.h"
#include "base/SerializerUtils.h"
#include "base/TransformUtil.h"
#include "base/UMainData.h"
#include "base/VLogger.h"

namespace Vesk::VeskEngine::Base {

void RegisterBaseTypes(Tessel::TypeRegistry& types) {
    DescribeVLogger(types);
    DescribeColorConst(types);
    Game::DescribeGameDefine(types);
    Game::DescribeLayerType(types);
    Game::DescribeSerializerUtils(types);
    DescribeObjRefHelper(types);
    DescribeTransformUtil(types);
    DescribeGameObjectExtensions(types);
    DescribeBoundsHelper(types);
    MMO::DescribeUMainData(types);
}

}  // namespace Vesk::VeskEngine::Base
