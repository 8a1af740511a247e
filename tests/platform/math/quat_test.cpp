/*
 * Fixes the rotation conventions of Quat and checks its conversions to and from Euler angles, axis
 * and angle, and look directions, as well as interpolation. Rotations are mostly compared by what
 * they do to the three axes, since q and -q, or two different Euler triples, can mean the same
 * turn. Results that feed back into a constructor are checked for rebuilding the original
 * rotation. Changing the order of turns or the handedness would break many tables here at once.
 */
#include "platform/math/quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/platform/math/math_expect.h"

namespace ss {
namespace {

using test::ExpectAngleNear;
using test::ExpectSameRotation;
using test::ExpectVecNear;

const Vec3 kDown{0, -1, 0};
const Vec3 kBack{0, 0, -1};
const Vec3 kLeft{-1, 0, 0};

// The range is half open: a full turn must read as 0, not 360.
void ExpectInRange(Vec3 e) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(e[i], 0.0f);
        EXPECT_LT(e[i], 360.0f);
    }
}

// Right-handed turns: 90° about +y takes forward (+z) to +x, about +x takes up to forward,
// about +z takes +x to up. The Euler rows pin the order: z first, then x, then y, about the
// fixed world axes.
struct RotateCase {
    Quat q;
    Vec3 v;
    Vec3 expected;
};

TEST(QuatRotate, TurnsVectorsRightHandedInEngineOrder) {
    // Trace of Euler(90, 0, 90) on +x: z lifts it to up, then x tips up to forward. With x first,
    // +x would stay put and z would leave it at up, so the row tells the two orders apart. The 120
    // degree turn about (1, 1, 1) cycles the axes x to y to z.
    const RotateCase cases[] = {
        {Quat::AngleAxis(90, Vec3::Up()), Vec3::Forward(), Vec3::Right()},
        {Quat::AngleAxis(90, Vec3::Up()), Vec3::Right(), kBack},
        {Quat::AngleAxis(90, Vec3::Right()), Vec3::Up(), Vec3::Forward()},
        {Quat::AngleAxis(90, Vec3::Forward()), Vec3::Right(), Vec3::Up()},
        {Quat::AngleAxis(-90, Vec3::Up()), Vec3::Forward(), kLeft},
        {Quat::AngleAxis(180, {0, 5, 0}), Vec3::Forward(), kBack},  // axis need not be unit
        {Quat::AngleAxis(120, {1, 1, 1}), Vec3::Right(), Vec3::Up()},
        {Quat::Euler(90, 90, 0), Vec3::Forward(), kDown},     // x then y: forward dips down first
        {Quat::Euler(0, 90, 90), Vec3::Right(), Vec3::Up()},  // z then y: side lifts up first
        {Quat::Euler(90, 0, 90), Vec3::Right(), Vec3::Forward()},
        {Quat::Euler(0, 0, 0), {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.v.x << "," << c.v.y << "," << c.v.z);
        ExpectVecNear(c.expected, c.q * c.v);
    }
}

TEST(QuatRotate, ProductAppliesRightOperandFirstAndInverseUndoes) {
    const Quat a = Quat::AngleAxis(90, Vec3::Up());
    const Quat b = Quat::AngleAxis(90, Vec3::Right());
    // Three unequal components with mixed signs, so a swapped axis or a lost sign cannot cancel
    // out.
    const Vec3 v{0.3f, -1.2f, 2.0f};
    // Quarter turns about y and x do not commute, so a product with reversed operands fails here.
    ExpectVecNear(a * (b * v), (a * b) * v);
    ExpectVecNear(v, a.Inverse() * (a * v));
    const Quat e = Quat::Euler(33, 71, -140);
    ExpectVecNear(v, (e.Inverse() * e) * v);
}

struct EulerCase {
    Vec3 in;
    Vec3 expected;  // what EulerAngles reads back
};

TEST(QuatEuler, ReadsBackEachAngleWrappedInto0To360) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 370, 0}, {350, 10, 0}},
        {{-45, -90, -135}, {315, 270, 225}},
        {{80, 200, 300}, {80, 200, 300}},
        {{300, 45, 179}, {300, 45, 179}},
        {{0, 720, -360}, {0, 0, 0}},
        {{-0.5f, 359.5f, 0.5f}, {359.5f, 359.5f, 0.5f}},
        {{89, 10, 20}, {89, 10, 20}},
        {{271, 10, 20}, {271, 10, 20}},
        // x past 90 reads as the equivalent (180 - x, y + 180, z + 180).
        {{120, 30, 40}, {60, 210, 220}},
        {{180, 0, 0}, {0, 180, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.in.x << "," << c.in.y << "," << c.in.z);
        const Quat q = Quat::Euler(c.in);
        const Vec3 e = q.EulerAngles();
        // Checked apart from the angles below, because those are compared modulo 360 and would
        // accept 370 for 10.
        ExpectInRange(e);
        ExpectAngleNear(c.expected.x, e.x);
        ExpectAngleNear(c.expected.y, e.y);
        ExpectAngleNear(c.expected.z, e.z);
        // Reading the right numbers is only half of it: feeding them back through Euler must
        // restore the rotation.
        ExpectSameRotation(q, Quat::Euler(e));
    }
}

