#include "base/TransformUtil.h"

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Base {

using Tessel::Quaternion;
using Tessel::Vector3;

namespace {
Vector3 HalfTurn(Vector3 v) {
    return {-v.x, v.y, -v.z};
}
}  // namespace

Vector3 TransformUtil::rotateByDir(Vector3 source, Vector3 dir) {
    if (dir == Vector3::back()) return HalfTurn(source);
    if (dir == Vector3::forward()) return source;
    return Quaternion::FromToRotation(Vector3::forward(), dir) * source;
}

Vector3 TransformUtil::rotateByAngle(float angle, Vector3 source, Vector3 axis) {
    if (angle == 180) return HalfTurn(source);
    if (angle == 0) return source;
    return Quaternion::AngleAxis(angle, axis) * source;
}

void DescribeTransformUtil(Tessel::TypeRegistry& types) {
    types.Class<TransformUtil>("Vesk.VeskEngine.Base.TransformUtil")
        .Function<&TransformUtil::rotateByDir>("rotateByDir")
        .Function<&TransformUtil::rotateByAngle>("rotateByAngle");
}

}  // namespace Vesk::VeskEngine::Base
