// The three camera rigs on small inline scenes: the main rig's easing and follow-height rule,
// Kamera_A's physics-step follow with its shake, field-of-view pulse and delayed teleport, and
// the plain follower.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/camera/Kamera_A.h"
#include "game/camera/MainCamera.h"
#include "game/camera/kamera_takip.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/core/scene_data_error.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene/camera_component.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

void ExpectNear(Vec3 expected, Vec3 actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The screen size and log level are global and outlive a test, so the destructor puts them back: a
// size left over from the field-of-view test would change fieldOfView in later ones. 1080 x 1920
// is the design aspect.
class CameraRigs : public ::testing::Test {
 protected:
    CameraRigs() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Warn);
    }
    ~CameraRigs() override {
        Log::SetLevel(LogLevel::Info);
        Screen::SetSize(1080, 1920);
    }
    Transform& At(const std::string& path) { return t.world.Find(path)->GetTransform(); }

    TestWorld t;
};

// ---- MainCamera ----

const char* kMainRig = R"({"objects": [
  {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "CameraComponent"}]},
  {"name": "Menu", "position": [10, 4, -20], "rotation": [10, 20, 0]},
  {"name": "Game", "position": [4, 6, -8], "rotation": [20, 0, 0]},
  {"name": "Rig", "components": [{"type": "MainCamera", "m_MainCamera": "Cam", "m_MenuTransform": "Menu",
     "m_GameTransform": "Game", "m_Factor": 2, "followHeight": 2}]},
  {"name": "Roster", "components": [{"type": "CharacterManager", "m_Characters": ["Figures/C0"], "m_TempPosY": 1}]},
  {"name": "Figures", "children": [{"name": "C0", "components": [{"type": "RagdollController", "m_Hips": "Figures/C0/Hips"}],
     "children": [{"name": "Hips", "components": [{"type": "SphereCollider", "radius": 0.2},
       {"type": "RigidBody", "mass": 3, "useGravity": false}]}]}]}
]})";

using MainRig = CameraRigs;

// Factor 2 x 0.1 s = 0.2, so the camera covers a fifth of the way: from (0, 0, -10) towards (10,
// 4, -20) it reaches (2, 0.8, -12).
TEST_F(MainRig, EasesTowardsTheMenuViewWithAClampedLerp) {
    t.world.LoadSceneJson(kMainRig);
    MainCamera* rig = MainCamera::_instance;
    ASSERT_NE(nullptr, rig);
    EXPECT_EQ(t.world.Find("Menu"), rig->m_targetTransform);
    const Vec3 start = At("Cam").Position();
    const Quat startRot = At("Cam").Rotation();
    t.RunFrames(1, 0.1);  // factor 2 x 0.1 s
    ExpectNear(Lerp(start, At("Menu").Position(), 0.2f), At("Cam").Position());
    EXPECT_LT(Angle(Lerp(startRot, At("Menu").Rotation(), 0.2f), At("Cam").Rotation()), 1e-3f);
}

// The share of the way is factor x frame time, capped at 1. 16 x 0.0625 is exactly 1 in binary;
// 100 x 0.02 = 2 would overshoot without the cap; 2 x 0.3 = 0.6 leaves 0.4 of 14.7 units, about
// 5.9, well over the 1 asked for below.
TEST_F(MainRig, AFactorTimesFrameTimeOfOneOrMoreLandsInOneFrame) {
    const struct {
        float factor;
        double dt;
    } cases[] = {{16, 0.0625}, {100, 0.02}, {2, 0.3}};  // 1, 2 and 0.6 (which does not land)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        TestWorld::Reset();
        World& fresh = t.world;
        fresh.LoadSceneJson(kMainRig);
        MainCamera::_instance->m_Factor = c.factor;
        fresh.Frame(c.dt);
        const bool lands = c.factor * static_cast<float>(c.dt) >= 1.0f;
        const float off = Distance(fresh.Find("Menu")->GetTransform().Position(),
                                   fresh.Find("Cam")->GetTransform().Position());
        if (lands) {
            EXPECT_LT(off, 1e-4f);
            EXPECT_LT(Angle(fresh.Find("Menu")->GetTransform().Rotation(),
                            fresh.Find("Cam")->GetTransform().Rotation()),
                      1e-2f);
        } else {
            EXPECT_GT(off, 1.0f);
        }
    }
}

