#pragma once

#include "engine/foundation/Maths.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// Turning vectors. The half turn and no turn are exact, whatever rounding the general case has.
struct TransformUtil {
    /// `source` turned by the shortest rotation that takes the forward direction (0, 0, 1) onto `dir`.
    static Tessel::Vector3 rotateByDir(Tessel::Vector3 source, Tessel::Vector3 dir);
    /// `source` turned by `angle` degrees about `axis`; exactly 180 is a half turn about the vertical
    /// whatever the axis.
    static Tessel::Vector3 rotateByAngle(float angle, Tessel::Vector3 source, Tessel::Vector3 axis);
};

void DescribeTransformUtil(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
