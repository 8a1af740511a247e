// The figure's physics step, spin, pose blending, death, relaxing, guided jump and jump gift, on
// the fixture figure above its trampoline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/camera/MainCamera.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "support/ragdoll_fixture.h"

namespace ss::test {
namespace {

constexpr float kBase = 0.8f;  // the fixture's m_Force
constexpr float kG = 9.81f;
// In flight the figure may still turn about z, which is its flip. The upright lock freezes
// rotation altogether, and both keep the figure in its x plane.
constexpr Freeze kFlight = Freeze::PositionX | Freeze::RotationX | Freeze::RotationY;
constexpr Freeze kUpright = Freeze::PositionX | Freeze::Rotation;

void ExpectQuatNear(const Quat& a, const Quat& b, float tolerance = 1e-4f) {
    // Angle is compared in degrees, so the tolerance, given in radians, is scaled by 57.3. The
    // default 1e-4 allows about 0.006 degrees.
    EXPECT_LT(Angle(a, b), tolerance * 57.3f)
        << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", "
        << b.z << ", " << b.w << ")";
}

// ---------------------------------------------------------------- landing classification

TEST(LandingClassification, EulerZPicksHeadFirstThenThePlaneOffsetDecides) {
    // Head covers Euler z above 53 up to and including 143. Otherwise the offset r decides: foot
    // between -25 and 15, face between 15 and 120, back between -120 and -25, all with open ends.
    // The third argument comes back when no rule fits, and tuck is passed because no rule yields
    // it.
    const struct {
        float eulerZ, r;
        Status expected;
    } cases[] = {
        {53.0f, 0, Status::coll_foot},  // exactly 53° is not a head landing
        {53.01f, 0, Status::coll_head},
        {143.0f, 0, Status::coll_head},  // exactly 143° is
        {143.01f, 0, Status::coll_foot},
        {90.0f, 100, Status::coll_head},  // the head rule wins over the plane offset
        {0, 0, Status::coll_foot},
        {0, 14.99f, Status::coll_foot},
        {0, 15.0f, Status::tuck},  // exactly 15°: unchanged
        {0, 15.01f, Status::coll_face},
        {0, 119.99f, Status::coll_face},
        {0, 120.0f, Status::tuck},
        {0, -24.99f, Status::coll_foot},
        {0, -25.0f, Status::tuck},  // exactly -25°: unchanged
        {0, -25.01f, Status::coll_back},
        {0, -119.99f, Status::coll_back},
        {0, -120.0f, Status::tuck},
        {0, 180.0f, Status::tuck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.eulerZ << " r " << c.r);
        EXPECT_EQ(c.expected, RagdollController::ClassifyLanding(c.eulerZ, c.r, Status::tuck));
    }
}

// A turn of t degrees gives a plane angle of 180 - t, wrapped: 40 gives 140 and 300 gives -120.
// SignedDelta is the second angle minus the first, wrapped the same way: from 170 to -20 is -190,
// which becomes 170.
TEST(LandingClassification, PlaneAnglesAndTheirSignedDifference) {
    EXPECT_NEAR(180.0f, std::fabs(RagdollController::PlaneAngle(Turned(0))), 1e-3f);
    EXPECT_NEAR(140.0f, RagdollController::PlaneAngle(Turned(40)), 1e-3f);
    EXPECT_NEAR(-120.0f, RagdollController::PlaneAngle(Turned(300)), 1e-3f);
    EXPECT_FLOAT_EQ(-40.0f, RagdollController::SignedDelta(180, 140));
    EXPECT_FLOAT_EQ(-40.0f, RagdollController::SignedDelta(-180, 140));
    EXPECT_FLOAT_EQ(180.0f, RagdollController::SignedDelta(0, -180));  // (-180, 180]
    EXPECT_FLOAT_EQ(170.0f, RagdollController::SignedDelta(170, -20));
    EXPECT_FLOAT_EQ(-170.0f, RagdollController::SignedDelta(-20, 170));
}

// The pointers rc and hips belong to the scene that Load built, so a test that resets the world
// inside a loop has to load again before it touches them.
class Figure : public FigureTest {};

// A turn of -60 is Euler z 300, outside the head range, and its offset of +60 falls in the face
// range. A turn of 90 also has an offset in the back range, but the head rule is asked first.
TEST_F(Figure, ALandingIsClassifiedFromTheHipsTurnAgainstTheUprightReference) {
    Load();
    const struct {
        float turn;  // world Euler z = turn, plane offset from upright = -turn
        Status expected;
    } cases[] = {
        {0, Status::coll_foot},   {10, Status::coll_foot}, {-10, Status::coll_foot},
        {40, Status::coll_back},  {90, Status::coll_head}, {140, Status::coll_head},
        {-60, Status::coll_face}, {-150, Status::tuck},  // plane offset 150°: no rule, unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        rc->m_Status = Status::tuck;
        // The step classifies with the flag left by the step before and then writes the flag anew,
        // so each pass has to set it again.
        rc->m_Coll = true;
        StepFrom(0.25f, -1, c.turn);
        EXPECT_EQ(c.expected, rc->m_Status);
    }
}

// testCube supplies the upright angle for the plane offset. Without it, only the Euler z rule can
// decide, so a turn of 90 is still a head landing while 0 and -60 leave the status as it was.
TEST_F(Figure, WithoutTheUprightReferenceOnlyHeadLandingsAreToldApart) {
    Load();
    rc->testCube = nullptr;
    for (auto [turn, expected] :
         {std::pair{0.0f, Status::tuck}, {90.0f, Status::coll_head}, {-60.0f, Status::tuck}}) {
        SCOPED_TRACE(turn);
        rc->m_Status = Status::tuck;
        rc->m_Coll = true;
        StepFrom(0.25f, -1, turn);
        EXPECT_EQ(expected, rc->m_Status);
    }
}

// Each row breaks one condition of the first one. The two rows around height 1 use the tutorial
// level, because elsewhere a descent that is not classified turns to fall and would hide the
// unchanged tuck. The rising row starts at 0.8, above the range where rising sets fallup.
TEST_F(Figure, LandingClassificationNeedsAFreeDescentNearTheSurface) {
    const struct {
        const char* what;
        int level;
        float h, vy;
        bool press, custom, coll;
        Status expected;
    } cases[] = {
        {"free descent", 2, 0.25f, -1, false, false, true, Status::coll_foot},
        {"held", 2, 0.25f, -1, true, false, true, Status::tuck},
        {"chosen status", 2, 0.25f, -1, false, true, true, Status::tuck},
        {"last step above 0.4", 2, 0.25f, -1, false, false, false, Status::tuck},
        {"rising", 2, 0.8f, 1, false, false, true, Status::tuck},
        {"at height 1 (tutorial: no fall either)", 0, 1.0f, -1, false, false, true, Status::tuck},
        {"just below 1 (tutorial)", 0, 0.99f, -1, false, false, true, Status::coll_foot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld::Reset();
        Load("", c.level);
        rc->m_Status = Status::tuck;
        rc->m_Press = c.press;
        rc->m_Custom = c.custom;
        rc->m_Coll = c.coll;
        StepFrom(c.h, c.vy);
        EXPECT_EQ(c.expected, rc->m_Status);
    }
}

// ---------------------------------------------------------------- bounce strength

TEST_F(Figure, GoodLandingsGrowTheBounceAndOtherLandingsResetIt) {
    Load();
    EXPECT_FLOAT_EQ(kBase, rc->tempForce);
    EXPECT_FLOAT_EQ(kBase, rc->tempForcex);
    // One bounce: up through the air (re-arms the update), then a touch-down turned by `turn`.
    auto land = [&](float turn) {
        // Rising at 0.8 re-arms onceJump without side effects: it is too high for the push below
        // 0.3 and for the change to fallup.
        StepFrom(0.8f, 1);
        EXPECT_TRUE(rc->onceJump);
        // Without the flag the landing would not be classified, and the strength would be worked
        // out from the wrong status.
        rc->m_Coll = true;
        StepFrom(0.25f, -1, turn);
        EXPECT_FALSE(rc->onceJump);
    };
    const float foot = 0, back = 40, head = 90, face = -60;
    const struct {
        float turn;
        float force, streak;  // m_Force and tempForcex after the landing
    } landings[] = {
        {foot, 1.44f * kBase, 1.44f * kBase},
        {foot, 1.728f * kBase, 1.728f * kBase},
        {head, 2.0f, kBase},  // restarts the streak
        {face, kBase, kBase},
        {back, 1.1025f * kBase, 1.1025f * kBase},
        {back, 1.157625f * kBase, 1.157625f * kBase},
        {foot, 1.38915f * kBase, 1.38915f * kBase},  // each further landing: its own factor once
        {face, kBase, kBase},
    };
    for (const auto& l : landings) {
        SCOPED_TRACE(l.turn);
        land(l.turn);
        EXPECT_NEAR(l.force, rc->m_Force, 1e-4f);
        EXPECT_NEAR(l.streak, rc->tempForcex, 1e-4f);
    }

    // A streak below the gift's new base is kept by foot and back landings, until another kind.
    rc->tempForcex = rc->m_Force = 4.32f;
    // The gift lifts the base to 5 while the streak stands at 4.32. Good landings leave such a
    // streak alone, the face landing sets it to the new base, and the next foot landing grows it
    // from there: 5 x 1.44 = 7.2.
    rc->ExtraJumpGift();
    const struct {
        float turn, force;
    } afterGift[] = {{foot, 4.32f}, {back, 4.32f}, {face, 5.0f}, {foot, 7.2f}};
    for (const auto& l : afterGift) {
        SCOPED_TRACE(l.turn);
        land(l.turn);
        EXPECT_NEAR(l.force, rc->m_Force, 1e-4f);
    }
}

// The band is open at both ends, and its exact edges are tested along with heights just inside and
// outside it.
TEST_F(Figure, TheBounceStrengthIsUpdatedOnlyStrictlyBetweenHeightsPointTwoAndPointThree) {
    Load();
    const struct {
        float h;
        bool updates;
    } cases[] = {{0.2f, false}, {0.3f, false}, {0.21f, true}, {0.29f, true}, {0.19f, false}, {0.31f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        // 1.3 is a marker that no rule produces. With the streak put back to the base, an update
        // always gives 1.44 x 0.8 = 1.152, so the two outcomes cannot be confused.
        rc->m_Force = 1.3f;
        rc->tempForcex = rc->tempForce;
        rc->onceJump = true;
        rc->m_Coll = true;
        StepFrom(c.h, -1);
        EXPECT_FLOAT_EQ(c.updates ? 1.44f * kBase : 1.3f, rc->m_Force);
        EXPECT_EQ(!c.updates, rc->onceJump);
    }

    // Once per descent: a second step in the band changes nothing.
    rc->onceJump = true;
    // This first step in the band uses up onceJump. The marker is set afterwards, so the step from
    // 0.22 would overwrite it if the flag did not hold.
    StepFrom(0.25f, -1);
    rc->m_Force = 1.3f;
    StepFrom(0.22f, -1);
    EXPECT_FLOAT_EQ(1.3f, rc->m_Force);

    // A step from above 0.3 to below 0.2 skips the band: the strength stays as it was.
    rc->onceJump = true;
    rc->m_Force = 1.3f;
    // At 10 m/s a 0.02 s step covers nearly 0.2 m, so the hips are seen at 0.35 and then below
    // 0.2, never inside the band. The assertion that follows confirms the jump over it before the
    // result is judged.
    StepFrom(0.35f, -10);
    ASSERT_LT(hips->Position().y, 0.2f);
    t.world.Frame(0.02);
    EXPECT_FLOAT_EQ(1.3f, rc->m_Force);
    EXPECT_TRUE(rc->onceJump);
}

// A held figure is not classified, so its status stays up, which is neither a foot nor a back
// landing. The update in the band therefore drops the grown strength of 1.152 back to 0.8.
TEST_F(Figure, HoldingThroughATouchDownResetsTheStrengthToTheBase) {
    Load();
    rc->tempForcex = rc->m_Force = 1.44f * kBase;
    rc->Turn(true);
    // The status changes only when the spin's short wait is over, so a frame has to pass before
    // the touch-down is staged.
    t.world.Frame(0.02);  // the spin routine's status (up) is in force
    rc->onceJump = true;
    rc->m_Coll = true;
    StepFrom(0.25f, -1);
    EXPECT_EQ(Status::up, rc->m_Status);
    EXPECT_FLOAT_EQ(kBase, rc->m_Force);
}

// ---------------------------------------------------------------- the rest of the step

TEST_F(Figure, AFootLandingLocksTheRotationNearTheSurface) {
    Load();
    const struct {
        Status status;
        float h, vy;
        bool locked;
    } cases[] = {
        {Status::coll_foot, 0.25f, -1, true},  {Status::coll_foot, 0.25f, 1, false},
        {Status::coll_foot, -0.15f, 1, true},  {Status::coll_foot, 0.35f, -1, false},
        {Status::coll_foot, -0.05f, 1, false}, {Status::coll_back, 0.25f, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.vy);
        rc->m_Status = c.status;
        // Without this flag the step would classify the landing or set fall or fallup, and the row
        // would no longer test the status it names.
        rc->m_Custom = true;  // keep the status through the step
        StepFrom(c.h, c.vy);
        EXPECT_EQ(c.locked ? kUpright : kFlight, hips->GetFreeze());
        EXPECT_FLOAT_EQ(c.locked ? 1.0f : 0.05f, hips->angularDrag);
    }
}

// Damping and drag apply whether or not the figure is held or in the tutorial; only the change to
// fall depends on those.
TEST_F(Figure, TheDescentIsDampedAboveLowHeightAndFallsOutsideTheTutorial) {
    const struct {
        const char* what;
        int level;
        bool press;
        Status expected;
    } cases[] = {
        {"free", 2, false, Status::fall},
        {"tutorial", 0, false, Status::tuck},
        {"held", 2, true, Status::tuck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld::Reset();
        Load("", c.level);
        rc->m_Status = Status::tuck;
        rc->m_Press = c.press;
        hips->SetPosition({0, 0.6f, 0});
        hips->SetRotation(Turned(0));
        // For the hips, y goes -2 / 1.1 = -1.818, gravity takes 0.196 to make -2.014, and drag
        // divides by 1.01 to give about -1.994. The sideways speed is damped too, which is why z
        // is not zero here.
        const Vec3 v{0, -2, 1};
        SetFigureVelocity(v);
        t.world.Frame(0.02);
        EXPECT_EQ(c.expected, rc->m_Status);
        EXPECT_FLOAT_EQ(0.5f, hips->drag) << "descending: m_MinDrag";
        // Only the hips are slowed (by 1.1, then their drag); gravity pulls every part.
        const Vec3 g{0, -kG * 0.02f, 0};
        const Vec3 expected =
            (v / 1.1f + g) * (hips->mass / (1 + 0.5f * 0.02f)) + (v + g) * (Mass() - hips->mass);
        // Total momentum is compared, not the hips' velocity, because the joints pass speed
        // between the parts within the step but leave the sum unchanged.
        EXPECT_NEAR(expected.y, Momentum().y, 0.05f);
        EXPECT_NEAR(expected.z, Momentum().z, 0.05f);
    }
}

// Both predictions follow the order of the step: push and gravity are added first, then drag
// divides. With the push the hips reach (1 + 0.8 - 0.196) / 1.002, about 1.6 m/s, and without it
// about 0.8.
TEST_F(Figure, RisingBelowPointThreeAddsTheBounceStrengthEveryStep) {
    Load();
    const float m = Mass(), mh = hips->mass, drag = 1 + 0.1f * 0.02f;  // rising: m_MaxDrag
    const float gravity = -kG * 0.02f;
    // Figure momentum after one step from 1 m/s up, with and without the hips' push.
    const float pushed = (1 + kBase + gravity) * mh / drag + (1 + gravity) * (m - mh);
    const float unpushed = (1 + gravity) * mh / drag + (1 + gravity) * (m - mh);

    rc->onceJump = false;
    // Nine is a marker that differs from the cap of 0.5, so the write in the rising branch shows
    // here, and its absence shows in the held case further down.
    hips->maxAngularVelocity = 9;
    StepFrom(0.1f, 1);
    EXPECT_NEAR(pushed, Momentum().y, 0.05f);
    EXPECT_TRUE(rc->onceJump);
    EXPECT_FLOAT_EQ(0.1f, hips->drag);
    EXPECT_FLOAT_EQ(0.5f, hips->maxAngularVelocity) << "m_ForceAngVelocity when not held";
    EXPECT_EQ(Status::fallup, rc->m_Status);

    rc->m_Status = Status::fall;
    // Height 0.35 lies between the two limits: too high for the push below 0.3, but low enough for
    // the change to fallup, which ends at 0.7.
    StepFrom(0.35f, 1);
    EXPECT_NEAR(unpushed, Momentum().y, 0.05f) << "no push at 0.35";
    EXPECT_EQ(Status::fallup, rc->m_Status);

    rc->m_Status = Status::fall;
    StepFrom(0.75f, 1);
    EXPECT_EQ(Status::fall, rc->m_Status) << "above 0.7 the status stays";

    // Held: the push still comes, the angular cap and the status stay.
    rc->m_Press = true;
    rc->m_Status = Status::up;
    hips->maxAngularVelocity = 9;
    StepFrom(0.1f, 1);
    EXPECT_NEAR(pushed, Momentum().y, 0.05f);
    EXPECT_FLOAT_EQ(9, hips->maxAngularVelocity);
    EXPECT_EQ(Status::up, rc->m_Status);

    // Standing still vertically: neither branch runs.
    rc->m_Press = false;
    // The drag of 0.33 equals neither the rising 0.1 nor the descending 0.5, so either branch
    // would be noticed. The cleared onceJump does the same for the re-arming.
    hips->drag = 0.33f;
    rc->onceJump = false;
    StepFrom(0.25f, 0);
    EXPECT_FLOAT_EQ(0.33f, hips->drag);
    EXPECT_FALSE(rc->onceJump);
}

// The flag reads the height from before the step moves the hips. A start at 0.41 ends near 0.39,
// yet the flag stays false; a start at exactly 0.4 counts as low.
TEST_F(Figure, TheCollisionFlagFollowsHeightPointFour) {
    Load();
    for (auto [h, coll] : {std::pair{0.4f, true}, {0.41f, false}, {0.1f, true}, {1.5f, false}}) {
        SCOPED_TRACE(h);
        StepFrom(h, -1);
        EXPECT_EQ(coll, rc->m_Coll);
    }
}

// Any one of the three flags is enough. The step starts at 0.1 and rises, where normally the push,
// fallup and the collision flag would all show.
TEST_F(Figure, TheFinalJumpDeathAndPoseFiguresSkipTheBounceLogic) {
    for (const char* flag : {"jumping", "dead", "isPose"}) {
        SCOPED_TRACE(flag);
        TestWorld::Reset();
        Load();
        const std::string f = flag;
        (f == "jumping" ? rc->jumping : f == "dead" ? rc->dead : rc->isPose) = true;
        rc->m_Status = Status::tuck;
        rc->m_Coll = false;
        // The drag is taken as the scene left it, because the skipped bounce logic is what would
        // otherwise set it to the rising value.
        const float drag = 1 + hips->drag * 0.02f;
        StepFrom(0.1f, 1);
        const float unpushed = (1 - kG * 0.02f) * (hips->mass / drag + Mass() - hips->mass);
        EXPECT_NEAR(unpushed, Momentum().y, 0.05f) << "no push";
        EXPECT_EQ(Status::tuck, rc->m_Status);
        EXPECT_FALSE(rc->m_Coll);
        EXPECT_EQ(kFlight, hips->GetFreeze()) << "the rotation lock still runs";
    }
}

// Homing looks only at the sign of the depth difference: the same push of 0.12 m/s comes for a
// target at 2 and, reversed, at -2. The jump needs both a small depth difference and a low height,
// so 0.2 fails and 0 passes.
TEST_F(Figure, AWonLevelHomesOnTheLastTrampolineAndJumpsFromItsCentre) {
    Load(R"({"name": "Last", "position": [0, 0, 2]})");
    rc->lastTrambolin = t.world.Find("Last");
    // Move(0.6) in a step: 0.02 s x 0.6 x 10 added to the hips' speed along z.
    const float push = 0.02f * 0.6f * 10 * hips->mass;
    // Start height 0.8 while rising keeps the vertical push and the landing rules out, so the
    // momentum along z comes from homing alone.
    StepFrom(0.8f, 1);
    EXPECT_NEAR(0, Momentum().z, 1e-3f) << "no homing before the win";

    GameManager::_instance->win = true;
    StepFrom(0.8f, 1);
    EXPECT_NEAR(push, Momentum().z, 2e-3f) << "towards +z";
    rc->lastTrambolin->GetTransform().SetPosition({0, 0, -2});
    StepFrom(0.8f, 1);
    EXPECT_NEAR(-push, Momentum().z, 2e-3f);
    EXPECT_FALSE(rc->jumping);

    rc->lastTrambolin->GetTransform().SetPosition({0, 0, 0.05f});
    StepFrom(0.2f, -1);
    EXPECT_FALSE(rc->jumping) << "too high";
    StepFrom(0.0f, -1);
    EXPECT_TRUE(rc->jumping);
    EXPECT_EQ(Status::airwalk, rc->m_Status);
}

// The level disables a won figure: a hold under way is let go at once, and the homing and the
// guided jump still carry the figure, from the physics steps after the win.
TEST_F(Figure, AWonFigureIsDisabledYetHomesAndJumps) {
    Load(R"({"name": "Last", "position": [0, 0, 2]})");
    rc->lastTrambolin = t.world.Find("Last");
    const float push = 0.02f * 0.6f * 10 * hips->mass;
    rc->Turn(true);
    t.world.Frame(0.02);
    // The hold must really be spinning first. If the turn value were still 0, the checks after
    // disabling would pass without proving that anything was let go.
    ASSERT_NE(0, rc->m_TurnValue);
    GameManager::_instance->win = true;
    rc->SetEnabled(false);
    EXPECT_FALSE(rc->m_Press) << "the hold is let go";
    EXPECT_FLOAT_EQ(0, rc->m_TurnValue);
    EXPECT_EQ(Vec3::Zero(), hips->AngularVelocity());
    // Both calls are made directly on the disabled figure. They must do nothing, because input
    // could otherwise still steer it after the win, while the homing in the physics step goes on.
    rc->AddTorque();
    rc->Move(1);
    EXPECT_EQ(Vec3::Zero(), hips->AngularVelocity()) << "no spin reaches a disabled figure";
    EXPECT_NEAR(0, Momentum().z, 1e-3f) << "nor steering";

    StepFrom(0.8f, 1);
    EXPECT_NEAR(push, Momentum().z, 2e-3f) << "homing towards +z";
    rc->lastTrambolin->GetTransform().SetPosition({0, 0, 0.05f});
    StepFrom(0.0f, -1);
    EXPECT_TRUE(rc->jumping);
    EXPECT_EQ(Status::airwalk, rc->m_Status);
    EXPECT_FALSE(rc->Enabled());
    // The target is read after the jump has set airwalk, so a difference one frame later can only
    // come from blending towards that pose.
    const Quat before = Joint(0)->targetRotation;
    t.world.Frame(0.02);
    EXPECT_NE(before, Joint(0)->targetRotation) << "the jump's pose blends on the disabled figure";
}

// The key has to be queued and a frame run before the step sees it, and the same holds for the
// release. The win flag stays unset throughout, so the push of 0.02 x 0.6 x 10 = 0.12 m/s is due
// to the key.
TEST_F(Figure, HoldingKeyAHomesLikeAWin) {
    Load(R"({"name": "Last", "position": [0, 0, 2]})");
    rc->lastTrambolin = t.world.Find("Last");
    Input::QueueKey("A", true);
    t.world.Frame(0.02);
    StepFrom(0.8f, 1);
    EXPECT_NEAR(0.12f * hips->mass, Momentum().z, 2e-3f);
    Input::QueueKey("A", false);
    t.world.Frame(0.02);
    StepFrom(0.8f, 1);
    EXPECT_NEAR(0, Momentum().z, 1e-3f);
}

// The view covers 2 x 0.02 = 0.04 of the remaining distance in a step, which from 0 towards depth
// 1 is 0.04. Its x and y are the designer's and must not follow the hips.
TEST_F(Figure, TheGameViewFollowsTheHipsDepthAtTwiceTheStepTime) {
    Load(R"({"name": "Rig", "components": [{"type": "MainCamera", "m_GameTransform": "View"}]},
            {"name": "View", "position": [3, 2, 0]})");
    Transform& view = t.world.Find("View")->GetTransform();
    hips->SetPosition({0, 0.8f, 1});
    t.world.Frame(0.02);
    EXPECT_NEAR(0.04f, view.Position().z, 1e-5f);
    EXPECT_FLOAT_EQ(3, view.Position().x);
    EXPECT_FLOAT_EQ(2, view.Position().y);
    rc->isPose = true;  // keep the figure's own bounce out of it; the camera still follows
    for (int i = 0; i < 60; ++i) t.world.Frame(0.02);
    EXPECT_NEAR(hips->Position().z, view.Position().z, 0.05f);
}

// ---------------------------------------------------------------- spin

TEST_F(Figure, AHoldSpinsTheWayTheFigureWasTurningAndAReleaseStopsIt) {
    // About 7° per step: fast enough that the joints' pull on the hips cannot turn it back.
    constexpr float kSpin = 6.0f;
    // The sign comes from the plain difference of the angles before and after one step, without
    // wrapping. From 10° to about 17° is +7 and gives 90; from 10° to about 3° is -7 and gives
    // -90. The last two rows pin what happens when the angle crosses 0.
    const struct {
        float startTurn, spin;  // degrees; rad/s about the flip axis (world x)
        float turnValue;
    } cases[] = {
        {10, kSpin, 90},  {10, -kSpin, -90},
        {180, kSpin, 90}, {359, kSpin, -90},  // 359° to about 6°: the plain difference is near -353
        {1, -kSpin, -90},                     // 1° to about 354°: +353 is more than 180
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startTurn);
        TestWorld::Reset();
        Load();
        // Both combo counters start at 4 so that the reset by a new hold can be seen.
        GameManager::_instance->ScoreCombo = 4;
        rc->m_ScoreAngCombo = 4;
        hips->SetRotation(Turned(c.startTurn));
        SpinFigure(c.spin);

        // Turn only records the start angle and opens the hold. Status and turn value are set
        // later by the routine, which is why they are checked after the next frame.
        rc->Turn(true);
        EXPECT_TRUE(rc->m_Press);
        EXPECT_TRUE(rc->m_Custom);
        EXPECT_FALSE(rc->onceturn);
        EXPECT_FLOAT_EQ(rc->m_TurnAngVelocity, hips->maxAngularVelocity);
        EXPECT_FLOAT_EQ(0, GameManager::_instance->ScoreCombo) << "a new hold starts a new combo";
        EXPECT_FLOAT_EQ(0, rc->m_ScoreAngCombo);
        EXPECT_NEAR(c.startTurn, rc->previousAngle, 1e-3f);

        t.world.Frame(0.02);  // one physics step, then the 0.01 s wait is over
        EXPECT_EQ(Status::up, rc->m_Status) << "the plain press's status + 1";
        EXPECT_FLOAT_EQ(c.turnValue, rc->m_TurnValue);

        // Pressing again while the routine runs starts none: the direction and start stay.
        SpinFigure(-c.spin);
        t.world.Frame(0.02);
        rc->Turn(true);
        EXPECT_NEAR(c.startTurn, rc->previousAngle, 1e-3f);
        t.world.Frame(0.02);
        t.world.Frame(0.02);
        EXPECT_FLOAT_EQ(c.turnValue, rc->m_TurnValue);

        rc->Turn(false);
        EXPECT_EQ(Status::fall, rc->m_Status);
        EXPECT_FALSE(rc->m_Press);
        EXPECT_FALSE(rc->m_Custom);
        EXPECT_FLOAT_EQ(0, rc->m_TurnValue);
        EXPECT_TRUE(rc->onceturn);
        EXPECT_EQ(Vec3::Zero(), hips->AngularVelocity());
        // Two more frames give a routine that was still alive the chance to write its turn value
        // again after the release.
        t.world.Frame(0.02);
        t.world.Frame(0.02);
        EXPECT_FLOAT_EQ(0, rc->m_TurnValue) << "the spin routine has ended";
    }
}

// A frame may pass without a physics step: the spin's direction then waits for the next step,
// since the hips have not moved yet and a difference of 0 would always spin the same way.
TEST_F(Figure, TheSpinDirectionIsReadOverAPhysicsStep) {
    // Two frames of 0.012 s separate the two clocks. After the first, the 0.01 s wait is over but
    // no 0.02 s step has run; after the second, 0.024 s have passed and exactly one step has.
    constexpr float kSpin = 6.0f;
    for (auto [spin, turnValue] : {std::pair{kSpin, 90.0f}, {-kSpin, -90.0f}}) {
        SCOPED_TRACE(spin);
        TestWorld::Reset();
        Load();
        hips->SetRotation(Turned(10));
        SpinFigure(spin);
        rc->Turn(true);
        // The step count is compared because the check rests on which frame contains the step. If
        // that timing changed, the assertions would stop the test instead of letting it judge the
        // wrong moment.
        const uint64_t steps = Time::PhysicsStepCount();
        t.world.Frame(0.012);  // past the 0.01 s wait, short of a 0.02 s step
        ASSERT_EQ(steps, Time::PhysicsStepCount());
        EXPECT_FLOAT_EQ(0, rc->m_TurnValue) << "undecided without a step";
        t.world.Frame(0.012);
        ASSERT_EQ(steps + 1, Time::PhysicsStepCount());
        EXPECT_FLOAT_EQ(turnValue, rc->m_TurnValue);
        EXPECT_EQ(Status::up, rc->m_Status);
    }
}

// The chosen status becomes the next one while held, grab_tuck to leg_grab_tuck. On release the
// tutorial level 0 leaves it there and level 2 sets fall, but both end the hold and the spin.
TEST_F(Figure, ReleasingKeepsTheHeldStatusOnlyInTheTutorial) {
    for (auto [level, expected] : {std::pair{0, Status::leg_grab_tuck}, {2, Status::fall}}) {
        SCOPED_TRACE(level);
        TestWorld::Reset();
        Load("", level);
        rc->CustomTurn(Status::grab_tuck);
        rc->Turn(true);
        t.world.Frame(0.02);
        EXPECT_EQ(Status::leg_grab_tuck, rc->m_Status);
        // A known spin is set just before the release, so the zero afterwards is the release's own
        // work and not the result of drag or joints.
        hips->SetAngularVelocity({3, 0, 0});
        rc->Turn(false);
        EXPECT_EQ(expected, rc->m_Status);
        EXPECT_FALSE(rc->m_Press);
        EXPECT_EQ(Vec3::Zero(), hips->AngularVelocity()) << "the spin stops at once";
    }
}

TEST_F(Figure, TheTorqueOfAHoldFollowsTheTurnValue) {
    Load();
    hips->SetRotation(Turned(0));
    hips->SetAngularVelocity(Vec3::Zero());
    // The cap is raised well above the expected 18 and 36 rad/s, since a lower one would clip the
    // result and hide the factor being tested.
    hips->maxAngularVelocity = 100;
    rc->AddTorque();
    EXPECT_EQ(Vec3::Zero(), hips->AngularVelocity()) << "no hold: nothing";
    // The turn value is set by hand, without a hold, to show that it alone drives the torque. No
    // frame runs in between, so no joint or drag alters the figures.
    rc->m_TurnValue = -90;
    rc->AddTorque();
    // The hips' forward axis is world x; 0.2 x -90 as a velocity change.
    EXPECT_NEAR(-18, hips->AngularVelocity().x, 1e-3f);
    rc->m_TurnValue = 90;
    hips->SetAngularVelocity(Vec3::Zero());
    // The argument scales the same 0.2 factor: 0.2 x 2 x 90 = 36 rad/s.
    rc->AddTorque2(2);
    EXPECT_NEAR(0.2f * 2 * 90, hips->AngularVelocity().x, 1e-3f) << "world right";
}

// ---------------------------------------------------------------- pose blending

TEST_F(Figure, EveryFrameTheJointsBlendTowardsTheirStatusTemplate) {
    // Falling uses its own rate, landings and fallup share the fast one, and the other statuses
    // use the general one. In a frame of 1/60 s the blend covers 4/60, 10/60 or 8/60 of the way.
    const struct {
        Status status;
        float rate;  // the fixture's m_AnimTimeFall 4, m_AnimTimeColl 10, m_AnimTime 8
    } cases[] = {{Status::fall, 4},    {Status::coll_head, 10}, {Status::coll_back, 10},
                 {Status::fallup, 10}, {Status::tuck, 8},       {Status::up, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        TestWorld::Reset();
        Load();
        rc->isPose = true;  // no bounce rule rewrites the status
        rc->CustomTurn(c.status);
        // The blend starts from the joint's current target, so the old values must be saved before
        // the frame to predict the new ones.
        Quat before[6];
        for (int i = 0; i < 6; ++i) before[i] = Joint(i)->targetRotation;
        t.world.Frame(1.0 / 60);
        const PoseTemplate& pose = rc->m_Positions[static_cast<size_t>(c.status)];
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(kFigureJoints[i]);
            ExpectQuatNear(Slerp(before[i], pose.joints[i].targetRotation, c.rate / 60.0f),
                           Joint(i)->targetRotation);
            // Drives are not blended: a joint takes on the template's stiffness in the first frame
            // while its target is still on the way.
            EXPECT_EQ(pose.joints[i].angularYZDrive, Joint(i)->angularYZDrive) << "copied at once";
        }
    }
}

// 0.3 x 8 = 2.4 would overshoot, so the blend has to stop at the whole way. Being exactly at tuck
// then makes it easy to tell that the statuses below change nothing.
TEST_F(Figure, ALongFrameReachesTheTemplateAndAStatusWithoutOneKeepsThePose) {
    Load();
    rc->isPose = true;
    rc->CustomTurn(Status::tuck);
    t.world.Frame(0.3);  // 0.3 s x 8 is more than the whole way
    const PoseTemplate& tuck = rc->m_Positions[static_cast<size_t>(Status::tuck)];
    for (int i = 0; i < 6; ++i) ExpectQuatNear(tuck.joints[i].targetRotation, Joint(i)->targetRotation);

    // The values lie past the last template and below the first one. Status is used as an index
    // into m_Positions, so both sides need the range check before the lookup.
    for (int s : {15, -1, 40}) {
        SCOPED_TRACE(s);
        rc->CustomTurn(static_cast<Status>(s));
        t.world.Frame(0.1);
        for (int i = 0; i < 6; ++i) {
            ExpectQuatNear(tuck.joints[i].targetRotation, Joint(i)->targetRotation);
            EXPECT_EQ(tuck.joints[i].angularYZDrive, Joint(i)->angularYZDrive);
        }
    }
}

// The hold adds 1 without asking whether a status follows: pos7 is 14 and becomes 15. That value
// has no name, so StatusName falls back to the number.
TEST_F(Figure, HoldingPoseSevenGivesStatusFifteen) {
    Load();
    rc->isPose = true;
    rc->CustomTurn(Status::pos7);
    rc->m_Press = true;
    rc->Turn(true);
    t.world.Frame(0.02);
    EXPECT_EQ(15, static_cast<int>(rc->m_Status));
    EXPECT_EQ("15", StatusName(rc->m_Status));
}

// ---------------------------------------------------------------- death and relaxing

TEST_F(Figure, DeathRelaxesEveryJointButTheHeadAndEndsTheAttempt) {
    Load();
    rc->Die();
    EXPECT_TRUE(rc->dead);
    EXPECT_FALSE(rc->Enabled());
    // Death must leave the flight constraints in place, not the upright lock of a foot landing, or
    // the limp body could not tumble.
    EXPECT_EQ(kFlight, hips->GetFreeze());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kFigureJoints[i]);
        ConfigurableJoint* j = Joint(i);
        EXPECT_EQ(Quat::Identity(), j->targetRotation);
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
    // Disabled, it blends no more: the relaxed targets stay.
    t.world.Frame(0.1);
    EXPECT_EQ(Quat::Identity(), Joint(0)->targetRotation);
}

// Levels 0-1 plain, 2 bonus, 3 boss; the roster's live figure is the scene's Figure and its
// only roster character is another copy of the fixture figure.
const char* kLevelsAndRoster = R"(
    {"name": "Levels", "components": [{"type": "LevelManager",
        "m_Levels": ["Levels/L0", "Levels/L1", "Levels/L2", "Levels/L3"], "m_Trambolins": ["Levels/T0"]}],
     "children": [
       {"name": "L0", "components": [{"type": "Level"}]},
       {"name": "L1", "components": [{"type": "Level"}]},
       {"name": "L2", "components": [{"type": "Level", "m_system": {"bonus": true, "bonusTime": 30}}]},
       {"name": "L3", "components": [{"type": "Level", "m_system": {"boss": true, "bossTime": 30}}]},
       {"name": "T0"}]},
    {"name": "Roster", "components": [{"type": "CharacterManager", "m_Characters": ["Roster/Spare"],
        "m_TempCharacter": "Figure"}],
     "children": [{"prefab": "Ragdoll", "name": "Spare"}]})";

// Each row blocks death for one reason: level 1 is ordinary but won, level 2 is a bonus level that
// is not won. The refusal has to come before any relaxing, so the joints are checked as well as
// the flags.
TEST_F(Figure, DeathChangesNothingOnceTheLevelIsWonOrInABonusLevel) {
    for (auto [level, won] : {std::pair{1, true}, {2, false}}) {
        SCOPED_TRACE(level);
        TestWorld::Reset();
        Load(kLevelsAndRoster, level);
        t.world.Frame(0.02);
        GameManager::_instance->win = won;
        // The target is read right before Die, with no frame between, so blending cannot change it
        // and any difference would come from relaxing.
        const Quat target = Joint(0)->targetRotation;
        rc->Die();
        EXPECT_FALSE(rc->dead);
        EXPECT_TRUE(rc->Enabled());
        EXPECT_EQ(target, Joint(0)->targetRotation) << "not relaxed either";
        EXPECT_EQ(JointMotion::Free, Joint(0)->angularZMotion);
        EXPECT_EQ(t.world.Find("Figure"), CharacterManager::_instance->m_TempCharacter);
    }
}

TEST_F(Figure, DeathInABossLevelSwapsInAFreshFigure) {
    Load(kLevelsAndRoster, 3);
    t.world.Frame(0.02);
    // After the swap rc and Joint still refer to this old figure. The new one has to be fetched
    // through m_TempCharacter.
    Object* old = t.world.Find("Figure");
    rc->Die();
    EXPECT_FALSE(old->ActiveSelf());
    // The dead flag stays false although the joints are relaxed. In a boss level a death costs
    // only the figure, so code that waits for the end of the attempt must not see one here.
    EXPECT_FALSE(rc->dead) << "play goes on";
    EXPECT_EQ(JointMotion::Limited, Joint(0)->angularZMotion) << "the old figure went limp";
    Object* fresh = CharacterManager::_instance->m_TempCharacter;
    ASSERT_NE(nullptr, fresh);
    EXPECT_NE(old, fresh);
    EXPECT_TRUE(fresh->ActiveInHierarchy());
    // The new figure must be both active and enabled, since an active figure with a disabled
    // controller could not be played.
    EXPECT_TRUE(fresh->GetComponent<RagdollController>()->Enabled());
}

// The scene is the same as in the boss test, with a spare in the roster. Only the kind of level
// differs, so the kept m_TempCharacter shows that the swap is tied to boss levels.
TEST_F(Figure, AnOrdinaryDeathEndsTheAttempt) {
    Load(kLevelsAndRoster, 1);
    t.world.Frame(0.02);
    rc->Die();
    EXPECT_TRUE(rc->dead);
    EXPECT_FALSE(rc->Enabled());
    EXPECT_EQ(t.world.Find("Figure"), CharacterManager::_instance->m_TempCharacter);
}

// Winning shares the relaxing step, with the head spared again, but must not set dead, because the
// level is over in the player's favour.
TEST_F(Figure, WinningRelaxesLikeDeathWithoutDying) {
    Load();
    rc->RagdollWin();
    EXPECT_FALSE(rc->dead);
    EXPECT_EQ(Quat::Identity(), Joint(1)->targetRotation);
    EXPECT_EQ(JointMotion::Limited, Joint(1)->angularZMotion);
    EXPECT_EQ(JointMotion::Free, Joint(5)->angularZMotion);
}

// ---------------------------------------------------------------- guided jump and gift

TEST_F(Figure, TheGuidedJumpSteersAlongItsCurvesThenPushesForwardOnce) {
    // The jump has two phases on one clock that runs at three times frame time, 0.05 for each
    // frame of 1/60 s. Below 2 the velocity is set along the curves, from there to the limit the
    // hips are pushed forward.
    Load();
    rc->isPose = true;
    hips->SetPosition({0, 0.2f, 1});
    t.world.Frame(1.0 / 60);
    // JumpPool stores the hips' position as the origin of the path, so it is read here with no
    // frame in between.
    const Vec3 start = hips->Position();
    rc->JumpPool();
    EXPECT_EQ(Status::airwalk, rc->m_Status);
    EXPECT_TRUE(rc->jumping);
    EXPECT_EQ(start, rc->jumperTempPos);

    int steering = 0, pushing = 0;
    for (int frame = 0; frame < 120 && rc->JumpTimer < rc->jumpLimitTime; ++frame) {
        // The clock is saved before the frame because the pass steers by the value it finds and
        // advances it afterwards. Using the new value would shift the goal by one frame.
        const float clock = rc->JumpTimer;
        const float pzBefore = Momentum().z;
        t.world.Frame(1.0 / 60);
        EXPECT_NEAR(clock + 3.0f / 60, rc->JumpTimer, 1e-4f);
        const Vec3 v = hips->Velocity();
        if (clock < 2) {
            ++steering;
            // Towards the curves' point at the new clock... of this pass (the clock before it grew).
            const float t01 = clock / 4;
            const Vec3 at = hips->Position();
            const Vec3 goal{at.x, 4 * rc->finalCurvey.Evaluate(t01),
                            start.z - 2.2f * rc->finalCurvez.Evaluate(t01)};
            EXPECT_NEAR(5, v.Length(), 1e-3f);
            EXPECT_GT(Dot(v.Normalized(), (goal - at).Normalized()), 0.99f);
        } else {
            // One frame adds 15 / 60 = 0.25 m/s to the hips. Gravity has no part along z, so the
            // figure's momentum there shows the push alone.
            ++pushing;
            // The hips gain 15 m/s² along the root's forward (+z); the joints share it out.
            EXPECT_NEAR(pzBefore + hips->mass * 15.0f / 60, Momentum().z, 0.02f);
        }
    }
    // Twenty frames move the clock by 1 and forty by 2. The tolerance of one frame allows for
    // rounding when 0.05 is added up to a limit.
    EXPECT_NEAR(20, steering, 1);
    EXPECT_NEAR(40, pushing, 1);
    EXPECT_GE(rc->JumpTimer, rc->jumpLimitTime);

    // Once per figure: the clock is never reset.
    SetFigureVelocity(Vec3::Zero());
    // JumpPool does not rewind JumpTimer, which is already past the limit, so neither phase runs
    // again. A figure can therefore make this jump once, and a new attempt needs a new figure.
    rc->JumpPool();
    t.world.Frame(0.02);
    EXPECT_NEAR(-kG * 0.02f * Mass(), Momentum().y, 0.05f) << "only gravity";
    EXPECT_NEAR(0, Momentum().z, 0.05f);
}

// The key leads to the same state as JumpPool: jumping set and status airwalk. It takes two
// frames, as the figure acts on the key only in the frame after the input arrives.
TEST_F(Figure, DeveloperKeyDStartsTheGuidedJump) {
    Load();
    Input::QueueKey("D", true);
    t.world.Frame(0.02);  // the key is down from this frame's input on
    EXPECT_FALSE(rc->jumping);
    t.world.Frame(0.02);
    EXPECT_TRUE(rc->jumping);
    EXPECT_EQ(Status::airwalk, rc->m_Status);
}

// The gift has two lifetimes: the markers go after 20 game seconds, the raised base of 5 stays.
// The streak is left at 4.32 because only a landing may change it.
TEST_F(Figure, TheJumpGiftRaisesTheBaseForTwentyGameSeconds) {
    Load(R"({"name": "Gift1", "active": false}, {"name": "Gift2", "active": false})");
    rc->jumpGifts = {t.world.Find("Gift1"), t.world.Find("Gift2")};
    EXPECT_FLOAT_EQ(kBase, rc->tempForce) << "the base comes from the scene at start";
    EXPECT_FLOAT_EQ(kBase, rc->tempForcex);
    rc->tempForcex = 4.32f;
    rc->ExtraJumpGift();
    EXPECT_FLOAT_EQ(5, rc->tempForce);
    EXPECT_FLOAT_EQ(4.32f, rc->tempForcex) << "the streak changes only at the next landing";
    EXPECT_TRUE(t.world.Find("Gift1")->ActiveSelf());
    EXPECT_TRUE(t.world.Find("Gift2")->ActiveSelf());

    rc->isPose = true;
    Time::SetTimeScale(0.5f);  // game time: the markers stay twice as long in real time
    // At half speed 39.9 real seconds are 19.95 game seconds, just short of 20. The next 0.2 bring
    // it to 20.05, so the two checks enclose the moment the markers go out.
    t.RunFor(39.9, 0.05);
    EXPECT_TRUE(t.world.Find("Gift1")->ActiveSelf());
    t.RunFor(0.2, 0.05);
    EXPECT_FALSE(t.world.Find("Gift1")->ActiveSelf());
    EXPECT_FALSE(t.world.Find("Gift2")->ActiveSelf());
    EXPECT_FLOAT_EQ(5, rc->tempForce) << "for the rest of this figure's life";
}

// ---------------------------------------------------------------- enabling

TEST_F(Figure, EnablingStartsTheScoreAfreshAndTheFigureFromRestStillFalling) {
    Load();
    t.world.Frame(0.02);
    rc->m_ScoreAng = 7;
    hips->SetVelocity({0, -3, 1});
    rc->SetEnabled(false);
    rc->SetEnabled(true);
    EXPECT_FLOAT_EQ(0, rc->m_ScoreAng);
    for (RigidBody* body : t.world.Find("Figure")->GetComponentsInChildren<RigidBody>()) {
        EXPECT_EQ(Vec3::Zero(), body->Velocity()) << body->GetObject().Name();
        EXPECT_FALSE(body->IsSleeping()) << body->GetObject().Name();
    }
    // Free fall over ten steps, 0.2 s, would be about 0.2 m. The check asks for only 0.05 m, which
    // leaves room for the damping and drag of a descent.
    const float h = hips->Position().y;
    for (int i = 0; i < 10; ++i) t.world.Frame(0.02);
    EXPECT_LT(hips->Position().y, h - 0.05f) << "gravity still pulls";
}

// The template poses one joint of six. Loading must refuse it with an error, because blending
// reads a target for every joint and would otherwise run past the end of the list during play.
TEST_F(Figure, ATemplateMustPoseEveryJoint) {
    const std::string broken =
        R"({"prefab": "Ragdoll", "name": "Broken", "components": [{"type": "RagdollController",
        "m_Positions": [{"joints": [{"targetRotation": [0, 0, 0]}]}]}]})";
    EXPECT_THROW(t.world.LoadSceneJson(RagdollScene(broken)), SceneDataError);
}

}  // namespace
}  // namespace ss::test
