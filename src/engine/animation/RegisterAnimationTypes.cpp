/*
 * Passes one registry through the describe functions of the animation types, then registers the
 * animation asset kinds, which takes no registry; call it at start, since kinds must be registered
 * before any load.
 */
#include "engine/animation/RegisterAnimationTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/SpringBone.h"

namespace Tessel {

void RegisterAnimationTypes(TypeRegistry& types) {
    DescribeAnimationCurve(types);
    DescribeAnimationClip(types);
    DescribeAnimatorController(types);
    DescribeAnimator(types);
    DescribeAnimation(types);
    DescribeSpringBone(types);
    RegisterAnimationAssetKinds();
}

}  // namespace Tessel
