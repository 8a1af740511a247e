// Routines and delayed calls against the clock, under time scales 1, 0.3 and 0.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/probe.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ss::test {
namespace {

class Waiter : public Behaviour {
 public:
    // Frames stores frame numbers in this list instead, and Outer adds -1 as a marker that it
    // resumed.
    std::vector<double> stamps;  // real time at each resumption
    int steps = 0;

    // Stamps on both sides of the wait, so one entry means still waiting and two mean resumed.
    Routine GameWait(double s) {
        stamps.push_back(Time::RealTime());
        co_await WaitGameSeconds(s);
        stamps.push_back(Time::RealTime());
    }
    Routine RealWait(double s) {
        co_await WaitRealSeconds(s);
        stamps.push_back(Time::RealTime());
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            stamps.push_back(static_cast<double>(Time::FrameCount()));
        }
    }
    // The loop has no exit, so the routine ends just when something outside ends it: a stop, a
    // deactivation or the object's destruction.
    Routine EveryStep() {
        for (;;) {
            co_await NextPhysicsStep();
            ++steps;
        }
    }
    // The condition keeps the caller's pointer across frames, so the flag must outlive the routine
    // or the routine must be stopped first.
    Routine Until(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        stamps.push_back(Time::RealTime());
    }
    // GameWait adds its two stamps to the same list, so -1 in last place shows that the outer
    // routine resumed after the inner one had finished.
    Routine Outer() {
        RoutineHandle inner = StartRoutine(GameWait(0.5));
        co_await WaitRoutine(inner);
        stamps.push_back(-1);
    }

    int calls = 0;
    void Tick() { ++calls; }
};
// Invoke and InvokeRepeating refer to the method by this string.
SS_REGISTER(Waiter, Behaviour) { c.Operation("Tick", &Waiter::Tick); }

class Routines : public ::testing::Test {
 protected:
    // Each call makes a separate object, also named W, so two waits in one test do not mix their
    // stamps.
    Waiter& Make() {
        Object& o = t.world.CreateObject("W");
        return *o.AddComponent<Waiter>();
    }
    TestWorld t;
};

// The expected real time is gameWait divided by scale: 0.6 / 0.3 = 2.0 seconds. At scale 0 game
// time stands still and the wait never ends.
struct ScaleCase {
    float scale;
    double gameWait;
    double expectedRealSeconds;  // < 0: never within the run
};

class RoutineScales : public Routines, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineScales, GameWaitsScaleRealWaitsDoNot) {
    const ScaleCase& c = GetParam();
    Waiter& w = Make();
    Time::SetTimeScale(c.scale);
    w.StartRoutine(w.GameWait(c.gameWait));
    ASSERT_EQ(w.stamps.size(), 1u) << "start runs up to the first wait";
    Waiter& r = Make();
    r.StartRoutine(r.RealWait(0.5));
    t.RunFor(5.0, 0.01);
    if (c.expectedRealSeconds < 0) {
        EXPECT_EQ(w.stamps.size(), 1u);
    } else {
        ASSERT_EQ(w.stamps.size(), 2u);
        // Resumption falls on a frame boundary, so it may come up to one 0.01 frame late; the
        // extra 0.001 absorbs rounding. The stamp is compared with the clock itself, which must
        // therefore start at zero.
        EXPECT_NEAR(w.stamps[1], c.expectedRealSeconds, 0.011);
    }
    ASSERT_EQ(r.stamps.size(), 1u);
    EXPECT_NEAR(r.stamps[0], 0.5, 0.011);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScales,
                         ::testing::Values(ScaleCase{1.0f, 1.0, 1.0}, ScaleCase{0.3f, 0.6, 2.0},
                                           ScaleCase{0.0f, 0.1, -1}));

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    Waiter& w = Make();
    w.StartRoutine(w.Frames(3));
    t.RunFrames(5);
    // The first resumption comes in frame 1, not in the frame count of 0 at which the routine
    // started. Frames 4 and 5 add nothing because the loop has ended.
    EXPECT_EQ(w.stamps, (std::vector<double>{1, 2, 3}));
}

TEST_F(Routines, PhysicsWaitsResumeOncePerStepAndNotAtScaleZero) {
    Waiter& w = Make();
    w.StartRoutine(w.EveryStep());
    Time::SetFixedDeltaTime(0.02f);
    t.RunFrames(10, 0.02);
    EXPECT_EQ(w.steps, 10);
    t.RunFrames(1, 0.1);  // five steps in one frame
    EXPECT_EQ(w.steps, 15);
    // At scale 0 no game time builds up, so no step comes due, while unscaled time goes on.
    Time::SetTimeScale(0);
    t.RunFrames(10, 0.02);
    EXPECT_EQ(w.steps, 15);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_GT(Time::UnscaledDeltaTime(), 0.0f);
}