// Hips above followHeight 2 shift the view by their whole height, not by the part over 2, so x
// jumps: 1.99 keeps the viewpoint's 4, 2.01 gives 4 - 2.01 = 1.99 and 3.5 gives 0.5. y stays at
// the viewpoint's 6, and z is the hips' 7 in place of the viewpoint's -8.
TEST_F(MainRig, TheGameViewKeepsTheHipsDepthAndSlidesSidewaysByTheWholeHeight) {
    const struct { float h, x; } cases[] = {{0.5f, 4}, {1.99f, 4}, {2.01f, 1.99f}, {3.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        TestWorld::Reset();
        World& fresh = t.world;
        fresh.LoadSceneJson(kMainRig);
        MainCamera* rig = MainCamera::_instance;
        CharacterManager::_instance->Active();
        rig->m_targetTransform = rig->m_GameTransform;  // what the play button does
        rig->m_Factor = 16;                             // x 1/16 s: lands on the goal
        RigidBody* hips =
            CharacterManager::_instance->m_TempCharacter->GetComponent<RagdollController>()->m_Hips;
        // The hips have gravity off in the scene, so this height still holds when the rig reads it
        // during the frame.
        hips->SetPosition({0, c.h, 7});
        fresh.Frame(0.0625);
        ExpectNear({c.x, 6, 7}, fresh.Find("Cam")->GetTransform().Position());
        EXPECT_LT(Angle(fresh.Find("Game")->GetTransform().Rotation(),
                        fresh.Find("Cam")->GetTransform().Rotation()),
                  1e-2f);
    }
}

// With the climb switched on, hips above followHeight raise the view by their height over it
// and leave its distance alone; below it the view is the viewpoint's.
TEST_F(MainRig, WithTheClimbTheGameViewRisesByTheHeightOverFollowHeight) {
    // Here just the part over 2 counts, unlike the sideways slide: 2.5 gives 6 + 0.5 = 6.5 and 5
    // gives 6 + 3 = 9. x keeps the viewpoint's 4 at all four heights.
    const struct { float h, y; } cases[] = {{0.5f, 6}, {1.99f, 6}, {2.5f, 6.5f}, {5, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        TestWorld::Reset();
        World& fresh = t.world;
        fresh.LoadSceneJson(kMainRig);
        MainCamera* rig = MainCamera::_instance;
        rig->riseWithFigure = true;
        // The rise eases by its own factor, so it too needs 16 x 1/16 = 1 to arrive within the
        // single frame.
        rig->riseFactor = 16;
        CharacterManager::_instance->Active();
        rig->m_targetTransform = rig->m_GameTransform;
        rig->m_Factor = 16;  // x 1/16 s: lands on the goal
        CharacterManager::_instance->m_TempCharacter->GetComponent<RagdollController>()->m_Hips->SetPosition(
            {0, c.h, 7});
        fresh.Frame(0.0625);
        ExpectNear({4, c.y, 7}, fresh.Find("Cam")->GetTransform().Position());
    }
}

// A shake moves the view off its eased pose for a moment of real time and leaves no drift.
TEST_F(MainRig, AShakeRidesOnTheViewAndLeavesNoDrift) {
    t.world.LoadSceneJson(kMainRig);
    MainCamera* rig = MainCamera::_instance;
    rig->m_Factor = 1000;  // the view sits on the menu viewpoint every frame
    t.RunFrames(1);
    const Vec3 still = At("Cam").Position();
    rig->Shake(1);
    EXPECT_TRUE(rig->Shaking());
    t.RunFrames(3);
    EXPECT_GT(Distance(still, At("Cam").Position()), 1e-3f) << "shaken";
    EXPECT_LE(Distance(still, At("Cam").Position()), rig->shakeStrength * 1.5f);
    rig->Shake(0.1f);  // a weaker one while it runs changes nothing
    t.RunFor(rig->shakeSeconds + 0.1);
    EXPECT_FALSE(rig->Shaking());
    t.RunFrames(1);
    ExpectNear(still, At("Cam").Position());
}

// A pulse breathes the field of view out by at most its strength and back to exactly where it
// was; a weaker request while one runs is left out, a stronger one takes over from the same rest.
TEST_F(MainRig, APulseWidensTheViewALittleAndReturnsExactly) {
    t.world.LoadSceneJson(kMainRig);
    MainCamera* rig = MainCamera::_instance;
    CameraComponent& cam = *rig->m_MainCamera;
    // Read once for all three cases. That works because a pulse must end on this exact value,
    // which the EXPECT_EQ in the loop checks without tolerance.
    const float rest = cam.VerticalFov();
    const struct {
        float first, second;  // the second comes a fifth of the way in
    } cases[] = {{1, 0}, {1, 0.5f}, {0.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        rig->Pulse(c.first);
        EXPECT_TRUE(rig->Pulsing());
        float widest = rest;
        // The cap of 600 frames ends the loop should a pulse not finish; the Pulsing() check then
        // fails instead of the test hanging.
        for (int frame = 0; rig->Pulsing() && frame < 600; ++frame) {
            if (frame == 6 && c.second > 0) rig->Pulse(c.second);
            t.RunFrames(1);
            widest = std::max(widest, cam.VerticalFov());
        }
        // The stronger request decides the peak, whichever comes first: 0.5 then 1 and 1 then 0.5
        // both allow the full pulseDegrees. Frames sample the curve and can miss its top, so 90
        // percent is enough.
        const float strongest = std::max(c.first, c.second) * rig->pulseDegrees;
        EXPECT_GT(widest, rest + 0.9f * strongest);
        EXPECT_LE(widest, rest + strongest + 1e-4f);
        EXPECT_FALSE(rig->Pulsing());
        EXPECT_EQ(rest, cam.VerticalFov());
    }
}

TEST_F(MainRig, WithoutAViewpointTheCameraStaysAndTheOperationsSwitchViews) {
    t.world.LoadSceneJson(kMainRig);
    MainCamera* rig = MainCamera::_instance;
    // With no target there is nothing to ease towards. Three frames at a share of 0.2 would
    // otherwise close nearly half the gap (1 - 0.8^3 = 0.488).
    rig->m_targetTransform = nullptr;
    t.RunFrames(3, 0.1);
    ExpectNear({0, 0, -10}, At("Cam").Position());
    rig->GameTarget();
    EXPECT_EQ(rig->m_GameTransform, rig->m_targetTransform);
    rig->FinishTarget();
    EXPECT_EQ(rig->m_GameTransform, rig->m_targetTransform);
    rig->MenuTarget();
    EXPECT_EQ(rig->m_MenuTransform, rig->m_targetTransform);
}

// ---- Kamera_A ----

std::string FollowRig(float speed, float fov) {
    // Kinematic bodies without gravity stay where the tests put them. Player (0, 1, 0) and Start
    // (0, 4, -6) fix the offset at (0, 3, -6), on which the positions expected below rest; moving
    // either one changes them.
    return R"({"objects": [
  {"name": "Player", "position": [0, 1, 0], "components": [{"type": "SphereCollider", "radius": 0.2},
     {"type": "RigidBody", "isKinematic": true, "useGravity": false}]},
  {"name": "Start", "position": [0, 4, -6], "rotation": [15, 0, 0]},
  {"name": "CamA", "components": [{"type": "RigidBody", "isKinematic": true, "useGravity": false},
     {"type": "CameraComponent", "designVerticalFov": )" +
           std::to_string(fov) + R"(},
     {"type": "Kamera_A", "player": "Player", "initialCameraPoint": "Start", "speed": )" +
           std::to_string(speed) + R"(}]}
]})";
}

class FollowRigTest : public CameraRigs {
 protected:
    // At the default speed one physics step gives a share of 50 x 0.02 = 1, so a follow step lands
    // on its goal. The pointers are fetched anew, since those into an earlier scene end with it.
    void Load(float speed = 50, float fov = 60) {
        t.world.LoadSceneJson(FollowRig(speed, fov));
        rig = t.world.Find("CamA")->GetComponent<Kamera_A>();
        cam = t.world.Find("CamA")->GetComponent<CameraComponent>();
        player = t.world.Find("Player")->GetComponent<RigidBody>();
    }
    Vec3 CamPos() { return At("CamA").Position(); }
    // Frames of one physics step each.
    void Steps(int n) {
        // ASSERT_EQ returns from Steps() alone; the calling test goes on with the failure
        // recorded. The check matters because the expected positions count follow steps, and a
        // frame with none or two would shift them.
        for (int i = 0; i < n; ++i) {
            t.RunFrames(1, 0.02);
            ASSERT_EQ(1, t.world.PhysicsStepsLastFrame());
        }
    }
    Kamera_A* rig = nullptr;
    CameraComponent* cam = nullptr;
    RigidBody* player = nullptr;
};

TEST_F(FollowRigTest, StartsAtTheStartPointAndFollowsEveryPhysicsStep) {
    Load(10);
    ExpectNear({0, 4, -6}, CamPos());
    EXPECT_LT(Angle(Quat::Euler(15, 0, 0), At("CamA").Rotation()), 1e-3f);
    ExpectNear({0, 3, -6}, rig->Offset());
    // The goal becomes (0, 1, 5) + (0, 3, -6) = (0, 4, -1). A share of 0.2 takes z from -6 to -5,
    // then by a fifth of the remaining 4 to -4.2.
    player->SetPosition({0, 1, 5});
    Steps(1);  // 0.02 s x 10: a fifth of the way
    ExpectNear({0, 4, -5}, CamPos());
    Steps(1);
    ExpectNear({0, 4, -4.2f}, CamPos());
}

TEST_F(FollowRigTest, AShakeSuspendsTheFollowThenTheRigCatchesUp) {
    Load();
    // The player moves and the shake starts with no frame between them, so the follow cannot step
    // first. The shake leaves z alone, which makes z the witness: it stays at -6 until the first
    // step after the shake takes it to -1.
    player->SetPosition({0, 1, 5});
    rig->CameraShaker();
    EXPECT_TRUE(rig->Shaking());
    t.RunFor(0.3);
    EXPECT_TRUE(rig->Shaking());
    EXPECT_FLOAT_EQ(-6, CamPos().z) << "the shake moves only x and y, and nothing follows";
    t.RunFor(0.15);
    EXPECT_FALSE(rig->Shaking());
    Steps(1);
    ExpectNear({0, 4, -1}, CamPos());
}

TEST_F(FollowRigTest, ALongFrameMovesTheShakeByTheWholeRandomPairXFirst) {
    Load();
    t.RunFrames(1, 0.05);
    const Vec3 before = CamPos();
    // Seeding comes after the frame and directly before the shake, so no other draw falls in
    // between. The copy draws x first and then y, as the rig does; swapped, each number would land
    // on the wrong axis.
    Random::Seed(7);
    Random same(7);
    const float rx = same.NextFloat(-1, 1);
    const float ry = same.NextFloat(-1, 1);
    rig->CameraShaker();  // the first shake step runs at once, with this 0.05 s frame
    ExpectNear(before + Vec3{rx, ry, 0}, CamPos());
}

TEST_F(FollowRigTest, ASecondShakeOrPulseWhileOneRunsIsIgnored) {
    Load(50, 64);
    t.RunFrames(1);
    rig->CameraShaker();
    rig->FovEfekt();
    // A shake lasts about 0.4 s. A second request at 0.2 s that restarted it would run to about
    // 0.6 s, so a still camera at 0.5 s shows that it was ignored.
    t.RunFor(0.2);
    rig->CameraShaker();
    t.RunFor(0.3);
    EXPECT_FALSE(rig->Shaking());
    // One shake of about 0.4 s, not a second one: from here on each frame's follow step lands on
    // the goal and nothing shakes the camera off it again.
    for (int i = 0; i < 12; ++i) {
        t.RunFrames(1);
        ExpectNear({0, 4, -6}, CamPos());
    }
    EXPECT_TRUE(rig->FovPulsing());
    // This is about 0.7 s into the pulse. A new one from here would last to about 1.7 s, but at
    // 1.2 s none may be running.
    rig->FovEfekt();  // in the return phase
    t.RunFor(0.5);
    EXPECT_FALSE(rig->FovPulsing()) << "one pulse of about 1 s";
    EXPECT_EQ(64.0f, cam->VerticalFov());
}

TEST_F(FollowRigTest, ThePulseStaysInItsRangeAndEndsExactlyWhereItStarted) {
    // One start lies below the range 60 to 70, one inside and one above it. The outer two show
    // that the clamp holds during the pulse alone: the end restores the starting 50 or 80, not a
    // clamped value.
    for (float start : {50.0f, 65.0f, 80.0f}) {
        SCOPED_TRACE(start);
        TestWorld::Reset();
        Load(50, start);
        t.RunFrames(1);
        rig->FovEfekt();
        EXPECT_GE(cam->VerticalFov(), 60.0f) << "the first clamp";
        EXPECT_LE(cam->VerticalFov(), 70.0f);
        std::vector<float> seen;
        while (rig->FovPulsing() && seen.size() < 200) {
            seen.push_back(cam->VerticalFov());
            t.RunFrames(1);
        }
        EXPECT_FALSE(rig->FovPulsing());
        EXPECT_NEAR(60, static_cast<int>(seen.size()), 4) << "about a second at 60 frames a second";
        EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 60.0f);
        EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 70.0f);
        EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 69.0f) << "it widens";
        EXPECT_EQ(start, cam->VerticalFov()) << "restored exactly";
        EXPECT_NEAR(start, cam->fieldOfView, 1e-3f) << "the design aspect's screen shows the design value";
    }
}