// Euler is the product of three turns about the world axes, to the bit: a zero angle (of
// either sign) among them must give exactly the turn AngleAxis gives for it.
TEST(QuatEuler, IsTheProductOfTheThreeAxisTurnsBitForBit) {
    // Seven values in each of three places give 343 triples. 1e-30 is not zero but has a cosine of
    // exactly 1, so a shortcut for zero angles must not swallow it.
    const float angles[] = {0.0f, -0.0f, 90.0f, -45.5f, 359.9f, 1e-30f, -720.25f};
    for (float ex : angles)
        for (float ey : angles)
            for (float ez : angles) {
                const Quat q = Quat::Euler(ex, ey, ez);
                // The rightmost factor applies first, so this spells out z, then x, then y.
                const Quat r = Quat::AngleAxis(ey, Vec3::Up()) * Quat::AngleAxis(ex, Vec3::Right()) *
                               Quat::AngleAxis(ez, Vec3::Forward());
                // Comparing bytes tells 0.0 from -0.0, which == treats as equal. It also means
                // that a rewrite of Euler that only changes the order of the arithmetic can fail
                // here.
                EXPECT_EQ(std::memcmp(&q, &r, sizeof q), 0) << ex << ", " << ey << ", " << ez;
            }
}

TEST(QuatEuler, StraightUpOrDownFoldsTurnIntoYAndKeepsRotation) {
    // With x at 90 or 270 the y and z turns share one axis, so only their combination survives.
    // {90, 30, 45} becomes y = 30 - 45 = -15, read as 345; at 270 they add, so {270, 10, 80}
    // becomes y = 90.
    const Vec3 cases[] = {{90, 30, 0},   {90, 30, 45},   {90, 0, 0},
                          {270, 10, 80}, {-90, 200, 10}, {90, -60, 170}};
    for (Vec3 in : cases) {
        SCOPED_TRACE(testing::Message() << "in " << in.x << "," << in.y << "," << in.z);
        const Quat q = Quat::Euler(in);
        const Vec3 e = q.EulerAngles();
        ExpectInRange(e);
        // The sine is almost flat near 90 degrees, so a tiny rounding error there shifts the angle
        // far more than elsewhere; hence the wider tolerance.
        ExpectAngleNear(in.x, e.x, 0.01f);
        // Exactly 0, as z is assigned in this case and not computed.
        EXPECT_EQ(0.0f, e.z);
        ExpectSameRotation(q, Quat::Euler(e));
    }
}

TEST(QuatEuler, NearlyStraightUpStillRebuildsTheSameRotation) {
    // These lie just beside the vertical, where y and z are still separate. Only x is compared
    // directly, because y and z may trade error with each other while the rotation stays right.
    const Vec3 cases[] = {
        {89.9f, 20, 60}, {89.99f, 20, 60}, {89.999f, -70, 30}, {270.05f, 10, 30}, {-89.95f, 123, -45}};
    for (Vec3 in : cases) {
        SCOPED_TRACE(testing::Message() << "in " << in.x << "," << in.y << "," << in.z);
        const Quat q = Quat::Euler(in);
        const Vec3 e = q.EulerAngles();
        ExpectInRange(e);
        ExpectAngleNear(in.x, e.x, 0.01f);
        // Snapping 89.99 to 90 would be off by 0.01 degrees, about 1.7e-4 as a vector difference,
        // which 2e-5 rejects.
        ExpectSameRotation(q, Quat::Euler(e), 2e-5f);
    }
}

TEST(QuatEuler, ReadsUnnormalisedQuaternionAsItsRotation) {
    const Quat q = Quat::Euler(20, 50, 70);
    // The squared length is 2.25, so formulas that assume a unit quaternion would feed inflated
    // sines into the angles.
    const Quat scaled{q.x * 1.5f, q.y * 1.5f, q.z * 1.5f, q.w * 1.5f};
    const Vec3 e = scaled.EulerAngles();
    ExpectAngleNear(20, e.x);
    ExpectAngleNear(50, e.y);
    ExpectAngleNear(70, e.z);
}

