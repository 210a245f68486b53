/*
 * Pins down the conventions of the maths types: how values print, which way a positive angle
 * turns, the order in which Euler angles apply, how close counts as equal, and where interpolation
 * clamps. Most tests walk a table of cases and stream the input into the failure message, so a
 * failing row can be told from the others. Many checks compare vectors with EXPECT_EQ and so rest
 * on the tolerant equality that one of the tests measures. If that tolerance changes, the
 * rotation, matrix and bounds tests change in strictness too.
 */
#include "engine/foundation/Maths.h"

#include <gtest/gtest.h>

namespace Tessel {
namespace {

/// Each angle in 0..360 and the same as expected to a thousandth of a degree (359.9999 is 0).
testing::AssertionResult SameAngles(Vector3 actual, Vector3 expected) {
    for (int i = 0; i < 3; ++i) {
        // DeltaAngle measures round the circle, so it would accept -30 where 330 is expected. The
        // range test before it rejects such angles.
        if (actual[i] < 0 || actual[i] >= 360 || std::abs(Mathf::DeltaAngle(actual[i], expected[i])) > 1e-3f)
            return testing::AssertionFailure() << ToString(actual) << " is not " << ToString(expected);
    }
    return testing::AssertionSuccess();
}

TEST(Maths, WritesValuesAsText) {
    EXPECT_EQ(ToString(Vector3(1, 2, 3)), "(1.00, 2.00, 3.00)");
    // -0.125 is exact in binary, so this fixes the rounding of a true half: away from zero to
    // -0.13, where half-to-even would print -0.12.
    EXPECT_EQ(ToString(Vector2(-0.125f, 2.5f)), "(-0.13, 2.50)");
    EXPECT_EQ(ToString(Vector4(1, 0, -1, 0.5f)), "(1.00, 0.00, -1.00, 0.50)");
    // A quarter turn about y stores the sine and cosine of 45 degrees, 0.70711 each, in y and w.
    // The order printed is x, y, z, w.
    EXPECT_EQ(ToString(Quaternion::AngleAxis(90, Vector3::up())), "(0.00000, 0.70711, 0.00000, 0.70711)");
    EXPECT_EQ(ToString(Color::red()), "RGBA(1.000, 0.000, 0.000, 1.000)");
    EXPECT_EQ(ToString(Rect(0, 0, 1, 1)), "(x:0.00, y:0.00, width:1.00, height:1.00)");
}

TEST(Maths, QuarterTurnsFollowTheLeftHandedAxes) {
    const struct {
        Vector3 axis, from, to;
    } cases[] = {
        {Vector3::up(), Vector3::right(), Vector3::back()},     // +x to -z about y
        {Vector3::up(), Vector3::forward(), Vector3::right()},  // +z to +x about y
        {Vector3::right(), Vector3::up(), Vector3::forward()},  // +y to +z about x
        {Vector3::forward(), Vector3::right(), Vector3::up()},  // +x to +y about z
    };
    for (const auto& c : cases) {
        // The turned vector can carry a small rounding residue where a 0 is expected, so this
        // needs the tolerant equality of vectors.
        EXPECT_EQ(Quaternion::AngleAxis(90, c.axis) * c.from, c.to) << ToString(c.axis) << ToString(c.from);
    }
}

TEST(Maths, EulerAnglesApplyZThenXThenYAndReadBackIn0To360) {
    // Angles outside the circle read back reduced into it: -30 as 330, 450 as 90, 370 as 10 and
    // -720 as 0.
    const struct {
        Vector3 angles, readBack;
    } cases[] = {
        {{30, 40, 50}, {30, 40, 50}},   {{-30, -40, -50}, {330, 320, 310}}, {{0, 450, 0}, {0, 90, 0}},
        {{10, 370, -720}, {10, 10, 0}}, {{90, 30, 0}, {90, 30, 0}},  // at the pole the turn about z folds into y
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.angles);
        EXPECT_TRUE(SameAngles(q.eulerAngles(), c.readBack)) << ToString(c.angles);
    }
    // A product of quaternions applies its right-hand factor first: 50 about z, then 30 about x,
    // then 40 about y.
    Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                          Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_EQ(Quaternion::Euler(30, 40, 50), composed);
    // Applied z first: a vector on z's own axis is untouched by it.
    EXPECT_EQ(Quaternion::Euler(90, 0, 90) * Vector3::forward(), Vector3::down());
}

TEST(Maths, LookRotationTurnsForwardAndKeepsUp) {
    // The directions have different lengths, and {0, 1, 0} is parallel to up. There the cross
    // product of up and direction is zero, so a level right axis has to come from another rule.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {-3, 0.5f, 2}};
    for (Vector3 d : directions) {
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_EQ(q * Vector3::forward(), d.normalized()) << ToString(d);
        EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0, 1e-5f) << ToString(d);  // no roll
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::right()), Quaternion::AngleAxis(90, Vector3::up()));
    // A zero vector has no direction, and normalizing it must not leak NaN into the rotation.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(Maths, VectorsAreEqualWithin1e5) {
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1 + 5e-6f, 2, 3));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1 + 2e-5f, 2, 3));
    // The offset is below 1e-5 both by component and by length, which is about 9.9e-6.
    EXPECT_EQ(Vector2(0, 0), Vector2(7e-6f, -7e-6f));
    EXPECT_NE(Color(1, 0, 0), Color(1, 0, 0.001f));
}