TEST_F(Routines, StopByHandleAndWaitForAnother) {
    Waiter& w = Make();
    bool flag = false;
    RoutineHandle h = w.StartRoutine(w.Until(&flag));
    t.RunFrames(2);
    EXPECT_TRUE(w.IsRoutineRunning(h));
    // Stopped before the flag is set, so a routine that was still alive would resume in the next
    // two frames and leave a stamp.
    w.StopRoutine(h);
    flag = true;
    t.RunFrames(2);
    EXPECT_TRUE(w.stamps.empty());
    EXPECT_FALSE(w.IsRoutineRunning(h));

    w.StartRoutine(w.Outer());
    t.RunFor(1.0);
    ASSERT_EQ(w.stamps.size(), 3u);
    EXPECT_EQ(w.stamps.back(), -1);
}

TEST_F(Routines, DeactivationEndsRoutinesDisablingDoesNot) {
    Waiter& w = Make();
    w.StartRoutine(w.EveryStep());
    // Disabling the behaviour leaves its routine running: five frames of one step each still count
    // five.
    w.SetEnabled(false);
    t.RunFrames(5, 0.02);
    EXPECT_EQ(w.steps, 5);
    w.SetEnabled(true);
    w.GetObject().SetActive(false);
    t.RunFrames(5, 0.02);
    w.GetObject().SetActive(true);
    t.RunFrames(5, 0.02);
    EXPECT_EQ(w.steps, 5) << "reactivation does not restart a routine";
    // The routine was removed when the object went inactive, not paused, so the scheduler holds
    // none.
    EXPECT_EQ(t.world.Routines().Count(), 0u);
    // Starting on an inactive object is refused.
    w.GetObject().SetActive(false);
    EXPECT_FALSE(w.StartRoutine(w.EveryStep()));
}

TEST_F(Routines, DelayedCallsRunInGameTimeAndSurviveDeactivation) {
    Waiter& w = Make();
    w.Invoke("Tick", 0.5f);
    w.InvokeRepeating("Tick", 1.0f, 0.25f);
    w.GetObject().SetActive(false);
    // Stops just short of the 0.5 call; the next 0.02 passes it. One more second reaches 1.51 and
    // adds the three repeats, which makes 1 + 3 = 4.
    t.RunFor(0.49, 0.01);
    EXPECT_EQ(w.calls, 0);
    t.RunFor(0.02, 0.01);
    EXPECT_EQ(w.calls, 1);
    t.RunFor(1.0, 0.01);  // repeats at 1.0, 1.25, 1.5
    EXPECT_EQ(w.calls, 4);
    Time::SetTimeScale(0);
    t.RunFor(1.0, 0.01);
    EXPECT_EQ(w.calls, 4);
    Time::SetTimeScale(1);
    EXPECT_TRUE(w.IsInvoking("Tick"));
    w.CancelInvoke("Tick");
    EXPECT_FALSE(w.IsInvoking());
    t.RunFor(1.0, 0.01);
    EXPECT_EQ(w.calls, 4);
}

TEST_F(Routines, DelayedCallsEndWithTheObject) {
    Waiter& w = Make();
    w.InvokeRepeating("Tick", 0.1f, 0.1f);
    t.RunFor(0.35, 0.01);
    // Copied before the destruction because w refers to a component that is gone afterwards. Calls
    // at 0.1, 0.2 and 0.3 fit into 0.35 seconds.
    int before = w.calls;
    EXPECT_EQ(before, 3);
    t.world.Destroy(w.GetObject());
    t.RunFor(1.0, 0.01);  // would crash under the sanitizer if the call outlived its target
    EXPECT_EQ(t.world.Find("W"), nullptr);
}

TEST_F(Routines, FrameTimeIsClampedAndStepsAreCapped) {
    Time::SetFixedDeltaTime(0.02f);
    Waiter& w = Make();
    w.StartRoutine(w.EveryStep());
    // Game time advances by the clamped amount and real time by the full two seconds. The step
    // count equals the cap exactly, so the clamped time must hold at least that many 0.02 steps.
    t.world.Frame(2.0);  // a stall
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::kMaximumDeltaTime);
    EXPECT_EQ(w.steps, Time::kMaxPhysicsStepsPerFrame);
    EXPECT_NEAR(Time::GameTime(), Time::kMaximumDeltaTime, 1e-6);
    EXPECT_NEAR(Time::RealTime(), 2.0, 1e-9);
}

}  // namespace
}  // namespace ss::test
