// The figure's hold, death and jump gift on a small free-floating figure: six parts jointed to
// the hips close to its centre with their drives off (so they hardly slow a spin), no gravity, so only the test and the controller move anything.
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"
#include "ragdoll/RagdollController.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Part i sits 0.03 * (i + 1) above the hips, from 0.03 to 0.18, so all six centres lie inside the
// hips' sphere of radius 0.2. The 40 degree target, the free motions and the force of 5000 are
// marks: the death tests look for them to tell a changed joint from one left alone.
std::string Part(int i) {
    const std::string n = std::to_string(i);
    return R"({"name": "P)" + n + R"(", "position": [0, )" + std::to_string(0.03 * (i + 1)) + R"(, 0],
      "components": [{"type": "SphereCollider", "radius": 0.01}, {"type": "RigidBody", "mass": 0.05, "useGravity": false},
        {"type": "ConfigurableJoint", "connectedBody": "Figure/Hips", "angularXMotion": "Free",
         "angularYMotion": "Free", "angularZMotion": "Free", "targetRotation": [0, 0, 40],
         "angularYZDrive": {"positionSpring": 0, "positionDamper": 0, "maximumForce": 5000}}]})";
}

// One loop builds both the child objects and the controller's joint list, so entry i is part Pi.
// That order matters because death treats the sixth joint differently. The hips' speed limit of 7
// differs from the turn speed of 11, so a hold that raises the limit can be seen.
std::string FigureScene() {
    std::string parts;
    std::string list;
    for (int i = 0; i < 6; ++i) {
        parts += (i ? "," : "") + Part(i);
        list += std::string(i ? "," : "") + "\"Figure/Hips/P" + std::to_string(i) + "\"";
    }
    return R"({"objects": [
    {"name": "Flow", "components": [{"type": "GameManager"}]},
    {"name": "Gift1", "active": false}, {"name": "Gift2", "active": false},
    {"name": "Figure", "components": [{"type": "RagdollController", "m_Hips": "Figure/Hips", "m_Force": 1.5,
        "m_MaxDrag": 0.7, "m_TurnAngVelocity": 11, "jumpGifts": ["Gift1", "Gift2"],
        "m_JointTransforms": [)" + list + R"(]}],
     "children": [{"name": "Hips", "components": [{"type": "SphereCollider", "radius": 0.2},
        {"type": "RigidBody", "mass": 3, "useGravity": false, "maxAngularVelocity": 7}],
       "children": [)" + parts + R"(]}]}
  ]})";
}

class Ragdoll : public ::testing::Test {
   protected:
    Ragdoll() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Warn);
    }
    // The log level is shared by the whole process, so it is set back for the tests that follow.
    ~Ragdoll() override { Log::SetLevel(LogLevel::Info); }

    // The frame has to run before a test reads values the controller sets at start, such as
    // `tempForce`. A test that depends on the level stores it before calling this. Both pointers
    // belong to the scene just loaded, so they are looked up again on every load.
    void Load() {
        t.world.LoadSceneJson(FigureScene());
        t.RunFrames(1, 0.02);
        rc = t.world.Find("Figure")->GetComponent<RagdollController>();
        hips = rc->m_Hips;
    }
    ConfigurableJoint* Joint(int i) {
        return t.world.Find("Figure/Hips/P" + std::to_string(i))->GetComponent<ConfigurableJoint>();
    }

    TestWorld t;
    RagdollController* rc = nullptr;
    RigidBody* hips = nullptr;
};

// The way of the spin can't be known at the press. The controller notes the angle, lets physics
// move the figure, and compares: from 10 degrees a small rise gives 90 and a small fall gives -90.
// A large jump means the angle wrapped past zero, so the sign is turned round.
TEST_F(Ragdoll, AHoldSpinsTheWayTheFigureWasTurningAndAReleaseStopsIt) {
    const struct {
        float startZ, spin;  // degrees, rad/s about world z
        float turnValue;
    } cases[] = {
        {10, 2, 90},
        {10, -2, -90},
        {0.5f, -2, -90},  // wraps from 0.5° to about 359.8°: the plain difference is large, so -90
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spin);
        // The rows share one test body, so each begins with a fresh world. Level 2 also keeps them
        // out of the tutorial, where a release leaves the status as it was.
        TestWorld::Reset();
        Prefs::SetInt("level", 2);
        Load();
        // Both combo values start at 4 so that the reset to 0 by the press can be seen.
        GameManager::_instance->ScoreCombo = 4;
        rc->m_ScoreAngCombo = 4;
        hips->SetRotation(Quat::Euler(0, 0, c.startZ));
        hips->SetAngularVelocity({0, 0, c.spin});

        rc->Turn(true);
        EXPECT_TRUE(rc->m_Press);
        EXPECT_TRUE(rc->m_Custom);
        EXPECT_FALSE(rc->onceturn);
        EXPECT_FLOAT_EQ(11, hips->maxAngularVelocity);
        EXPECT_FLOAT_EQ(0, GameManager::_instance->ScoreCombo) << "a new hold starts a new combo";
        EXPECT_FLOAT_EQ(0, rc->m_ScoreAngCombo);
        EXPECT_NEAR(c.startZ, rc->previousAngle, 1e-3f);

        t.RunFrames(1, 0.02);  // one physics step, then the 0.01 s wait is over
        EXPECT_EQ(Status::up, rc->m_Status) << "the plain press's status + 1";
        EXPECT_FLOAT_EQ(c.turnValue, rc->m_TurnValue);
        // The input calls this again while the finger stays down, and a repeat must not take a new
        // starting angle or start another spin.
        rc->Turn(true);  // still held: no second routine, same direction
        t.RunFrames(2, 0.02);
        EXPECT_FLOAT_EQ(c.turnValue, rc->m_TurnValue);

        // The release takes effect at once: status, flags and the figure's rotation are checked
        // before another frame runs.
        rc->Turn(false);
        EXPECT_EQ(Status::fall, rc->m_Status);
        EXPECT_FALSE(rc->m_Press);
        EXPECT_FALSE(rc->m_Custom);
        EXPECT_FLOAT_EQ(0, rc->m_TurnValue);
        EXPECT_TRUE(rc->onceturn);
        EXPECT_EQ(Vec3::Zero(), hips->AngularVelocity());
        // A spin routine still alive would set the turn value again in these frames.
        t.RunFrames(2, 0.02);
        EXPECT_FLOAT_EQ(0, rc->m_TurnValue) << "the spin routine has ended";
    }
}