TEST(Maths, InterpolationFactorsClamp) {
    // Factors -1 and 2 must act as 0 and 1. In between, 0.25 gives 10 + 0.25 * 20 = 15.
    const float factors[] = {-1, 0, 0.25f, 1, 2};
    const float expected[] = {10, 10, 15, 30, 30};
    for (int i = 0; i < 5; ++i) {
        float t = factors[i];
        EXPECT_FLOAT_EQ(Mathf::Lerp(10, 30, t), expected[i]) << t;
        EXPECT_EQ(Vector3::Lerp({10, 0, 0}, {30, 0, 0}, t), Vector3(expected[i], 0, 0)) << t;
        EXPECT_EQ(Vector2::Lerp({10, 0}, {30, 0}, t), Vector2(expected[i], 0)) << t;
        EXPECT_EQ(Color::Lerp({0.1f, 0, 0}, {0.3f, 0, 0}, t), Color(expected[i] / 100, 0, 0)) << t;
    }
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10, 30, 2), 50);
    // The unclamped answer would be (40 - 10) / 20 = 1.5.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 30, 40), 1);
    Quaternion a = Quaternion::identity(), b = Quaternion::AngleAxis(90, Vector3::up());
    EXPECT_EQ(Quaternion::Slerp(a, b, 3), b);
    EXPECT_EQ(Quaternion::Slerp(a, b, -1), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30), a), 30, 1e-3f);
}

TEST(Maths, AnglesWrap) {
    const struct {
        // Both 360 and -360 become 0, so the range includes 0 and leaves out 360.
        float in, repeated;
    } cases[] = {{-90, 270}, {360, 0}, {725, 5}, {-360, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Mathf::Repeat360(c.in), c.repeated) << c.in;
    // The plain difference is -340, and the short way round is -340 + 360 = 20. Swapping the
    // arguments flips the sign.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
}

TEST(Maths, MatricesPlaceRotateAndScale) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(90, Vector3::up()), {2, 2, 2});
    EXPECT_EQ(m.MultiplyPoint({1, 0, 0}), Vector3(1, 2, 1));  // scaled to 2, turned to -z, moved
    // A vector is scaled and turned but not moved, unlike the point above.
    EXPECT_EQ(m.MultiplyVector({1, 0, 0}), Vector3(0, 0, -2));
    EXPECT_EQ(m.inverse().MultiplyPoint({1, 2, 1}), Vector3(1, 0, 0));
    // The camera looks down -z: a point in front lands inside clip space, one behind does not.
    Matrix4x4 p = Matrix4x4::Perspective(60, 1, 0.1f, 100);
    Vector4 front = p * Vector4(0, 0, -10, 1), behind = p * Vector4(0, 0, 10, 1);
    // The sign of w tells the two sides apart, as it must be positive for a point that clipping
    // may keep.
    EXPECT_GT(front.w, 0);
    EXPECT_LT(behind.w, 0);
}

}  // namespace
}  // namespace Tessel

TEST(Maths, BoundsIntersectWhenTheyTouch) {
    using Tessel::Bounds, Tessel::Vector3;
    // The arguments are the centre and the full size, so this box runs from -1 to 1. The first
    // case runs from 1 to 3 along x and shares the face at 1, while the second starts at 1.01.
    const Bounds unit({0, 0, 0}, {2, 2, 2});
    const struct {
        Bounds other;
        bool intersects;
    } cases[] = {
        {Bounds({2, 0, 0}, {2, 2, 2}), true},       // one face shared
        {Bounds({2.01f, 0, 0}, {2, 2, 2}), false},  // just apart
        {Bounds({0, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        {Bounds({0, 3, 0}, {10, 1, 10}), false},  // above, however wide
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unit.Intersects(c.other), c.intersects) << Tessel::ToString(c.other.center);
        // The test must give the same answer from either side.
        EXPECT_EQ(c.other.Intersects(unit), c.intersects);
    }
    EXPECT_EQ(unit.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(unit.max(), Vector3(1, 1, 1));
}
