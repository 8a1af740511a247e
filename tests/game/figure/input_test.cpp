// The touch controller (press, drag steering, release, the tutorial lesson) and the second touch
// behaviour (the tutorial's slow-motion turn and the developer rig), through real pointer events
// on a full-screen touch surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/figure/Controller.h"
#include "game/figure/TouchKontroller.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "support/input_scene.h"

namespace ss::test {
namespace {

const Vec2 kAt{540, 960};

class TouchInput : public FigureTest {
 protected:
    TouchInput() { t.world.GetSystem<EventSystem>(); }
    void LoadTouch(int level, const std::string& behaviours = R"({"type": "Controller"}, {"type": "Pose"})",
                   bool tutorialScreens = false) {
        std::string extra = std::string(kRosterWithLiveFigure) + "," + TouchSurface(behaviours);
        if (tutorialScreens) extra += std::string(",") + kTutorialScreens;
        Load(extra, level, tutorialScreens ? kScreensFirst : "");
        controller = t.world.Find("Canvas/Touch")->GetComponent<Controller>();
    }
    Object* Find(const std::string& path) { return t.world.Find(path); }
    // No bounce rule and no drag on the hips: along z only the steering pushes the figure.
    void Still() {
        rc->isPose = true;
        hips->drag = 0;
    }
    Controller* controller = nullptr;
};

TEST_F(TouchInput, APressStartsTheHoldOfTheSelectedPoseAndAReleaseEndsIt) {
    const struct {
        int selected;
        bool poseButtonOnSurface;
        Status atPress, held;
        bool spin;  // a spin routine runs (the roster's Turn was called)
    } cases[] = {
        {0, true, Status::turn, Status::up, true},
        {1, true, Status::airwalk, Status::grab_tuck, true},
        {2, true, Status::grab_tuck, Status::leg_grab_tuck, true},
        {3, true, Status::leg_grab_tuck, Status::relaxed, true},
        {7, true, Status::pos7, static_cast<Status>(15), true},
        // Poses 3 to 7 are the pose button's: alone, the controller only chooses status turn.
        {3, false, Status::turn, Status::turn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.selected << (c.poseButtonOnSurface ? " with" : " without") << " pose button");
        TestWorld::Reset();
        LoadTouch(2, c.poseButtonOnSurface ? R"({"type": "Controller"}, {"type": "Pose"})"
                                           : R"({"type": "Controller"})");
        Prefs::SetInt("Poseselected", c.selected);  // after the first run seeded it
        rc->isPose = true;                          // no bounce rule rewrites the status
        std::vector<std::string> lines;
        Log::SetLevel(LogLevel::Info);
        Log::SetSink([&](LogLevel, const std::string& line) { lines.push_back(line); });

        Press(kAt);
        t.world.Frame(0.005);
        EXPECT_EQ(c.atPress, rc->m_Status);
        EXPECT_TRUE(rc->m_Custom);
        EXPECT_EQ(c.spin, rc->m_Press);
        EXPECT_EQ(!c.spin, rc->onceturn);
        EXPECT_FLOAT_EQ(0, controller->timer);
        EXPECT_EQ(kAt, controller->firstPos);
        EXPECT_EQ(kAt, controller->LastPos);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "GetPoseSelected : " + std::to_string(c.selected)),
                  lines.end());
        t.world.Frame(0.02);
        EXPECT_EQ(c.held, rc->m_Status);

        Release(kAt);
        t.world.Frame(0.02);
        EXPECT_FALSE(rc->m_Press);
        EXPECT_FALSE(rc->m_Custom);
        EXPECT_EQ(Status::fall, rc->m_Status);
        EXPECT_EQ(Vec2{}, controller->firstPos);
        EXPECT_EQ(Vec2{}, controller->LastPos);
        Log::SetSink(nullptr);
    }
}

