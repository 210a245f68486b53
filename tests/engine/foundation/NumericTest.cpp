/*
 * Checks the conversions that keep a number inside the target integer type, where a plain cast of
 * an out-of-range float would be undefined. SaturateCast truncates, RoundCast rounds halves away
 * from zero, and ClampCast takes integers. Values beyond the range stop at its nearer end, and NaN
 * becomes 0.
 */
#include "engine/foundation/Numeric.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace Tessel {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(Numeric, FloatsBecomeIntegersWithoutUndefinedBehaviour) {
    using I32 = std::numeric_limits<std::int32_t>;
    // The last two rows sit at the edge of the range: 2147483646.6 truncates to one below the
    // maximum but rounds up to it exactly, while 2147483647.4 exceeds the maximum and still yields
    // it.
    const struct {
        double value;
        std::int32_t saturated, rounded;
    } cases[] = {
        {2.7, 2, 3},
        {-2.7, -2, -3},  // truncation toward zero
        {2.5, 2, 3},
        {-2.5, -2, -3},  // halves away from zero
        {NaN, 0, 0},
        {Inf, I32::max(), I32::max()},
        {-Inf, I32::min(), I32::min()},
        {3e9, I32::max(), I32::max()},
        {-3e9, I32::min(), I32::min()},
        {2147483646.6, 2147483646, 2147483647},
        {2147483647.4, I32::max(), I32::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturateCast<std::int32_t>(c.value), c.saturated) << c.value;
        EXPECT_EQ(RoundCast<std::int32_t>(c.value), c.rounded) << c.value;
    }
}

TEST(Numeric, OtherWidthsSaturateAtTheirEnds) {
    EXPECT_EQ(SaturateCast<std::uint8_t>(300.0f), 255);
    EXPECT_EQ(SaturateCast<std::uint8_t>(-1.0f), 0);
    // Truncation alone gives 0 here, although the input is below the range.
    EXPECT_EQ(SaturateCast<std::uint32_t>(-0.5), 0u);
    EXPECT_EQ(SaturateCast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SaturateCast<std::uint64_t>(1e20f), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(SaturateCast<std::int16_t>(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(ClampCast<std::int8_t>(1000), 127);
    EXPECT_EQ(ClampCast<std::uint16_t>(-5), 0);
    // The source is unsigned and wider: 2 to the power 40 has all its low 32 bits zero, so a plain
    // narrowing would give 0.
    EXPECT_EQ(ClampCast<std::int32_t>(std::uint64_t{1} << 40), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace Tessel