TEST(QuatLookRotation, PointsForwardAlongDirectionWithUpKeptUpward) {
    const Vec3 cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -3}, {-1, 0, 0}, {1, 2, 3}, {0.2f, -0.9f, -0.1f}};
    for (Vec3 dir : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << dir.x << "," << dir.y << "," << dir.z);
        const Quat q = Quat::LookRotation(dir);
        // The directions need not have unit length, {0, 0, -3} for one, so they are normalised
        // before comparing.
        ExpectVecNear(dir.Normalized(), q * Vec3::Forward());
        const Vec3 up = q * Vec3::Up();
        // Up has to be perpendicular to the view direction, so for a tilted direction it is only
        // the nearest fit to world up.
        EXPECT_NEAR(0.0f, Dot(up, dir.Normalized()), 1e-5f);
        EXPECT_GT(up.y, 0.0f);
        // The side axis is level: no roll.
        EXPECT_NEAR(0.0f, (q * Vec3::Right()).y, 1e-5f);
    }
    ExpectSameRotation(Quat::Euler(0, 90, 0), Quat::LookRotation(Vec3::Right()));
    ExpectSameRotation(Quat::Euler(0, 180, 0), Quat::LookRotation(kBack));
}

TEST(QuatLookRotation, HonoursCustomUpAndSurvivesDegenerateInput) {
    // Up along +x with forward along +z is a pure roll, which the default up would never show.
    const Quat rolled = Quat::LookRotation(Vec3::Forward(), Vec3::Right());
    ExpectVecNear(Vec3::Forward(), rolled * Vec3::Forward());
    ExpectVecNear(Vec3::Right(), rolled * Vec3::Up());

    for (Vec3 dir : {Vec3::Up(), kDown}) {  // forward parallel to up
        const Quat q = Quat::LookRotation(dir);
        ExpectVecNear(dir, q * Vec3::Forward());
        // Any roll is acceptable when forward is parallel to up, so only a proper unit axis is
        // required; a zero cross product used unguarded would give zero or NaN.
        EXPECT_NEAR(1.0f, (q * Vec3::Up()).Length(), 1e-5f);
    }
    EXPECT_EQ(Quat::Identity(), Quat::LookRotation(Vec3::Zero()));
}

TEST(QuatFromTo, TurnsFromOntoTo) {
    // Opposite vectors have a zero cross product and no unique axis. Any half turn that reaches
    // the target is right, so only the end point is checked. Equal vectors must give no turn.
    const std::pair<Vec3, Vec3> cases[] = {
        {Vec3::Forward(), Vec3::Right()}, {Vec3::Up(), {1, 1, 0}}, {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vec3::Right(), kLeft},           {Vec3::Up(), kDown},     {{2, 0, 0}, {2, 0, 0}},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << "from " << from.x << "," << from.y << "," << from.z);
        ExpectVecNear(to.Normalized(), Quat::FromToRotation(from, to) * from.Normalized());
    }
}

TEST(QuatAngle, MeasuresTheTurnBetweenRotations) {
    // The angle is unsigned and takes the short way, within 0 to 180: 270 reads as 90 and -45 as
    // 45.
    const struct {
        float degrees;
        Vec3 axis;
        float expected;
    } cases[] = {
        {0, Vec3::Up(), 0},        {0.01f, Vec3::Up(), 0.01f}, {30, {1, 2, 3}, 30},
        {180, Vec3::Right(), 180}, {270, Vec3::Up(), 90},      {-45, Vec3::Forward(), 45},
    };
    const Quat base = Quat::Euler(10, 20, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Quat turned = Quat::AngleAxis(c.degrees, c.axis) * base;
        EXPECT_NEAR(c.expected, Angle(base, turned), 1e-3f);
        EXPECT_NEAR(c.expected, Angle(turned, base), 1e-3f);
    }
    const Quat q = Quat::Euler(40, 50, 60);
    // A dot product of -1 taken with its sign would read as 360 degrees.
    EXPECT_NEAR(0.0f, Angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 1e-3f);  // same rotation, other sign
}