// The held status is the chosen one plus one, here from grab_tuck to leg_grab_tuck. At level 0 the
// release clears the press but keeps that pose, where at level 2 it would change to fall.
TEST_F(Ragdoll, ReleasingInTheTutorialKeepsTheHeldStatus) {
    Prefs::SetInt("level", 0);
    Load();
    rc->m_TurnStatus = Status::grab_tuck;
    rc->Turn(true);
    t.RunFrames(1, 0.02);
    EXPECT_EQ(Status::leg_grab_tuck, rc->m_Status);
    rc->Turn(false);
    EXPECT_EQ(Status::leg_grab_tuck, rc->m_Status);
    EXPECT_FALSE(rc->m_Press);
}

// Death switches the controller off and freezes the hips sideways and in two rotations, leaving
// them free to fall and to turn about z.
TEST_F(Ragdoll, DeathRelaxesEveryJointButTheSixthAndEndsTheAttempt) {
    Prefs::SetInt("level", 2);
    Load();
    rc->Die();
    EXPECT_TRUE(rc->dead);
    EXPECT_FALSE(rc->Enabled());
    EXPECT_EQ(Freeze::PositionX | Freeze::RotationX | Freeze::RotationY, hips->GetFreeze());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ConfigurableJoint* j = Joint(i);
        EXPECT_EQ(Quat::Identity(), j->targetRotation);
        // The sixth joint gets its target rotation reset like the others, but its motion and drive
        // stay as the scene gave them.
        if (i == 5) {
            EXPECT_EQ(JointMotion::Free, j->angularZMotion);
            EXPECT_FLOAT_EQ(5000, j->angularYZDrive.maximumForce);
            continue;
        }
        EXPECT_EQ(JointMotion::Limited, j->angularXMotion);
        EXPECT_EQ(JointMotion::Limited, j->angularYMotion);
        EXPECT_EQ(JointMotion::Limited, j->angularZMotion);
        EXPECT_EQ((JointDrive{0.1f, 0, 200000}), j->angularXDrive);
        EXPECT_EQ((JointDrive{0.1f, 0, 200000}), j->angularYZDrive);
        EXPECT_EQ((SoftJointLimitSpring{2, 0.3f}), j->angularYZLimitSpring);
        EXPECT_EQ((SoftJointLimit{30, 0, 0}), j->angularZLimit);
    }
}

// A won level must not turn into a lost one, so Die returns without touching anything: the
// controller stays enabled and the joint keeps its 40 degree target.
TEST_F(Ragdoll, DeathIsIgnoredOnceTheLevelIsWon) {
    Prefs::SetInt("level", 2);
    Load();
    GameManager::_instance->win = true;
    rc->Die();
    EXPECT_FALSE(rc->dead);
    EXPECT_TRUE(rc->Enabled());
    EXPECT_EQ(Quat::Euler(0, 0, 40), Joint(0)->targetRotation) << "not relaxed either";
}

TEST_F(Ragdoll, TheJumpGiftRaisesTheBaseForTwentyGameSeconds) {
    Load();
    EXPECT_FLOAT_EQ(1.5f, rc->tempForce) << "the base comes from the scene at start";
    EXPECT_FLOAT_EQ(1.5f, rc->tempForcex);
    EXPECT_FLOAT_EQ(0.7f, hips->drag);
    // 4.32 stands for a streak already built up. It differs from both the old base of 1.5 and the
    // new one of 5, so any overwriting would show.
    rc->tempForcex = 4.32f;
    rc->ExtraJumpGift();
    EXPECT_FLOAT_EQ(5, rc->tempForce);
    EXPECT_FLOAT_EQ(4.32f, rc->tempForcex) << "the streak changes only at the next landing";
    EXPECT_TRUE(t.world.Find("Gift1")->ActiveSelf());
    EXPECT_TRUE(t.world.Find("Gift2")->ActiveSelf());

    // At half speed, twenty game seconds take forty real ones. After 39.9 real seconds 19.95 have
    // passed and the markers still show; 0.2 more makes 20.05 and they are gone.
    Time::SetTimeScale(0.5f);  // game time: the markers stay twice as long in real time
    t.RunFor(39.9, 0.05);
    EXPECT_TRUE(t.world.Find("Gift1")->ActiveSelf());
    t.RunFor(0.2, 0.05);
    EXPECT_FALSE(t.world.Find("Gift1")->ActiveSelf());
    EXPECT_FALSE(t.world.Find("Gift2")->ActiveSelf());
    EXPECT_FLOAT_EQ(5, rc->tempForce) << "for the rest of this figure's life";
}

// The controller is already enabled after the load, so it is switched off first to make the second
// call a real change.
TEST_F(Ragdoll, EnablingStartsTheScoreAfresh) {
    Load();
    rc->m_ScoreAng = 7;
    rc->SetEnabled(false);
    rc->SetEnabled(true);
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
}

}  // namespace
}  // namespace ss::test
