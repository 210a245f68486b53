/*
 * Runs seven describe functions on one type registry, so a caller registers the whole group with a
 * single call.
 */
#include "world/extend/RegisterExtendTypes.h"

#include "world/extend/AnimationEventCallBack.h"
#include "world/extend/EffectDelay.h"
#include "world/extend/EmptyRaycast.h"
#include "world/extend/LineRendererWave.h"
#include "world/extend/SimpleAnimate.h"
#include "world/extend/SimpleTwinkle.h"
#include "world/extend/WaveDelayPoint.h"

namespace Vesk::Plugins::Extend {

void RegisterExtendTypes(Tessel::TypeRegistry& types) {
    DescribeLineRendererWave(types);
    DescribeSimpleAnimate(types);
    DescribeSimpleTwinkle(types);
    DescribeEffectDelay(types);
    DescribeWaveDelayPoint(types);
    DescribeAnimationEventCallBack(types);
    // This component sits in the sibling namespace Vesk::Plugins::UI, found here through the
    // shared parent namespace.
    UI::DescribeEmptyRaycast(types);
}

}  // namespace Vesk::Plugins::Extend