TEST_F(TouchInput, ADragSteersAlongTheTrampolineLineHarderTheFurtherTheFingerWent) {
    const struct {
        float dx;        // pixels from the press
        float perWidth;  // Move's argument per |dx| / screen width
    } cases[] = {{300, -1.4f}, {-300, 1.4f}, {3, -1.4f}, {-3, 1.4f}, {2, 0}, {-2, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        TestWorld::Reset();
        LoadTouch(2);
        Prefs::SetInt("Poseselected", 0);
        Still();
        Press(kAt);
        t.world.Frame(1.0 / 60);
        DragTo({kAt.x + c.dx, kAt.y + 40});  // only the horizontal travel counts
        t.world.Frame(1.0 / 60);
        EXPECT_EQ(kAt.x + c.dx, controller->LastPos.x);
        // Measured over one frame while the finger stays: the hips' push along z, no other
        // outside force acts along z up here.
        const float before = Momentum().z;
        t.world.Frame(1.0 / 60);
        const float move = c.perWidth * std::fabs(c.dx) / 1080.0f;
        EXPECT_NEAR(hips->mass * move * 10 / 60, Momentum().z - before, 2e-5f);
    }
}

TEST_F(TouchInput, NoSteeringOrSpinOnceTheFigureJumpsOrDies) {
    for (const char* flag : {"none", "jumping", "dead"}) {
        SCOPED_TRACE(flag);
        TestWorld::Reset();
        LoadTouch(2);
        Prefs::SetInt("Poseselected", 0);
        Still();
        Press(kAt);
        t.world.Frame(0.02);  // the spin's direction is chosen: +90 or -90
        DragTo({kAt.x + 300, kAt.y});
        t.world.Frame(0.02);
        const std::string f = flag;
        if (f == "jumping") rc->jumping = true;
        if (f == "dead") rc->dead = true;
        const float before = Momentum().z;
        t.world.Frame(0.02);
        // AddTorque adds 0.2 x 90 rad/s after the frame's step, so it shows above the step's cap.
        const bool applied = f == "none";
        EXPECT_EQ(applied, std::fabs(hips->AngularVelocity().x) > 15) << hips->AngularVelocity().x;
        EXPECT_EQ(applied, std::fabs(Momentum().z - before) > 1e-3f);
    }
}

TEST_F(TouchInput, AReleaseEndsTheHoldOnlyThroughAnOpenGate) {
    LoadTouch(2, R"({"type": "Controller"})");  // the pose button would end the hold itself
    Prefs::SetInt("Poseselected", 0);
    Press(kAt);
    t.world.Frame(0.02);
    controller->timer = 0.5f;  // as if the tutorial countdown had not run down
    Release(kAt);
    t.world.Frame(0.02);
    EXPECT_TRUE(rc->m_Press);
    EXPECT_EQ(Vec2{}, controller->LastPos);
}

TEST_F(TouchInput, TheLevelIsReadOnceAtCreation) {
    LoadTouch(2);
    Prefs::SetInt("Poseselected", 0);
    Still();
    EXPECT_EQ(2, controller->currentLevel);
    Press(kAt);
    t.world.Frame(1.0 / 60);
    DragTo({kAt.x + 300, kAt.y});
    t.world.Frame(1.0 / 60);
    Prefs::SetInt("level", 0);
    const float before = Momentum().z;
    t.world.Frame(1.0 / 60);
    EXPECT_LT(Momentum().z - before, -0.01f) << "still steering as in level 2";
}

// ---------------------------------------------------------------- the tutorial lesson

TEST_F(TouchInput, TheTutorialHoldRunsInSlowMotionBetweenTaps) {
    LoadTouch(0, R"({"type": "Controller"})", true);
    Object* hint = Find("TutTurn");
    Object* hint2 = Find("TutTurn2");
    Image* fill = Find("TimerTut")->GetComponent<Image>();
    ASSERT_TRUE(hint->ActiveSelf());

    // A tap on the hint starts the hold: normal time, the second hint, the countdown.
    Time::SetTimeScale(0.01f);
    Press(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_TRUE(controller->Tut1);
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_TRUE(hint2->ActiveSelf());
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
    EXPECT_TRUE(rc->m_Press) << "the tutorial hold is a spin hold, so the flips it turns count";

    t.RunFor(1.0);
    EXPECT_EQ(Status::turn, rc->m_Status) << "every physics step keeps the plain status";
    EXPECT_NEAR(1.0f, controller->newTimer, 0.02f);
    EXPECT_NEAR(0.06f / controller->newTimer, fill->FillAmount(), 1e-4f);
    // 0.03 every 0.03 s of game time; at 60 frames a second each wait ends on its second frame.
    EXPECT_NEAR(4 - 0.03f * 31, controller->timer, 0.04f);

    // Releasing ends the spin hold, shows the hint again and stops time; the hold status stays.
    Release(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_FALSE(controller->Tut1);
    EXPECT_FALSE(rc->m_Press);
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FLOAT_EQ(0, Time::TimeScale());
    EXPECT_EQ(Status::turn, rc->m_Status);

    // Once the gate has run out a release leaves the game near-frozen instead.
    Press(kAt);
    t.world.Frame(1.0 / 60);
    t.RunFor(4.0);
    ASSERT_LT(controller->timer, 0);
    Release(kAt);
    t.world.Frame(1.0 / 60);
    t.world.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(0.01f, Time::TimeScale());

    // A press while the hint is hidden does nothing in the tutorial.
    hint->SetActive(false);
    Press(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_FALSE(controller->Tut1);
    Release(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_TRUE(hint->ActiveSelf()) << "a release always shows the hint";

    // The won level's panel brings time back.
    Find("Final")->SetActive(true);
    t.world.Frame(1.0 / 60);
    t.world.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
}

TEST(TutorialSpin, TheTutorialFigureTurnsOnItsOwn) {
    // A figure of one ball (inertia 0.4 m r² = 0.032 about its forward axis), weightless.
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        TestWorld t;
        Prefs::SetInt("level", level);
        t.world.LoadSceneJson(std::string(R"({"objects": [)") + kRosterWithLiveFigure + R"(,
            {"name": "Figure", "components": [{"type": "RagdollController", "m_Hips": "Figure/Ball", "isPose": true}],
             "children": [{"name": "Ball", "position": [0, 5, 0], "rotation": [0, 90, 0], "components": [
               {"type": "SphereCollider", "radius": 0.2}, {"type": "RigidBody", "mass": 2, "useGravity": false}]}]},
            {"name": "Touch", "components": [{"type": "Controller"}]}]})");
        RigidBody* ball = t.world.Find("Figure/Ball")->GetComponent<RigidBody>();
        for (int i = 0; i < 3; ++i) t.world.Frame(0.02);
        // Torque 3 as a continuous force over the next step, from the first two frames' ends.
        EXPECT_NEAR(level == 0 ? 2 * 3 / 0.032f * 0.02f : 0, ball->AngularVelocity().x, 0.05f);
    }
}

// ---------------------------------------------------------------- the second touch behaviour

TEST_F(TouchInput, ATapOnTheHintPlaysFiveGameSecondsOfSlowMotionOnce) {
    LoadTouch(2, R"({"type": "TouchKontroller"})", true);
    auto* touch = Find("Canvas/Touch")->GetComponent<TouchKontroller>();
    Press(kAt);
    t.world.Frame(1.0 / 60);
    Release(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_FALSE(Find("TutTurn")->ActiveSelf());
    EXPECT_FLOAT_EQ(0.3f, Time::TimeScale());
    t.RunFor(3.0);  // 0.9 s of game time
    EXPECT_FLOAT_EQ(0.3f, Time::TimeScale());
    EXPECT_NEAR(5 - 0.9f - 0.01f, touch->timer, 0.03f);
    t.RunFor(14.0);  // past 5 s of game time
    EXPECT_LE(touch->timer, 0);
    EXPECT_FLOAT_EQ(1, Time::TimeScale());

    // The budget is spent: a later tap only puts time back to normal.
    Find("TutTurn")->SetActive(true);
    Time::SetTimeScale(0.5f);
    Press(kAt);
    t.world.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
    EXPECT_LE(touch->timer, 0);
}

TEST_F(TouchInput, TheDeveloperRigTucksOnKeyAAndThrowsTheFigureOnRelease) {
    LoadTouch(2,
              R"({"type": "TouchKontroller", "spine": "Figure/Hips/Spine", "upperLeg_L": "Figure/Hips/LegL",
                     "hips": "Figure/Hips", "speed": 2})");
    rc->SetEnabled(false);  // the rig alone moves the joints
    ConfigurableJoint* spine = Joint(0);
    ConfigurableJoint* leg = Joint(1);
    spine->targetRotation = Quat::Identity();
    leg->targetRotation = Quat::Identity();
    Input::QueueKey("A", true);
    t.world.Frame(0.02);
    for (int i = 0; i < 5; ++i) t.world.Frame(0.02);
    // 90°/s x speed 2 for five steps, towards 30° (spine) and 100° (leg).
    EXPECT_NEAR(18, Angle(Quat::Identity(), leg->targetRotation), 0.5f);
    EXPECT_NEAR(18, Angle(Quat::Identity(), spine->targetRotation), 0.5f);
    for (int i = 0; i < 10; ++i) t.world.Frame(0.02);
    EXPECT_NEAR(30, Angle(Quat::Identity(), spine->targetRotation), 0.5f) << "held at its tuck";

    Input::QueueKey("A", false);
    t.world.Frame(0.02);
    t.world.Frame(0.02);
    EXPECT_FLOAT_EQ(60, hips->maxAngularVelocity);
    for (int i = 0; i < 60; ++i) t.world.Frame(0.02);
    EXPECT_EQ(Quat::Identity(), spine->targetRotation) << "back to the starting pose";
    EXPECT_EQ(Quat::Identity(), leg->targetRotation);
}

}  // namespace
}  // namespace ss::test