TEST(QuatAngleAxis, RoundTripsThroughToAngleAxis) {
    const struct {
        float degrees;
        Vec3 axis;
    } cases[] = {{30, {0, 1, 0}}, {170, {1, 1, 0}}, {90, {0, 0, -1}}, {-60, {1, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Starts at an impossible value so that an output left unwritten fails the range check.
        float degrees = -1;
        Vec3 axis;
        Quat::AngleAxis(c.degrees, c.axis).ToAngleAxis(degrees, axis);
        EXPECT_GE(degrees, 0.0f);
        EXPECT_LE(degrees, 180.0f);
        // The numbers may differ from the input: -60 about +x comes back as 60 about -x. So the
        // rotations are compared and not the pair.
        ExpectSameRotation(Quat::AngleAxis(c.degrees, c.axis), Quat::AngleAxis(degrees, axis));
        EXPECT_NEAR(1.0f, axis.Length(), 1e-5f);
    }
    float degrees = -1;
    Vec3 axis;
    Quat::Identity().ToAngleAxis(degrees, axis);
    EXPECT_EQ(0.0f, degrees);
    // No turn means no axis to recover; +x is returned so that callers still get a unit vector.
    EXPECT_EQ(Vec3::Right(), axis);
}

TEST(QuatInterpolate, ClampsTAndTakesTheShorterArc) {
    using Interp = Quat (*)(const Quat&, const Quat&, float);
    const Quat a = Quat::Identity();
    const Quat b = Quat::AngleAxis(90, Vec3::Up());
    const Quat bFlipped{-b.x, -b.y, -b.z, -b.w};
    const Quat longWay = Quat::AngleAxis(270, Vec3::Up());  // shorter the other way: -90
    // Lerp also has overloads for numbers and vectors, and the cast picks the quaternion one. Both
    // functions can share the table because by symmetry they agree at the ends and at the
    // midpoint.
    for (Interp f : {static_cast<Interp>(&Slerp), static_cast<Interp>(&Lerp)}) {
        ExpectSameRotation(a, f(a, b, -0.5f));
        ExpectSameRotation(a, f(a, b, 0.0f));
        ExpectSameRotation(b, f(a, b, 1.0f));
        ExpectSameRotation(b, f(a, b, 3.0f));
        ExpectSameRotation(Quat::AngleAxis(45, Vec3::Up()), f(a, b, 0.5f));
        // bFlipped is the same rotation as b, but blending its raw components would head the long
        // way round; the sign has to be aligned first.
        ExpectSameRotation(Quat::AngleAxis(45, Vec3::Up()), f(a, bFlipped, 0.5f));
        ExpectSameRotation(Quat::AngleAxis(-45, Vec3::Up()), f(a, longWay, 0.5f));
        // A straight blend between two unit quaternions cuts inside the sphere, so Lerp must
        // normalise; t = 0.3 shows it away from the ends.
        EXPECT_NEAR(1.0f, std::sqrt(Dot(f(a, b, 0.3f), f(a, b, 0.3f))), 1e-5f);
    }
    // Slerp keeps an even pace along the arc; Lerp does not need to.
    ExpectSameRotation(Quat::AngleAxis(30, Vec3::Up()), Slerp(a, Quat::AngleAxis(120, Vec3::Up()), 0.25f));
    // Past t = 1 the turn carries on at the same pace: 1.5 * 90 = 135.
    ExpectSameRotation(Quat::AngleAxis(135, Vec3::Up()), SlerpUnclamped(a, b, 1.5f));
}

TEST(QuatRotateTowards, StepsByAtMostMaxDegreesWithoutOvershoot) {
    const Quat from = Quat::Euler(0, 0, 0);
    const Quat to = Quat::AngleAxis(100, {1, 1, 0});
    const Quat step = RotateTowards(from, to, 30);
    EXPECT_NEAR(30.0f, Angle(from, step), 1e-3f);
    EXPECT_NEAR(70.0f, Angle(step, to), 1e-3f);
    // The step exceeds the 100 degrees available, so the result must be the target and not 100.5
    // degrees.
    ExpectSameRotation(to, RotateTowards(from, to, 100.5f));
    ExpectSameRotation(to, RotateTowards(step, to, 1000));
    // A step far smaller than acos can resolve near 1 is still measured, not read as 0.
    const Quat small = RotateTowards(from, to, 0.005f);
    EXPECT_NEAR(0.005f, Angle(from, small), 1e-4f);
    // After the small step 99.995 degrees remain, so moving 99.99 leaves 0.005. This tests the
    // same fine resolution close to the target.
    const Quat almost = RotateTowards(small, to, 99.99f);
    EXPECT_NEAR(0.005f, Angle(almost, to), 1e-4f);
}

}  // namespace
}  // namespace ss