TEST_F(FollowRigTest, TeleportJumpsByTheOffsetFromWhereTheCameraIsAfterAGameTenthOfASecond) {
    Load();
    rig->KameraTeleport();
    EXPECT_TRUE(rig->Teleporting());
    // The camera is moved after the request, which tells apart the two places the jump could start
    // from. It starts from where the camera is when the delay ends: (2, 7, 3) + (0, 3, -6) = (2,
    // 10, -3).
    At("CamA").SetPosition({2, 7, 3});
    player->SetPosition({0, 1, 20});
    Steps(4);  // 0.08 s: pending, and the follow waits
    EXPECT_TRUE(rig->Teleporting());
    ExpectNear({2, 7, 3}, CamPos());
    int frames = 0;
    while (rig->Teleporting() && frames++ < 5) Steps(1);
    EXPECT_FALSE(rig->Teleporting());
    ExpectNear(Vec3{2, 7, 3} + rig->Offset(), CamPos());
    // The goal is now (0, 1, 20) + (0, 3, -6) = (0, 4, 14), reached in one step at speed 50.
    Steps(1);
    ExpectNear({0, 4, 14}, CamPos());  // then it follows again
}

TEST_F(FollowRigTest, TheTeleportWaitsWhileTheGameIsStopped) {
    Load();
    rig->KameraTeleport();
    Time::SetTimeScale(0);
    t.RunFor(1);
    EXPECT_TRUE(rig->Teleporting());
    Time::SetTimeScale(1);
    t.RunFor(0.15);
    EXPECT_FALSE(rig->Teleporting());
}

