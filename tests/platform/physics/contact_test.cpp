/*
 * Drops balls onto box floors and checks how high they rebound, how two materials' values merge,
 * how often a touch is reported and with which data, and which layer pairs pass through each
 * other. The tests build their scenes with the fixture's helpers, advance them with Step, then
 * read body state or a CallbackLog attached beside a collider. Loops that simulate several cases
 * in one world destroy their objects and step once before the next case, so that no body or log
 * carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"
#include "platform/math/math_expect.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/physics_settings.h"

namespace ss::test {
namespace {

class PhysicsContact : public PhysicsFixture {
 protected:
    // Highest centre height the ball reaches after its first bounce.
    float ReboundPeak(RigidBody& ball, int steps) {
        bool bounced = false;
        // Returned unchanged if the ball never moves upward within the given steps, so a missing
        // bounce shows up as an absurdly low peak.
        float peak = -1e9f;
        for (int i = 0; i < steps; ++i) {
            Step();
            // The first upward velocity marks the bounce, which keeps the drop height itself out
            // of the peak.
            if (!bounced && ball.Velocity().y > 0) bounced = true;
            if (bounced) peak = std::max(peak, ball.Position().y);
            if (bounced && ball.Velocity().y < 0) break;
        }
        return peak;
    }
};

TEST_F(PhysicsContact, BounceHeightFollowsTheSquareOfBounciness) {
    const float radius = 0.25f, drop = 3.0f;
    for (float bounciness : {0.0f, 0.3f, 0.6f, 0.9f}) {
        SCOPED_TRACE(bounciness);
        BoxCollider& ground = Ground(0);
        // Both surfaces get the same value, so averaging them, or taking the smaller or the
        // larger, gives that value again.
        ground.material.bounciness = bounciness;
        RigidBody& ball = Ball("Ball", {0, radius + drop, 0}, radius);
        ball.GetComponent<SphereCollider>()->material.bounciness = bounciness;
        const float rise = ReboundPeak(ball, 300) - radius;
        // Rebound speed is bounciness times impact speed, and height goes with the square of
        // speed: 0.6 over the 3 m drop gives 0.36 * 3 = 1.08 m. The tolerance is 8% of the drop,
        // 0.24 m, whatever the bounciness.
        EXPECT_NEAR(bounciness * bounciness * drop, rise, 0.08f * drop);
        world.Destroy(ground.GetObject());
        world.Destroy(ball.GetObject());
        Step();
    }
}

TEST_F(PhysicsContact, MaterialsCombineByTheStrongerRule) {
    using C = PhysicsMaterial::Combine;
    // The rows fix the order of strength as Average, Minimum, Multiply, Maximum. For example,
    // Minimum against Multiply gives 0.9 * 0.3 = 0.27, and Multiply against Maximum gives the
    // larger value, 0.6.
    const struct {
        float a;
        C ruleA;
        float b;
        C ruleB;
        float expected;
    } cases[] = {{0.2f, C::Average, 0.6f, C::Average, 0.4f},
                 {0.2f, C::Minimum, 0.6f, C::Average, 0.2f},
                 {0.2f, C::Average, 0.6f, C::Multiply, 0.12f},
                 {0.2f, C::Multiply, 0.6f, C::Maximum, 0.6f},
                 {0.9f, C::Minimum, 0.3f, C::Multiply, 0.27f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(c.expected, PhysicsMaterial::Combined(c.a, c.ruleA, c.b, c.ruleB), 1e-6f);
        // Swapping the two sides must not change the result, since either collider may come first
        // in a pair.
        EXPECT_NEAR(c.expected, PhysicsMaterial::Combined(c.b, c.ruleB, c.a, c.ruleA), 1e-6f);
    }
    // The rule reaches the simulation: a ball on a dead floor still bounces under Maximum.
    BoxCollider& ground = Ground(0);
    RigidBody& ball = Ball("Ball", {0, 2.25f, 0}, 0.25f);
    auto& m = ball.GetComponent<SphereCollider>()->material;
    m.bounciness = 0.8f;
    m.bounceCombine = C::Maximum;
    // The ball falls 2 m, so 0.8 should lift it about 0.64 * 2 = 1.28 m, and half of that is
    // demanded. Averaging 0.8 with a floor value of 0 would give 0.4 and a rise of only 0.32 m,
    // which fails.
    EXPECT_GT(ReboundPeak(ball, 300) - 0.25f, 0.5f * 0.64f * 2);
    (void)ground;
}

TEST_F(PhysicsContact, ContactBeginFiresOncePerStartOfTouchOnBothSides) {
    BoxCollider& ground = Ground(0);
    ground.material.bounciness = 0.7f;
    CallbackLog& groundLog = *ground.GetObject().AddComponent<CallbackLog>();
    RigidBody& ball = Ball("Ball", {0, 2, 0}, 0.25f);
    ball.GetComponent<SphereCollider>()->material.bounciness = 0.7f;
    CallbackLog& ballLog = *ball.GetObject().AddComponent<CallbackLog>();

    // Count the bounces independently: each time the ball turns from falling to rising.
    int bounces = 0;
    float vy = 0;
    for (int i = 0; i < 150; ++i) {
        Step();
        // The 0.3 m/s threshold leaves out tiny upward corrections that are not real bounces.
        if (vy <= 0 && ball.Velocity().y > 0.3f) ++bounces;
        vy = ball.Velocity().y;
    }
    // Several separate touches are needed, or the equal counts below would say little about one
    // callback per touch.
    ASSERT_GE(bounces, 3);
    EXPECT_EQ(bounces, ballLog.Count("contact Ground"));
    EXPECT_EQ(bounces, groundLog.Count("contact Ball"));

    // Once it rests, the touch goes on without new callbacks.
    ground.material.bounciness = 0;
    ball.GetComponent<SphereCollider>()->material.bounciness = 0;
    Step(150);
    // Taken only after 150 more steps, because the last small bounces may still add callbacks
    // while the ball comes to rest.
    const int settled = ballLog.Count("contact Ground");
    Step(100);
    EXPECT_EQ(settled, ballLog.Count("contact Ground"));
    // The resting pair is still tracked as touching although it no longer reports anything.
    EXPECT_EQ(1u, Physics().TouchingPairCount());
}

TEST_F(PhysicsContact, AContactTellsTheOtherSideAndTheRelativeVelocity) {
    BoxCollider& ground = Ground(0);
    ground.GetObject().SetLayer(3);
    CallbackLog& groundLog = *ground.GetObject().AddComponent<CallbackLog>();
    // The centre is 0.26 m up with a radius of 0.25 m, leaving a 1 cm gap. At 4 m/s the ball
    // covers 8 cm per step, so it lands at once, before gravity can change its speed much.
    RigidBody& ball = Ball("Ball", {2, 0.26f, 0}, 0.25f);
    ball.GetObject().SetLayer(8);
    ball.SetVelocity({0, -4, 0});
    CallbackLog& ballLog = *ball.GetObject().AddComponent<CallbackLog>();
    Step(3);
    ASSERT_EQ(1u, ballLog.contacts.size());
    ASSERT_EQ(1u, groundLog.contacts.size());

    const Contact& seenByBall = ballLog.contacts[0];
    EXPECT_EQ(&ground, seenByBall.other);
    EXPECT_EQ(&ground.GetObject(), seenByBall.otherObject);
    // The ground has a collider but no RigidBody, so the body is null while the collider and
    // object are set.
    EXPECT_EQ(nullptr, seenByBall.otherBody);
    EXPECT_EQ(3, seenByBall.otherLayer);
    EXPECT_NEAR(0, seenByBall.point.y, 0.05f);
    EXPECT_NEAR(2, seenByBall.point.x, 0.05f);
    EXPECT_NEAR(4, seenByBall.relativeVelocity.y, 0.3f);  // the ground comes up at the ball

    const Contact& seenByGround = groundLog.contacts[0];
    EXPECT_EQ(ball.GetComponent<SphereCollider>(), seenByGround.other);
    EXPECT_EQ(&ball, seenByGround.otherBody);
    EXPECT_EQ(8, seenByGround.otherLayer);
    // The relative velocity is the other side's velocity minus one's own: -4 - 0 = -4 for the
    // ground, and 0 - (-4) = 4 for the ball.
    EXPECT_NEAR(-4, seenByGround.relativeVelocity.y, 0.3f);
}

TEST_F(PhysicsContact, TheLayerMatrixSuppressesAPair) {
    enum class Ignore { Nothing, BySettings, ByCall, AfterTouching };
    for (Ignore how : {Ignore::Nothing, Ignore::BySettings, Ignore::ByCall, Ignore::AfterTouching}) {
        SCOPED_TRACE(static_cast<int>(how));
        Object& settingsObject = Make("Settings", {0, 0, 0});
        PhysicsSettings* settings = nullptr;
        if (how == Ignore::BySettings) {
            settings = settingsObject.AddComponent<PhysicsSettings>();
            // Listed as 9, 8 while the direct call below passes 8, 9; the order within a pair must
            // not matter.
            settings->ignoredLayerPairs = {{9, 8}};
            settings->SetEnabled(false);  // applies on enable
            settings->SetEnabled(true);
        }
        if (how == Ignore::ByCall) Physics().IgnoreLayerCollision(8, 9);
        BoxCollider& ground = Ground(0);
        ground.GetObject().SetLayer(9);
        CallbackLog& log = *ground.GetObject().AddComponent<CallbackLog>();
        RigidBody& ball = Ball("Ball", {0, 1, 0});
        ball.GetObject().SetLayer(8);
        RigidBody& other = Ball("OtherLayer", {3, 1, 0});
        Step(50);
        // Here the ball already rests on the floor, so ignoring the pair has to end a touch in
        // progress and let the ball fall through.
        if (how == Ignore::AfterTouching) {
            EXPECT_EQ(1, log.Count("contact Ball"));
            Physics().IgnoreLayerCollision(9, 8);
            Step(50);
        }
        const bool ignored = how != Ignore::Nothing;
        // A ball that lands rests with its centre near 0.5 m; an ignored one has fallen well below
        // the floor by now.
        EXPECT_EQ(!ignored, ball.Position().y > 0.4f) << ball.Position().y;
        if (how != Ignore::AfterTouching) {
            EXPECT_EQ(ignored ? 0 : 1, log.Count("contact Ball"));
        }
        // Layer 0 is not in the pair and still lands.
        EXPECT_GT(other.Position().y, 0.4f);
        EXPECT_EQ(1, log.Count("contact OtherLayer"));

        world.Destroy(settingsObject);
        world.Destroy(ground.GetObject());
        world.Destroy(ball.GetObject());
        world.Destroy(other.GetObject());
        Step();
        // A pair ignored by a direct call belongs to no object, so destroying the scene does not
        // undo it. Without the reset, the AfterTouching case would never get the first contact it
        // expects.
        Physics().ResetLayerCollisions();
        EXPECT_TRUE(Physics().LayersCollide(8, 9));
    }
}

}  // namespace
}  // namespace ss::test
