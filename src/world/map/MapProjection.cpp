/*
 * Converts between minimap pixels and world points with the stored camera matrices, and turns a
 * rotation matrix into a quaternion or Euler angles. The two pixel methods work in opposite
 * directions, and only the one from pixel to ground needs the physics scene.
 */
#include <algorithm>
#include <cmath>

#include "base/LayerType.h"
#include "engine/physics/Physics.h"
#include "world/map/MapUtil.h"

namespace Vesk::VeskEngine::Game {

using Tessel::Matrix4x4;
using Tessel::Vector2;
using Tessel::Vector3;

Vector2 MapUtil::OnScreenPos(const Matrix4x4& worldToCamera, const Matrix4x4& projection, Vector3 scenePos,
                             std::int32_t screenW, std::int32_t screenH) {
    const Vector3 v = (projection * worldToCamera).MultiplyPoint(scenePos);
    // Maps the range -1 to 1 onto the screen: with a width of 200, -1 gives 0, 0 gives 100 and 1
    // gives 200.
    return {(v.x * 0.5f + 0.5f) * static_cast<float>(screenW), (v.y * 0.5f + 0.5f) * static_cast<float>(screenH)};
}

bool MapUtil::RayFromMatrix4x4(const Matrix4x4& cameraToWorld, float fov, float x, float y, std::int32_t screenW,
                               std::int32_t screenH, Vector3& groundPos) {
    groundPos = Vector3();
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    // The factor turns degrees into radians, and half the angle gives half the view height at
    // distance 1.
    const float t = std::tan(fov * 0.017453292f * 0.5f);
    const float aspect = w / h;
    // A point on the plane one unit in front of the camera, which looks along -z. The 0.5 in x
    // aims at the pixel's centre: with a width of 200, x = 0 gives -0.995 before scaling.
    const Vector3 d(((x + 0.5f) * 2 / w - 1) * t * aspect, (1 - (h - y + 0.5f) / h * 2) * t, -1);
    const Vector3 origin = cameraToWorld.MultiplyPoint(Vector3());
    const Vector3 direction = (cameraToWorld.MultiplyPoint(d) - origin).normalized();
    // A size of 0 or a broken matrix gives no ray, and no ray hits anything.
    auto finite = [](Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!finite(origin) || !finite(direction) || direction.sqrMagnitude() == 0) return false;
    Tessel::RaycastHit hit;
    // Only the walkable layer can be hit. The shift is done unsigned so that layer 31 is valid
    // too.
    const std::int32_t walkable =
        static_cast<std::int32_t>(1u << (static_cast<std::uint32_t>(LayerType::Layer_Walkable_L) & 31u));
    if (!Tessel::Physics::Raycast(origin, direction, hit, Tessel::Physics::Infinity, walkable)) return false;
    groundPos = hit.point;
    return true;
}

// Expects a rotation without scale. The diagonal gives the size of each part, with max keeping a
// rounding error from reaching sqrt as a negative number, and the off-diagonal differences give
// the signs. For a quarter turn about z, with m22 = 1, m10 = 1 and m01 = -1, both w and z come out
// near 0.707.
Tessel::Quaternion MapUtil::QuaternionFromMatrix(const Matrix4x4& m) {
    auto s = [](float v) { return std::sqrt(std::max(0.0f, v)); };
    auto sign = [](float v) { return v >= 0 ? 1.0f : -1.0f; };
    const float m00 = m.Get(0, 0), m11 = m.Get(1, 1), m22 = m.Get(2, 2);
    Tessel::Quaternion q;
    q.w = s(1 + m00 + m11 + m22) / 2;
    q.x = s(1 + m00 - m11 - m22) / 2;
    q.y = s(1 - m00 + m11 - m22) / 2;
    q.z = s(1 - m00 - m11 + m22) / 2;
    q.x *= sign(q.x * (m.Get(2, 1) - m.Get(1, 2)));
    q.y *= sign(q.y * (m.Get(0, 2) - m.Get(2, 0)));
    q.z *= sign(q.z * (m.Get(1, 0) - m.Get(0, 1)));
    return q;
}

Vector3 MapUtil::EulerAnglesFromMatrix(const Matrix4x4& m) {
    return QuaternionFromMatrix(m).eulerAngles();
}

}  // namespace Vesk::VeskEngine::Game
