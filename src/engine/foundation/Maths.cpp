/*
 * Turns the vector, rotation, colour and rectangle types into text by passing their components to
 * Format, each type with its own fixed count of decimals. A component that rounds to zero prints
 * without a minus sign.
 */
#include "engine/foundation/Maths.h"

#include "engine/foundation/Format.h"

namespace Tessel {

std::string ToString(Vector2 v) {
    return Format("({0:F2}, {1:F2})", {v.x, v.y});
}

std::string ToString(Vector3 v) {
    return Format("({0:F2}, {1:F2}, {2:F2})", {v.x, v.y, v.z});
}

std::string ToString(Vector4 v) {
    return Format("({0:F2}, {1:F2}, {2:F2}, {3:F2})", {v.x, v.y, v.z, v.w});
}

std::string ToString(Quaternion q) {
    return Format("({0:F5}, {1:F5}, {2:F5}, {3:F5})", {q.x, q.y, q.z, q.w});
}

std::string ToString(Color c) {
    return Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {c.r, c.g, c.b, c.a});
}

std::string ToString(const Rect& r) {
    return Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", {r.x, r.y, r.width, r.height});
}

}  // namespace Tessel