// ---- kamera_takip and the camera itself ----

TEST_F(CameraRigs, ThePlainFollowerEasesAtOnePerSecondTowardsItsOffset) {
    t.world.LoadSceneJson(R"({"objects": [
      {"name": "Player", "position": [1, 2, 3]},
      {"name": "Cam", "components": [{"type": "kamera_takip", "player": "Player"}]}]})");
    t.RunFrames(1, 0.25);
    // The camera starts at the origin and the share is 1 x 0.25. The goal (-4.4, 7, 5.5) is the
    // player's (1, 2, 3) plus an offset of (-5.4, 5, 2.5).
    ExpectNear(Vec3{-4.4f, 7, 5.5f} * 0.25f, At("Cam").Position());
    // A frame leaves three quarters of the gap, so after 41 frames less than 0.00001 of it remains
    // (0.75^41), well inside the tolerance.
    t.RunFrames(40, 0.25);
    ExpectNear({-4.4f, 7, 5.5f}, At("Cam").Position(), 1e-3f);
}

TEST_F(CameraRigs, TheCameraFitsItsDesignFieldOfViewToTheScreen) {
    t.world.LoadSceneJson(R"({"objects": [{"name": "Cam", "components": [
      {"type": "CameraComponent", "designVerticalFov": 50, "nearClip": 0.1, "farClip": 500}]}]})");
    CameraComponent* cam = t.world.Find("Cam")->GetComponent<CameraComponent>();
    EXPECT_NEAR(50, cam->fieldOfView, 1e-3f) << "on the design aspect";
    const struct {
        int w, h;
        bool wider;
    } screens[] = {{1080, 2400, true}, {1920, 1080, false}};
    for (const auto& s : screens) {
        Screen::SetSize(s.w, s.h);
        // The design value is set again after the size change; VerticalFov() returns it unchanged
        // while fieldOfView holds the fitted angle. A screen narrower than the design, 1080 / 2400
        // = 0.45 against 0.5625, needs a wider vertical angle to show the same width; the
        // landscape one does not.
        cam->SetVerticalFov(50);
        EXPECT_EQ(50, cam->VerticalFov());
        EXPECT_EQ(s.wider, cam->fieldOfView > 50) << s.w << "x" << s.h;
    }
    const Camera drawn = cam->ToRenderCamera();
    EXPECT_EQ(cam->fieldOfView, drawn.verticalFov);
    EXPECT_EQ(0.1f, drawn.nearClip);
    EXPECT_EQ(500, drawn.farClip);

    // A perspective projection breaks down with a near plane of 0, so such a scene is refused
    // while loading, before anything is drawn with it.
    EXPECT_THROW(t.world.LoadSceneJson(R"({"objects": [{"name": "Bad", "components": [
      {"type": "CameraComponent", "nearClip": 0}]}]})"),
                 SceneDataError);
}

}  // namespace
}  // namespace ss::test
