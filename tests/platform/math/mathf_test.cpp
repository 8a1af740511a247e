/*
 * Exercises the scalar helpers for interpolation, stepping, wrapping, clamping and integer
 * conversion, along with basic Vec2, Vec3 and Color operations. Most tests run a table of inputs
 * through one function and compare with a worked value. Exact comparison is used where a function
 * must return a bound or target itself, and a tolerance where rounding is expected. The edge rows
 * matter most: zero lengths, half turns and the limits of int.
 */
#include "platform/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/math/color.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "tests/platform/math/math_expect.h"

namespace ss {
namespace {

TEST(MathfLerp, ClampsTToZeroOne) {
    const struct {
        float t, expected;  // fraction of the way from a to b
    } cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {2.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // expected is t after clamping, so t = 2.5 must give 10 + 20 * 1 = 30. The falling pair
        // below catches clamping by value with the ends assumed in rising order.
        EXPECT_FLOAT_EQ(10 + 20 * c.expected, Lerp(10.0f, 30.0f, c.t));
        EXPECT_FLOAT_EQ(30 - 20 * c.expected, Lerp(30.0f, 10.0f, c.t));
        test::ExpectVecNear(Vec3{1, 2, 3} + Vec3{4, -4, 2} * c.expected,
                            Lerp(Vec3{1, 2, 3}, Vec3{5, -2, 5}, c.t));
        const Vec2 v = Lerp(Vec2{0, 4}, Vec2{2, 0}, c.t);
        EXPECT_FLOAT_EQ(2 * c.expected, v.x);
        EXPECT_FLOAT_EQ(4 - 4 * c.expected, v.y);
        // Black is opaque and Clear is fully transparent, so alpha falls from 1 to 0 as t rises.
        const Color col = Lerp(Color::Black(), Color::Clear(), c.t);
        EXPECT_FLOAT_EQ(1 - c.expected, col.a);
    }
    EXPECT_FLOAT_EQ(50.0f, LerpUnclamped(10.0f, 30.0f, 2.0f));
    EXPECT_FLOAT_EQ(0.25f, InverseLerp(10.0f, 30.0f, 15.0f));
    EXPECT_FLOAT_EQ(1.0f, InverseLerp(10.0f, 30.0f, 99.0f));
    // Equal ends would make the fraction 0 / 0; the pinned result is 0.
    EXPECT_FLOAT_EQ(0.0f, InverseLerp(5.0f, 5.0f, 5.0f));
}

TEST(MathfMoveTowards, StepsByMaxDeltaWithoutOvershoot) {
    // maxDelta is a distance without direction: 10 towards 0 by 3 gives 7. A step longer than the
    // gap, 25 against 10, stops on the target.
    const struct {
        float current, target, maxDelta, expected;
    } cases[] = {
        {0, 10, 3, 3},         {10, 0, 3, 7}, {0, 10, 10, 10},      {0, 10, 25, 10},
        {-5, -6, 0.5f, -5.5f}, {4, 4, 1, 4},  {9.9f, 10, 0.3f, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_FLOAT_EQ(c.expected, MoveTowards(c.current, c.target, c.maxDelta));
    }
}

TEST(MathfMoveTowards, VectorsMoveAlongTheLineAndStopAtTarget) {
    // The line to (3, 4, 0) has length 5, so a step of 2 covers two fifths of it: (1.2, 1.6, 0).
    test::ExpectVecNear({1.2f, 1.6f, 0}, MoveTowards(Vec3::Zero(), {3, 4, 0}, 2));
    test::ExpectVecNear({1, 1, 1}, MoveTowards({1, 1, 4}, {1, 1, -2}, 3));
    EXPECT_EQ((Vec3{3, 4, 0}), MoveTowards({2.9f, 4, 0}, {3, 4, 0}, 1));
    // Start and target coincide, so dividing by the distance would give NaN.
    EXPECT_EQ((Vec3{3, 4, 0}), MoveTowards({3, 4, 0}, {3, 4, 0}, 0));
    // Repeated steps arrive exactly and then stay put.
    Vec3 p{0, 0, 0};
    // The distance is 3: four steps cover 2.8, the fifth closes the last 0.2, and the other five
    // must not move p. The exact comparison requires the target itself, not a sum of rounded
    // steps.
    for (int i = 0; i < 10; ++i) p = MoveTowards(p, {1, 2, 2}, 0.7f);
    EXPECT_EQ((Vec3{1, 2, 2}), p);
}

TEST(MathfRepeat, WrapsIntoZeroToLength) {
    // The result lies in [0, length). -10 is lifted by one whole length to 350. For -1e-7 that
    // lift rounds to 360 itself, which is outside the range, so 0 is expected. A length of 0 gives
    // 0.
    const struct {
        float t, length, expected;
    } cases[] = {
        {370, 360, 10}, {-10, 360, 350}, {720, 360, 0},      {360, 360, 0},    {0, 360, 0},
        {-360, 360, 0}, {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f}, {-1e-7f, 360, 0}, {5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " mod " << c.length);
        EXPECT_NEAR(c.expected, Repeat(c.t, c.length), 1e-4f);
    }
    // Rounding in t - floor(t / length) * length once gave a tiny negative result for this pair.
    const float r = Repeat(-922.62323f, 1.59347701f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.59347701f);
    for (int i = -2000; i <= 2000; ++i) {
        const float t = static_cast<float>(i) * 0.731f;
        // The double modulo keeps the index in 0 to 6 for negative i as well, so lengths run from
        // 0.37 to 8.17 and are never zero.
        const float len = 0.37f + static_cast<float>((i % 7 + 7) % 7) * 1.3f;
        const float w = Repeat(t, len);
        ASSERT_GE(w, 0.0f) << t << " mod " << len;
        ASSERT_LT(w, len) << t << " mod " << len;
        // Being in range is not enough: t and w must differ by a whole number of lengths, so k has
        // to be near an integer.
        const float k = (t - w) / len;
        ASSERT_NEAR(std::round(k), k, 1e-3f) << t << " mod " << len;
    }
}

TEST(MathfDeltaAngle, GivesShortestSignedTurn) {
    // Results lie in (-180, 180]. A half turn reads as +180 from either side, and 190 is shorter
    // backwards, giving -170.
    const struct {
        float from, to, expected;
    } cases[] = {
        {10, 30, 20},  {30, 10, -20},  {350, 10, 20}, {10, 350, -20}, {0, 180, 180},   {0, -180, 180},
        {0, 540, 180}, {0, 190, -170}, {90, -270, 0}, {-720, 45, 45}, {1080, 1080, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(c.expected, DeltaAngle(c.from, c.to), 1e-4f);
    }
}

TEST(MathfClamp, ClampsBothTypes) {
    EXPECT_EQ(0.0f, Clamp01(-3.0f));
    EXPECT_EQ(1.0f, Clamp01(3.0f));
    EXPECT_EQ(0.4f, Clamp01(0.4f));
    EXPECT_EQ(-2, Clamp(-7, -2, 5));
    EXPECT_EQ(5, Clamp(9, -2, 5));
    EXPECT_EQ(3, Clamp(3, -2, 5));
    EXPECT_EQ(350.0f, WrapAngle360(-10.0f));
    EXPECT_EQ(-1.0f, Sign(-0.1f));
    // Zero counts as positive, so multiplying by Sign never wipes out a value.
    EXPECT_EQ(1.0f, Sign(0.0f));
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
}

TEST(Vec3Angle, MeasuresBetweenDirectionsIncludingTinyOnes) {
    // The cosine of 0.01 degrees rounds to 1 in float, so an angle taken from the dot product
    // alone would read 0. A zero vector has no direction and gives 0.
    const struct {
        Vec3 a, b;
        float expected;
    } cases[] = {
        {Vec3::Right(), Vec3::Up(), 90}, {Vec3::Right(), {-2, 0, 0}, 180},
        {{0, 3, 0}, Vec3::Up(), 0},      {{1, 1, 0}, Vec3::Right(), 45},
        {Vec3::Zero(), Vec3::Up(), 0},   {Vec3::Forward(), {0, std::tan(0.01f * kDeg2Rad), 1}, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(c.expected, Angle(c.a, c.b), 1e-4f);
        EXPECT_NEAR(c.expected, Angle(c.b, c.a), 1e-4f);
    }
}

TEST(Vec3Basics, CrossIsRightHandedAndNormalizeKeepsZero) {
    test::ExpectVecNear(Vec3::Forward(), Cross(Vec3::Right(), Vec3::Up()));
    test::ExpectVecNear(Vec3::Right(), Cross(Vec3::Up(), Vec3::Forward()));
    // The length before normalising is 13, from 9 + 16 + 144 = 169.
    EXPECT_FLOAT_EQ(1.0f, Vec3(3, -4, 12).Normalized().Length());
    EXPECT_EQ(Vec3::Zero(), Vec3::Zero().Normalized());
    EXPECT_EQ(Vec2{}, Vec2{}.Normalized());
    EXPECT_FLOAT_EQ(0.6f, Vec2(3, 4).Normalized().x);
    EXPECT_FLOAT_EQ(5.0f, Distance(Vec3{1, 1, 1}, Vec3{1, 4, 5}));
    EXPECT_FLOAT_EQ(5.0f, Distance(Vec2{1, 1}, Vec2{4, 5}));
    EXPECT_FLOAT_EQ(-2.0f, Dot(Vec2{1, 2}, Vec2{2, -2}));
}

TEST(Truncated, TowardsZeroAndZeroForWhatNoIntHolds) {
    const double inf = std::numeric_limits<double>::infinity();
    // Only values strictly between the two int limits are truncated; the limits themselves,
    // infinities and NaN all give 0. Casting an out-of-range double to int is undefined in C++, so
    // the check has to come before the cast.
    const struct {
        double v;
        int expected;
    } cases[] = {
        {0, 0},
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483646.5, 2147483646},
        {2147483647, 0},
        {-2147483648, 0},
        {-2147483647.5, -2147483647},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(c.expected, Truncated(c.v));
    }
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

TEST(Mathf, SaturatingAddStopsAtTheEndsOfThe32BitRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The second operand has 64 bits, so the sum must be limited after a wide addition: kMax - 4 +
    // 5 is one past the end and stops at kMax, while kMin + kMax needs no limit and gives -1.
    const struct {
        int32_t a;
        int64_t b;
        int32_t sum;
    } cases[] = {{2000, 5, 2005},      {kMax - 4, 5, kMax},     {kMax, 5, kMax},
                 {kMin + 1, -5, kMin}, {kMin, kMax, -1},        {0, INT64_MAX, kMax},
                 {0, INT64_MIN, kMin}, {kMax, INT64_MIN, kMin}, {-10, 4, -6}};
    for (const auto& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace ss
