/*
 * Checks how a RigidBody turns forces, settings and outside placement into motion, mostly by
 * comparing it after a few steps with values worked out by hand. It covers free fall, drag, the
 * spin cap, force and torque modes, frozen axes, kinematic pushing, transforms moved by code,
 * interpolation, sleep and the centre of mass. Settings are made and forces added before Step,
 * which carries them out; the results are read afterwards. Tests that loop over cases remove their
 * bodies and step once, so one case cannot touch the next.
 */
#include "platform/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"
#include "platform/math/math_expect.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/physics_settings.h"

namespace ss::test {
namespace {

using PhysicsBody = PhysicsFixture;

TEST_F(PhysicsBody, FreeFallFollowsTheAnalyticCurve) {
    const struct {
        Vec3 gravity;
        float seconds;
    } cases[] = {{PhysicsSettings::kDefaultGravity, 1.0f}, {{0, -3, 0}, 0.6f}, {{2, -9.81f, -1}, 1.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gravity.y);
        Physics().SetGravity(c.gravity);
        const Vec3 start{0, 100, 0};
        RigidBody& body = Ball("Ball", start);
        // Rounded rather than truncated, because a float quotient such as 1.4 / 0.02 may come out
        // just under 70 and lose a step.
        const int steps = static_cast<int>(std::lround(c.seconds / kStep));
        Step(steps);
        const float t = steps * kStep;
        ExpectVecNear(c.gravity * t, body.Velocity(), 1e-3f);
        // A step-wise integrator leads the continuous curve by g·dt·t/2 at most.
        const Vec3 expected = start + c.gravity * (0.5f * t * t);
        // For 1 s at 9.81 m/s² the fall is 4.905 m and the allowed lead is 9.81 * 0.02 * 1 * 0.5,
        // about 0.098 m, plus a millimetre for rounding.
        const float slack = c.gravity.Length() * kStep * t * 0.5f + 1e-3f;
        EXPECT_LT(Distance(expected, body.Position()), slack);
        EXPECT_GT(Distance(start, body.Position()), 0.5f * c.gravity.Length() * t * t - slack);
        // The transform carries the simulated pose.
        ExpectVecNear(body.Position(), body.GetTransform().Position(), 1e-4f);
        world.Destroy(body.GetObject());
        Step();
    }
}

TEST_F(PhysicsBody, DragDividesVelocityByOnePlusDragTimesStepEachStep) {
    for (float drag : {0.0f, 0.5f, 2.0f, 10.0f}) {
        SCOPED_TRACE(drag);
        RigidBody& body = Ball("Ball", {0, 0, 0});
        body.useGravity = false;
        body.drag = drag;
        body.angularDrag = drag;
        // Well above the 2 rad/s spin, so the cap cannot cut it and drag alone slows the body.
        body.maxAngularVelocity = 100;
        body.SetVelocity({3, 0, -4});
        body.SetAngularVelocity({0, 2, 0});
        const int steps = 25;
        Step(steps);
        // A drag of 2 gives 1.04^-25, about 0.375, so the speed drops from 5 to about 1.88 m/s.
        // Multiplying by 1 - drag * step instead would give about 0.360, which the tolerance tells
        // apart.
        const float factor = std::pow(1.0f + drag * kStep, -static_cast<float>(steps));
        ExpectVecNear(Vec3{3, 0, -4} * factor, body.Velocity(), 1e-4f);
        ExpectVecNear(Vec3{0, 2, 0} * factor, body.AngularVelocity(), 1e-4f);
        world.Destroy(body.GetObject());
        Step();
    }
}

TEST_F(PhysicsBody, AngularSpeedIsClampedToItsMaximumAfterEachStep) {
    // The rows cover a spin over the cap, one over it only in length ((10, 10, 0) is about 14.1
    // rad/s, cut to 7), one under it that must stay as it is, and a cap of zero that stops all
    // turning.
    const struct {
        float cap;
        Vec3 spin;
        float expected;
    } cases[] = {{1, {0, 0, 30}, 1}, {7, {10, 10, 0}, 7}, {20, {0, 5, 0}, 5}, {0, {1, 0, 0}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        RigidBody& body = Ball("Ball", {0, 0, 0});
        body.useGravity = false;
        body.angularDrag = 0;
        body.maxAngularVelocity = c.cap;
        body.SetAngularVelocity(c.spin);
        Step();
        EXPECT_NEAR(c.expected, body.AngularVelocity().Length(), 1e-4f);
        // The direction is kept; only the size is cut.
        if (c.expected > 0) {
            ExpectVecNear(c.spin.Normalized(), body.AngularVelocity().Normalized(), 1e-4f);
        }
        // A cap raised later lets a spin grow past the old one.
        body.maxAngularVelocity = 50;
        // VelocityChange ignores inertia, so this adds exactly 40 rad/s along the old spin. The
        // largest sum, 7 + 40 = 47, stays under the new cap of 50.
        body.AddTorque(c.spin.Normalized() * 40, ForceMode::VelocityChange);
        Step();
        EXPECT_GT(body.AngularVelocity().Length(), c.expected + 39);
        world.Destroy(body.GetObject());
        Step();
    }
}

// The cap holds while the body moves, not only after the step: a spin added by code, a torque
// acting during the step, or a body joined to it that spins fast, and it still turns no faster
// than its cap within any step.
TEST_F(PhysicsBody, NoBodyTurnsFasterThanItsCapWithinAStep) {
    constexpr float kCap = 2;
    const struct {
        const char* name;
        ForceMode mode;
        Vec3 push;  // on the capped body, or on the joined one
        bool joined;
    } cases[] = {
        {"a spin added by code", ForceMode::VelocityChange, {0, 0, 30}, false},
        {"a torque during the step", ForceMode::Force, {0, 0, 400}, false},
        {"a joined body spun fast", ForceMode::VelocityChange, {0, 0, 30}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody& body = Ball("Capped", {0, 0, 0});
        RigidBody* other = nullptr;
        if (c.joined) {
            // With both radii at 0.5 m, centres 1.2 m apart leave a 0.2 m gap, so the spin can
            // pass between the balls only through the joint.
            other = &Ball("Other", {1.2f, 0, 0});
            // Leaves room for the 30 rad/s push, so the joined body really does try to drag the
            // capped one round faster than its own cap.
            other->maxAngularVelocity = 100;
            ConfigurableJoint* joint = other->GetObject().AddComponent<ConfigurableJoint>();
            joint->connectedBody = &body;
            joint->angularXMotion = JointMotion::Locked;
            joint->angularYMotion = JointMotion::Locked;
            joint->angularZMotion = JointMotion::Locked;
        }
        for (RigidBody* b : {&body, other}) {
            if (!b) continue;
            b->useGravity = false;
            b->angularDrag = 0;
        }
        body.maxAngularVelocity = kCap;
        // Gives the joint a step to connect before the first push.
        Step();
        RigidBody& pushed = c.joined ? *other : body;
        for (int i = 0; i < 10; ++i) {
            // The turn is measured from rotations because the velocity read after a step may
            // already be clamped, which would hide a faster turn inside it.
            const Quat before = body.Rotation();
            pushed.AddTorque(c.push, c.mode);
            Step();
            // Degrees turned in the step, against the cap's (a joint gives a little).
            EXPECT_LE(Angle(before, body.Rotation()),
                      kCap * kStep * 57.29578f * (c.joined ? 1.05f : 1.0f) + 1e-3f)
                << "step " << i;
        }
        EXPECT_LE(body.AngularVelocity().Length(), kCap + 1e-3f);
        world.Destroy(body.GetObject());
        if (other) world.Destroy(other->GetObject());
        Step();
    }
}

TEST_F(PhysicsBody, ForceModesScaleByMassAndStep) {
    const Vec3 push{2, 0, -1};
    for (float mass : {0.5f, 4.0f}) {
        // For mass 4, the x push of 2 gives 2 / 4 * 0.02 = 0.01 m/s as Force, 0.04 as
        // Acceleration, 0.5 as Impulse and 2 as VelocityChange.
        const struct {
            ForceMode mode;
            Vec3 expected;
        } cases[] = {{ForceMode::Force, push / mass * kStep},
                     {ForceMode::Acceleration, push * kStep},
                     {ForceMode::Impulse, push / mass},
                     {ForceMode::VelocityChange, push}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mass " << mass << " mode " << static_cast<int>(c.mode));
            RigidBody& body = Ball("Ball", {0, 0, 0}, 0.5f, mass);
            body.useGravity = false;
            body.AddForce(push, c.mode);
            Step();
            ExpectVecNear(c.expected, body.Velocity(), 1e-5f);
            // Continuous forces last one step; nothing more is added after it.
            Step();
            ExpectVecNear(c.expected, body.Velocity(), 1e-5f);
            world.Destroy(body.GetObject());
            Step();
        }
    }
}

TEST_F(PhysicsBody, TorqueModesScaleByInertiaAndStep) {
    const Vec3 twist{0, 0.3f, 0.1f};
    const float mass = 2, radius = 0.5f;
    // 0.4 * 2 * 0.25 = 0.2. A ball has the same inertia about every axis, so dividing by one
    // number is enough: the y twist of 0.3 gives 1.5 rad/s as Impulse and 0.03 as Force.
    const float inertia = 0.4f * mass * radius * radius;  // solid ball
    const struct {
        ForceMode mode;
        Vec3 expected;
    } cases[] = {{ForceMode::Force, twist / inertia * kStep},
                 {ForceMode::Acceleration, twist * kStep},
                 {ForceMode::Impulse, twist / inertia},
                 {ForceMode::VelocityChange, twist}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RigidBody& body = Ball("Ball", {0, 0, 0}, radius, mass);
        body.useGravity = false;
        body.angularDrag = 0;
        body.AddTorque(twist, c.mode);
        Step();
        ExpectVecNear(c.expected, body.AngularVelocity(), 1e-4f);
        world.Destroy(body.GetObject());
        Step();
    }
}

TEST_F(PhysicsBody, FrozenRotationsHoldUnderTorqueAboutTheBodysOwnAxes) {
    // A freeze applied about the world axes by mistake would let this body turn about its own x
    // and y.
    const Quat tilt = Quat::Euler(30, 45, 10);  // body axes are nowhere near the world's
    const struct {
        Freeze freeze;
        ForceMode mode;
        bool turnsAboutZ;
    } cases[] = {{Freeze::RotationX | Freeze::RotationY, ForceMode::Force, true},
                 {Freeze::RotationX | Freeze::RotationY, ForceMode::VelocityChange, true},
                 {Freeze::Rotation, ForceMode::Force, false},
                 {Freeze::Rotation, ForceMode::Impulse, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.freeze));
        Object& o = Make("Box", {0, 0, 0});
        o.GetTransform().SetRotation(tilt);
        // Unequal sides give each axis a different inertia, so the frozen axes cannot hold still
        // merely by symmetry.
        o.AddComponent<BoxCollider>()->size = {1, 2, 3};
        RigidBody& body = *o.AddComponent<RigidBody>();
        body.useGravity = false;
        body.SetFreeze(c.freeze);
        for (int i = 0; i < 20; ++i) {
            // Pushes all three body axes on every step, so the frozen ones have to hold against a
            // steady load and not just start at rest.
            body.AddRelativeTorque({4, 4, 4}, c.mode);
            Step();
        }
        // AngularVelocity is in world space; the inverse rotation brings it into the body's own
        // axes, where the freeze applies.
        const Vec3 local = body.Rotation().Inverse() * body.AngularVelocity();
        EXPECT_NEAR(0, local.x, 1e-4f);
        EXPECT_NEAR(0, local.y, 1e-4f);
        // Turning about its own z leaves that axis where it was.
        ExpectVecNear(tilt * Vec3::Forward(), body.Rotation() * Vec3::Forward(), 1e-3f);
        if (c.turnsAboutZ) {
            EXPECT_GT(std::fabs(local.z), 0.5f);
        } else {
            // With all rotations frozen the full orientation must hold; the axis check above would
            // miss a turn about z.
            ExpectSameRotation(tilt, body.Rotation(), 1e-4f);
        }
        world.Destroy(o);
        Step();
    }
}

TEST_F(PhysicsBody, FrozenPositionsHoldAlongWorldAxes) {
    const struct {
        Freeze freeze;
        Vec3 moves;  // 1 where the body may move
    } cases[] = {{Freeze::PositionX, {0, 1, 1}},
                 {Freeze::PositionX | Freeze::PositionY, {0, 0, 1}},
                 {Freeze::Position, {0, 0, 0}}};
    for (const auto& c : cases) {
        RigidBody& body = Ball("Ball", {1, 2, 3});
        body.SetVelocity({5, 5, 5});
        Step();
        // Frozen while already moving: the motion along those axes stops as well.
        body.SetFreeze(c.freeze);
        const Vec3 frozenAt = body.Position();
        // At mass 1 this adds 10 m/s to the 5 already there, so in ten steps a free axis moves
        // metres, far past the 0.1 m limit, while a frozen one must stay within rounding.
        body.AddForce({10, 10, 10}, ForceMode::Impulse);
        Step(10);
        const Vec3 d = body.Position() - frozenAt;
        for (int i = 0; i < 3; ++i) {
            if (c.moves[i] == 0) {
                EXPECT_NEAR(0, d[i], 1e-5f) << "axis " << i;
            } else {
                EXPECT_GT(std::fabs(d[i]), 0.1f) << "axis " << i;
            }
        }
        world.Destroy(body.GetObject());
        Step();
    }
}

TEST_F(PhysicsBody, KinematicBodyMovedByCodePushesADynamicOne) {
    enum class Move { Transform, MovePosition };
    for (Move how : {Move::Transform, Move::MovePosition}) {
        SCOPED_TRACE(static_cast<int>(how));
        Object& pusher = Make("Pusher", {0, 0, 0});
        pusher.AddComponent<BoxCollider>();
        RigidBody& kinematic = *pusher.AddComponent<RigidBody>();
        kinematic.isKinematic = true;
        RigidBody& ball = Ball("Ball", {1.6f, 0, 0});
        ball.useGravity = false;
        const float speed = 2;
        for (int i = 1; i <= 50; ++i) {
            // Computed from the step index rather than added up, so rounding does not build up
            // over the 50 steps. The last target is 2 * 0.02 * 50 = 2 m.
            const Vec3 to{speed * kStep * i, 0, 0};
            if (how == Move::Transform)
                pusher.GetTransform().SetPosition(to);
            else
                kinematic.MovePosition(to);
            Step();
            // The kinematic body goes exactly where it is sent, whatever it meets.
            ExpectVecNear(to, kinematic.Position(), 1e-4f);
            ExpectVecNear(to, pusher.GetTransform().Position(), 1e-4f);
        }
        EXPECT_GT(ball.Position().x, 1.6f + 0.5f);
        // The ball must leave at nearly the pusher's 2 m/s, so the kinematic body has to carry a
        // velocity drawn from its movement, even when only its transform was set.
        EXPECT_GT(ball.Velocity().x, speed * 0.9f);
        EXPECT_GT(ball.Position().x - kinematic.Position().x, 0.95f);  // pushed ahead, not through
        world.Destroy(pusher);
        world.Destroy(ball.GetObject());
        Step();
    }
}

TEST_F(PhysicsBody, ATransformPlacedByCodeMovesADynamicBodyAndKeepsItsVelocity) {
    Object& root = Make("Root", {0, 0, 0});
    Object& o = Make("Ball", {0, 0, 0}, &root);
    o.AddComponent<SphereCollider>();
    RigidBody& body = *o.AddComponent<RigidBody>();
    body.useGravity = false;
    body.SetVelocity({1, 0, 0});
    Step(5);
    o.GetTransform().SetPosition({5, 5, 5});
    Step();
    // The placement replaces the distance covered in the first five steps, and the step after it
    // adds 1 m/s * 0.02 s, which gives x = 5.02.
    ExpectVecNear({5 + kStep, 5, 5}, body.Position(), 1e-4f);
    ExpectVecNear({1, 0, 0}, body.Velocity(), 1e-5f);
    // Moving an object above the body moves the body with it.
    root.GetTransform().SetPosition({0, 10, 0});
    Step();
    // The parent's move lifts the body from (5.02, 5, 5) to (5.02, 15, 5), and the step then adds
    // another 0.02 along x. This works only if the simulated pose had been kept relative to the
    // parent.
    ExpectVecNear({5 + 2 * kStep, 15, 5}, body.Position(), 1e-4f);
    // No jump is drawn across a placement.
    ExpectVecNear(body.InterpolatedPose(1).position, body.InterpolatedPose(0).position + Vec3{kStep, 0, 0},
                  1e-4f);
}

TEST_F(PhysicsBody, InterpolatedPoseBlendsTheLastTwoSteps) {
    RigidBody& body = Ball("Ball", {0, 10, 0});
    body.SetAngularVelocity({0, 3, 0});
    Step(10);
    // Read exactly one step before the second pair of values, so these are the two ends of the
    // blend: 0 gives the older pose and 1 the newer.
    const Vec3 before = body.Position();
    const Quat turnBefore = body.Rotation();
    Step();
    const Vec3 after = body.Position();
    ExpectVecNear(before, body.InterpolatedPose(0).position, 1e-5f);
    ExpectVecNear(after, body.InterpolatedPose(1).position, 1e-5f);
    ExpectVecNear((before + after) * 0.5f, body.InterpolatedPose(0.5f).position, 1e-5f);
    // A quarter rather than a half, so that swapping the two ends of the blend would give a
    // different rotation.
    ExpectSameRotation(Slerp(turnBefore, body.Rotation(), 0.25f), body.InterpolatedPose(0.25f).rotation,
                       1e-4f);
}

TEST_F(PhysicsBody, ASleepingBodyStaysPutUntilWokenOrTouched) {
    Ground(0);
    RigidBody& sleeper = Ball("Sleeper", {0, 3, 0});
    RigidBody& faller = Ball("Faller", {5, 3, 0});
    // Put to sleep in mid-air with gravity on, so staying at 3 m shows that a sleeping body is
    // left out of the motion.
    sleeper.Sleep();
    faller.Sleep();
    Step(25);
    EXPECT_TRUE(sleeper.IsSleeping());
    ExpectVecNear({0, 3, 0}, sleeper.Position(), 1e-6f);
    // Code acting on a body wakes it, even with a zero push.
    faller.AddTorque({0, 0, 0}, ForceMode::VelocityChange);
    Step(25);
    EXPECT_FALSE(faller.IsSleeping());
    // Half a second of falling covers a little over 1.2 m, which takes it from 3 m to below 1.8 m.
    EXPECT_LT(faller.Position().y, 2.0f);
    // Something falling onto a sleeping body wakes it too.
    RigidBody& hammer = Ball("Hammer", {0, 4.5f, 0});
    // The gap between the balls is 4.5 - 3 - 1 = 0.5 m, so at 5 m/s the hit comes within about
    // five steps and leaves the sleeper the rest of the 30 to fall.
    hammer.SetVelocity({0, -5, 0});
    Step(30);
    EXPECT_FALSE(sleeper.IsSleeping());
    EXPECT_LT(sleeper.Position().y, 1.0f);
}

TEST_F(PhysicsBody, TheCentreOfMassIsTheVolumeWeightedCentreOfItsColliders) {
    Object& o = Make("Dumbbell", {1, 0, 0});
    Object& left = Make("Left", {0, 0, 0}, &o);
    // Overwrites the world position given to Make, so the offset is measured from the parent,
    // which itself stands at x = 1.
    left.GetTransform().SetLocalPosition({-1, 0, 0});
    left.AddComponent<SphereCollider>()->radius = 0.5f;
    Object& right = Make("Right", {0, 0, 0}, &o);
    right.GetTransform().SetLocalPosition({2, 0, 0});
    right.AddComponent<SphereCollider>()->radius = 1.0f;  // eight times the volume
    RigidBody& body = *o.AddComponent<RigidBody>();
    // Volume grows with the cube of the radius, so the weights are 1 and 8: (-1 + 16) / 9 is about
    // 1.667 from the parent, or about 2.667 in world x.
    const float x = (-1 * 1 + 2 * 8) / 9.0f;
    ExpectVecNear({1 + x, 0, 0}, body.WorldCenterOfMass(), 1e-4f);
    // A push at the centre of mass moves without turning it.
    body.useGravity = false;
    body.AddForceAtPosition({0, 5, 0}, body.WorldCenterOfMass(), ForceMode::Impulse);
    Step(10);
    // A centre of mass taken midway between the balls would put this push off balance and set the
    // body spinning.
    EXPECT_LT(body.AngularVelocity().Length(), 1e-4f);
    // Shows that the push did act, since a body that never moved would pass the spin check too.
    EXPECT_GT(body.Velocity().y, 0.5f);
}

}  // namespace
}  // namespace ss::test
