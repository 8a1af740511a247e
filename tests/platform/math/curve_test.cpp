/*
 * Pins how AnimationCurve turns sorted keys into a value at a time. A Keyframe lists time, value,
 * incoming slope and outgoing slope, and two neighbouring keys form a Hermite segment. The tests
 * build curves from keys or through the Linear and EaseInOut helpers, then sample Evaluate inside,
 * on and outside the keys. Each test makes its own curves, so they share no state and can run in
 * any order.
 */
#include "platform/math/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ss {
namespace {

TEST(AnimationCurve, EmptyIsZeroAndSingleKeyIsConstant) {
    const AnimationCurve empty;
    // Slopes 3 and -4 are there to be ignored: with one key there is no segment for them to shape.
    const AnimationCurve single({{2.0f, 7.5f, 3.0f, -4.0f}});
    for (float t : {-100.0f, 0.0f, 2.0f, 2.001f, 1e6f}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(0.0f, empty.Evaluate(t));
        EXPECT_EQ(7.5f, single.Evaluate(t));
    }
}

TEST(AnimationCurve, HoldsEndValuesOutsideTheKeys) {
    // Steep tangents would carry on past the ends if the curve extrapolated.
    const AnimationCurve c({{1, 10, 50, 50}, {3, 20, -50, -50}});
    const struct {
        float t, expected;
    } cases[] = {{-5, 10}, {0.999f, 10}, {1, 10}, {3, 20}, {3.001f, 20}, {1e9f, 20}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.t);
        EXPECT_EQ(k.expected, c.Evaluate(k.t));
    }
}

TEST(AnimationCurve, HermiteSegmentUsesSlopesScaledBySpan) {
    // Midpoint of a Hermite segment: (v0 + v1) / 2 + span * (out0 - in1) / 8.
    const struct {
        // Row five, traced: span 2, (1 + 5) / 2 = 3, plus 2 * (3 - -1) / 8 = 1, gives 4. Leaving
        // out the span would give 3.5.
        Keyframe a, b;
        float expected;
    } cases[] = {
        {{0, 0, 0, 0}, {1, 1, 0, 0}, 0.5f},  {{0, 0, 0, 1}, {1, 1, 1, 0}, 0.5f},
        {{0, 0, 0, 2}, {1, 1, 0, 0}, 0.75f}, {{0, 0, 0, 0}, {1, 1, 2, 0}, 0.25f},
        {{2, 1, 0, 3}, {4, 5, -1, 0}, 4.0f}, {{-1, 4, 0, -8}, {1, 4, 8, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const AnimationCurve curve({c.a, c.b});
        EXPECT_NEAR(c.expected, curve.Evaluate((c.a.time + c.b.time) / 2), 1e-5f);
        // Sampling just inside the keys tests the segment formula and not the held end values.
        // Even slope 8 moves the value only about 8e-6 here, well within the tolerance.
        EXPECT_NEAR(c.a.value, curve.Evaluate(c.a.time + 1e-6f), 1e-4f);
        EXPECT_NEAR(c.b.value, curve.Evaluate(c.b.time - 1e-6f), 1e-4f);
    }
}

TEST(AnimationCurve, LinearHelperIsAStraightLine) {
    const AnimationCurve c = AnimationCurve::Linear(1, 10, 3, 20);
    // 0.125 is exact in binary, so t lands on 3.0 and the last key is sampled too.
    for (float t = 1.0f; t <= 3.0f; t += 0.125f) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(10 + (t - 1) * 5, c.Evaluate(t), 1e-5f);
    }
    EXPECT_EQ(10.0f, c.Evaluate(0));
    EXPECT_EQ(20.0f, c.Evaluate(4));
    // Falling lines and a zero-length span are fine too.
    EXPECT_NEAR(0.75f, AnimationCurve::Linear(0, 1, 2, 0.5f).Evaluate(1), 1e-6f);
    // Both keys sit at time 2, so a slope of rise over span would be 0 / 0; the value must still
    // be 3 and not NaN.
    EXPECT_EQ(3.0f, AnimationCurve::Linear(2, 3, 2, 3).Evaluate(5));
}

TEST(AnimationCurve, EaseInOutStartsAndEndsFlatAndRisesSteadily) {
    const AnimationCurve c = AnimationCurve::EaseInOut(0, 2, 4, 6);
    EXPECT_NEAR(4.0f, c.Evaluate(2), 1e-5f);
    const float h = 1e-2f;
    // A flat start rises only about 7.5e-5 over h, a slope near 0.0075, so 0.02 leaves room for
    // the curvature.
    EXPECT_NEAR(0.0f, (c.Evaluate(h) - c.Evaluate(0)) / h, 0.02f);
    EXPECT_NEAR(0.0f, (c.Evaluate(4) - c.Evaluate(4 - h)) / h, 0.02f);
    // Steeper in the middle than a straight line (slope 1) would be.
    EXPECT_GT((c.Evaluate(2 + h) - c.Evaluate(2 - h)) / (2 * h), 1.4f);
    float last = c.Evaluate(0);
    for (float t = 0.1f; t <= 4.0f; t += 0.1f) {
        const float v = c.Evaluate(t);
        EXPECT_GT(v, last) << t;
        last = v;
    }
    // Symmetric about the midpoint.
    EXPECT_NEAR(c.Evaluate(1) - 2, 6 - c.Evaluate(3), 1e-5f);
}

TEST(AnimationCurve, ManyKeysInAnyOrderPickTheRightSegment) {
    // Slope 10 everywhere: one straight line through three keys given out of order.
    AnimationCurve c({{2, 20, 10, 10}, {0, 0, 10, 10}});
    // The new key belongs between the two existing ones, so AddKey has to keep the time order and
    // not just append.
    c.AddKey({1, 10, 10, 10});
    ASSERT_EQ(3u, c.Keys().size());
    EXPECT_EQ(0.0f, c.Keys()[0].time);
    EXPECT_EQ(1.0f, c.Keys()[1].time);
    EXPECT_EQ(2.0f, c.Keys()[2].time);
    for (float t : {0.25f, 0.5f, 1.0f, 1.5f, 1.99f}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(10 * t, c.Evaluate(t), 1e-4f);
    }
}

TEST(AnimationCurve, InfiniteTangentStepsAndNaNTimeIsSafe) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope in the Hermite formula would give infinity or NaN; instead the segment
    // holds its left value, 1, until the next key's time is reached.
    const AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}, {2, 9, 0, 0}});
    EXPECT_EQ(1.0f, step.Evaluate(0.5f));
    EXPECT_EQ(1.0f, step.Evaluate(0.999f));
    EXPECT_EQ(5.0f, step.Evaluate(1.0f));
    EXPECT_NEAR(7.0f, step.Evaluate(1.5f), 1e-5f);  // next segment is a normal one
    // NaN compares false with each key time, so a search by comparison finds no natural place for
    // it; the first key's value is the pinned answer.
    EXPECT_EQ(1.0f, step.Evaluate(std::numeric_limits<float>::quiet_NaN()));
}

}  // namespace
}  // namespace ss
