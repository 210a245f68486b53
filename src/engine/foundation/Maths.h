/*
 * Supplies the engine's value types for geometry and colour, which hold plain floats and hand most
 * quaternion and matrix work to glm. Values cross over through glm() and come back through
 * explicit constructors. Degrees become radians just before a trigonometric or glm call and are
 * turned back right after it. Quaternion and matrix products apply the right operand first; Euler
 * and eulerAngles both depend on one such order, so they must change together. normalized() on a
 * vector answers exact zero for one too short to have a direction, and the rotation builders test
 * for that zero.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/foundation/Error.h"

namespace Tessel {

/// Space is left-handed with y up and z forward. Angles are in degrees. Vectors compare equal when
/// they are within 1e-5 of each other; interpolation factors are clamped to 0..1.
namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Shared by vector equality and normalized(): a length at or below this counts as no direction, so
// raising it also turns more short vectors into zero.
inline constexpr float Epsilon = 1e-5f;
inline float Clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
// Needs lo <= hi, the precondition of std::clamp.
inline float Clamp(float v, float lo, float hi) {
    return std::clamp(v, lo, hi);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Extrapolates outside 0..1: from 0 to 10 with t = 1.5 this gives 15, where Lerp stops at 10.
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Also works when a is above b: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. Equal ends
// give 0 instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// Returns the target itself once it is within reach, so repeated steps end exactly on it and do
// not swing around it.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}
/// `t` wrapped into 0..length (length itself excluded); `length` above 0.
template <class F>
F Repeat(F t, F length) {
    // floor, unlike truncation, carries negative input upwards: -30 with length 360 gives -30 +
    // 360 = 330.
    F r = t - std::floor(t / length) * length;
    // Rounding can land on the excluded end: -1e-9f with length 360 adds up to exactly 360, which
    // must become 0.
    return r < 0 ? 0 : r >= length ? 0 : r;
}
/// The angle in 0..360.
inline float Repeat360(float degrees) {
    return Repeat(degrees, 360.0f);
}
/// The shortest difference from a to b in -180..180.
inline float DeltaAngle(float a, float b) {
    // From 350 to 10 the raw -340 wraps to 20; from 10 to 350 it is 340, which becomes -20. An
    // exact half turn comes out as +180.
    float d = Repeat360(b - a);
    return d > 180.0f ? d - 360.0f : d;
}
// The tolerance grows with the larger operand, about 0.001 at 1000; the 1e-7 floor lets values
// near zero match at all.
inline bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-7f);
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    // A length of 1e-5 or less yields the zero vector, not a division by almost nothing, so the
    // result is either unit length or exactly zero.
    Vector2 normalized() const {
        float m = magnitude();
        return m > Mathf::Epsilon ? Vector2(x / m, y / m) : Vector2();
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    /// The unsigned angle between the two in degrees.
    static float Angle(Vector2 a, Vector2 b) {
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns
        // NaN, hence the clamp. A zero vector has no direction and gives 0.
        return d < 1e-15f ? 0.0f : std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
    friend Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
    // Compares squared lengths to save the root. Equality with a tolerance is not transitive: x
    // values 0, 0.8e-5 and 1.6e-5 match their neighbours, but the first and last differ, so do not
    // build hashing or ordering on it.
    friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < Mathf::Epsilon * Mathf::Epsilon; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
    glm::vec3 glm() const { return {x, y, z}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        return m > Mathf::Epsilon ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    // A vector too short to normalise becomes zero in place.
    void Normalize() { *this = normalized(); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of operands sets the sign: right x up gives forward, up x right gives back.
    // LookRotation relies on this.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude(); }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
        Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
        float m = d.magnitude();
        // The zero test matters only for a negative maxDistance, which steps away from the target;
        // without it d / m would divide zero by zero.
        if (m <= maxDistance || m == 0) return target;
        return {current.x + d.x / m * maxDistance, current.y + d.y / m * maxDistance,
                current.z + d.z / m * maxDistance};
    }
    // The normal need not be unit length, since the division by its squared length makes up for
    // it: (3, 4, 0) on (2, 0, 0) gives d = 6 / 4 = 1.5 and the result (3, 0, 0).
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float s = Dot(onNormal, onNormal);
        if (s < 1e-15f) return {};
        float d = Dot(v, onNormal) / s;
        return {onNormal.x * d, onNormal.y * d, onNormal.z * d};
    }
    // With a zero normal Project returns zero, so v comes back unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        Vector3 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    /// The unsigned angle between the two in degrees.
    static float Angle(Vector3 a, Vector3 b) {
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        return d < 1e-15f ? 0.0f : std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Works per component, so the result may equal neither input; Bounds::Encapsulate uses the
    // pair to build its corners.
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    friend bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < Mathf::Epsilon * Mathf::Epsilon; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Vector4(const glm::vec4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    glm::vec4 glm() const { return {x, y, z, w}; }

    friend Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    // One tolerance covers the combined distance over all four components; Color and Rect compare
    // through this too.
    friend bool operator==(Vector4 a, Vector4 b) {
        Vector4 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < Mathf::Epsilon * Mathf::Epsilon;
    }
};

/// A rotation. Euler angles are applied about z, then x, then y, and read back in 0..360; a quarter
/// turn about y takes +x to -z.
struct Quaternion {
    // w starts at 1, so a default rotation is the identity; all zeros would be no rotation at all.
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    glm::quat glm() const { return {w, x, y, z}; }  // glm takes w first

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        // glm::angleAxis expects a unit axis, so any longer or shorter one is scaled first.
        Vector3 n = axis.normalized();
        if (n.sqrMagnitude() == 0) return identity();
        return Quaternion(glm::angleAxis(degrees * Mathf::Deg2Rad, n.glm()));
    }
    static Quaternion Euler(float ex, float ey, float ez) {
        // Read right to left: z turns first, then x, then y. eulerAngles takes apart exactly this
        // product.
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    /// The rotation whose forward (+z) is `forward` and whose up is as near to `up` as it can be.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion Inverse(Quaternion q) { return Quaternion(glm::inverse(q.glm())); }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        return Quaternion(glm::slerp(a.glm(), b.glm(), Mathf::Clamp01(t)));
    }
    // q and -q are the same rotation, so b is negated when the dot product is negative to blend
    // the short way round. A straight blend falls inside the unit sphere, hence the final
    // normalize.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        return Quaternion(glm::normalize(glm::lerp(a.glm(), Dot(a, b) < 0 ? -b.glm() : b.glm(), Mathf::Clamp01(t))));
    }
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        float angle = Angle(from, to);
        // Angle reports 0 for nearly equal rotations; returning here avoids dividing by it and
        // lands exactly on the target.
        if (angle == 0) return to;
        // Turns the limit into a fraction of the way: 30 of 90 degrees is a third, and a limit
        // past the remaining angle stops at 1.
        return Quaternion(glm::slerp(from.glm(), to.glm(), std::min(1.0f, maxDegrees / angle)));
    }
    static Quaternion FromToRotation(Vector3 from, Vector3 to) {
        // glm::rotation expects unit vectors.
        return Quaternion(glm::rotation(from.normalized().glm(), to.normalized().glm()));
    }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// The angle between two rotations in degrees.
    static float Angle(Quaternion a, Quaternion b) {
        // The dot product is the cosine of half the angle, so the result is doubled below. abs
        // makes q and -q count as one rotation.
        float d = std::min(std::abs(Dot(a, b)), 1.0f);
        // The cutoff reads anything closer than about 0.16 degrees as 0, which also makes
        // RotateTowards snap to its target there.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }

    /// The Euler angles, each in 0..360.
    Vector3 eulerAngles() const;
    Quaternion normalized() const { return Quaternion(glm::normalize(glm())); }

    // a * b turns by b first, then by a.
    friend Quaternion operator*(Quaternion a, Quaternion b) { return Quaternion(a.glm() * b.glm()); }
    friend Vector3 operator*(Quaternion q, Vector3 v) { return Vector3(q.glm() * v.glm()); }
    // Meant for unit quaternions. Unlike in Angle the sign counts, so q and -q compare unequal
    // although they rotate alike.
    friend bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - 1e-6f; }
};

inline Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    // With no direction to look in, the identity is returned.
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // up is zero or parallel to forward, so it fixes no side axis. World up stands in, or +x when
    // forward is itself near vertical: looking along (0, 1, 0) gives r = (0, 0, 1) and u = (1, 0,
    // 0).
    if (r.sqrMagnitude() == 0)
        r = Vector3::Cross(std::abs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f).normalized();
    // f and r are perpendicular unit vectors, so u needs no normalising.
    Vector3 u = Vector3::Cross(f, r);
    glm::mat3 m(r.glm(), u.glm(), f.glm());  // columns: the rotated x, y and z axes
    return Quaternion(glm::normalize(glm::quat_cast(m)));
}

inline Vector3 Quaternion::eulerAngles() const {
    glm::mat3 m = glm::mat3_cast(glm::normalize(glm()));
    // Row r, column c of the rotation R = Ry * Rx * Rz; glm stores columns first.
    auto at = [&m](int r, int c) { return m[c][r]; };
    // In this product the element at row 1, column 2 is -sin(x). The clamp keeps rounding from
    // sending asin outside its domain.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    // asin covers only -90..90, so other pitches come back as an equivalent triple: Euler(120, 0,
    // 0) reads as (60, 180, 180).
    float ex = std::asin(sx), ey, ez;
    // Both atan2 calls use elements scaled by cos(x), which carry the angles only while that is
    // clearly above zero.
    if (std::abs(sx) < 0.99999f) {
        ey = std::atan2(at(0, 2), at(2, 2));
        ez = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down, y and z turn about the same axis and only their combination
        // is left. All of it goes to y: Euler(90, 30, 10) reads back as (90, 20, 0).
        ey = std::atan2(-at(2, 0), at(0, 0));
        ez = 0;
    }
    return {Mathf::Repeat360(ex * Mathf::Rad2Deg), Mathf::Repeat360(ey * Mathf::Rad2Deg),
            Mathf::Repeat360(ez * Mathf::Rad2Deg)};
}

/// A colour with components in 0..1.
struct Color {
    // Alpha defaults to 1, so a default colour is opaque black.
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // Transparent black, so a Lerp from here to white passes through grey: halfway is (0.5, 0.5,
    // 0.5, 0.5).
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    // The colour operators do not clamp: red + red has r = 2 and a = 2.
    friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend bool operator==(Color x, Color y) { return Vector4(x.r, x.g, x.b, x.a) == Vector4(y.r, y.g, y.b, y.a); }
};

/// A rectangle from its lower left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    Vector2 size() const { return {width, height}; }
    // The lower and left edges belong to the rectangle, the upper and right ones do not, so a
    // point on the border between two neighbours falls in just one. A zero or negative size
    // contains nothing.
    bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // Strict comparisons: rectangles that merely share an edge do not overlap, unlike boxes in
    // Bounds::Intersects.
    bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    friend bool operator==(const Rect& a, const Rect& b) {
        return Vector4(a.x, a.y, a.width, a.height) == Vector4(b.x, b.y, b.width, b.height);
    }
};

/// An axis-aligned box by its centre and size. The default box is empty: all zeros.
struct Bounds {
    Vector3 center, size;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}

    // The corners are derived from centre and size on each call, and the tests below expect a size
    // that is not negative.
    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - extents(); }
    Vector3 max() const { return center + extents(); }
    // Points on the faces count as inside, on both ends of each axis.
    bool Contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// Grows the box to hold the point.
    void Encapsulate(Vector3 p) {
        // Both corners must be taken before center is assigned, because min() and max() read it. A
        // default box already holds the origin: adding (4, 0, 0) gives centre (2, 0, 0) and size
        // (4, 0, 0). To fit a set of points, start from the first one with zero size.
        Vector3 lo = Vector3::Min(min(), p), hi = Vector3::Max(max(), p);
        center = (lo + hi) * 0.5f;
        size = hi - lo;
    }
    /// Boxes that only touch on a face intersect.
    bool Intersects(const Bounds& o) const {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.size == b.size; }
};

/// A 4x4 matrix that maps column vectors: a point p becomes M * (p, 1).
struct Matrix4x4 {
    // glm puts the single value on the diagonal, so the default is the identity.
    glm::mat4 m{1.0f};

    Matrix4x4() = default;
    explicit Matrix4x4(const glm::mat4& value) : m(value) {}

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
        // Scaling the columns of the rotation equals R * S, so a point is scaled, then rotated,
        // then moved. (1, 0, 0) with scale 2, a quarter turn about y and position (0, 0, 5) goes
        // to (2, 0, 0), (0, 0, -2) and then (0, 0, 3).
        glm::mat4 r = glm::mat4_cast(rotation.glm());
        r[0] *= scale.x;
        r[1] *= scale.y;
        r[2] *= scale.z;
        r[3] = glm::vec4(position.glm(), 1.0f);
        return Matrix4x4(r);
    }
    /// A projection into clip space for a camera that looks down its view space's -z.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
        // The angle is the vertical field of view, and aspect is width over height.
        return Matrix4x4(glm::perspective(fovDegrees * Mathf::Deg2Rad, aspect, zNear, zFar));
    }
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        return Matrix4x4(glm::ortho(left, right, bottom, top, zNear, zFar));
    }

    /// Row r, column c, each 0..3; raises IndexError outside.
    float Get(int r, int c) const { return m[CheckedIndex(c)][CheckedIndex(r)]; }
    // glm indexes the column first, so the two swap: Set(0, 3, v) writes the x translation. A bad
    // index raises before anything is written.
    void Set(int r, int c, float v) { m[CheckedIndex(c)][CheckedIndex(r)] = v; }
    // Needs a non-zero determinant; a TRS with a zero scale on some axis has no inverse.
    Matrix4x4 inverse() const { return Matrix4x4(glm::inverse(m)); }
    Matrix4x4 transpose() const { return Matrix4x4(glm::transpose(m)); }
    // Divides by w, as a projection requires. When w is 0 there is nothing to divide by and the
    // raw x, y and z are returned.
    Vector3 MultiplyPoint(Vector3 p) const {
        glm::vec4 v = m * glm::vec4(p.glm(), 1.0f);
        return v.w != 0 ? Vector3(v.x / v.w, v.y / v.w, v.z / v.w) : Vector3(v.x, v.y, v.z);
    }
    // Skips the division, so it matches MultiplyPoint only where w stays 1, as with a TRS matrix.
    Vector3 MultiplyPoint3x4(Vector3 p) const { return Vector3(glm::vec3(m * glm::vec4(p.glm(), 1.0f))); }
    // w = 0 leaves the translation out, as directions need; scale still applies.
    Vector3 MultiplyVector(Vector3 v) const { return Vector3(glm::vec3(m * glm::vec4(v.glm(), 0.0f))); }
    // Keeps w as computed, so a projected point is still undivided.
    Vector4 operator*(Vector4 v) const { return Vector4(m * v.glm()); }
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4(a.m * b.m); }

private:
    // Hands the index back so that the check can sit inside the subscript itself.
    static int CheckedIndex(int i) {
        if (i < 0 || i > 3) throw IndexError("matrix index " + std::to_string(i) + " is out of range 0..3");
        return i;
    }
};

// FormatArg finds these overloads by lookup in this namespace, so the values can go straight into
// Format. They arrive there as finished text, and a specifier has no effect: "{0:F5}" on a Vector2
// still shows two decimals.
std::string ToString(Vector2 v);
std::string ToString(Vector3 v);
std::string ToString(Vector4 v);
std::string ToString(Quaternion q);
std::string ToString(Color c);
std::string ToString(const Rect& r);

}  // namespace Tessel
