// The small screen behaviours: scene clock, hide timer, tutorial hint steps, dial, frame rate
// and the interstitial hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/AdsManager_A.h"
#include "game/screens/HideTimer.h"
#include "game/screens/TimeRecorder.h"
#include "game/screens/TutorialHide.h"
#include "game/screens/UITimer.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/image.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Collects log lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink keeps a pointer to this object, so a capture has to stay where it was built: a
        // copy would receive no lines, and its destructor would take the sink away from the first
        // one.
        Log::SetSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
    }
    // Replaces the lambda before the list it writes to is gone. An earlier sink is not put back,
    // so two captures must not overlap.
    ~LogCapture() { Log::SetSink(nullptr); }
    int Count(const std::string& line) const {
        int n = 0;
        // Compares whole lines, each match adding 1. A message with anything before or after the
        // expected text is not counted.
        for (auto& l : lines) n += l == line;
        return n;
    }
};

TEST(TimeRecorderTest, CountsGameTimeAndStandsStillWhilePaused) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [{"name": "Clock", "components": [{"type": "TimeRecorder"}]}]})");
    ASSERT_NE(nullptr, TimeRecorder::_instance);
    t.RunFor(1.0);
    const float afterOne = TimeRecorder::_instance->timer;
    EXPECT_NEAR(1.0f, afterOne, 0.02f);
    Time::SetTimeScale(0);  // the skin screen, say
    t.RunFor(2.0);
    // Exact equality on purpose: at scale 0 not even a small step may be added, while the running
    // checks allow 0.02.
    EXPECT_EQ(afterOne, TimeRecorder::_instance->timer);
    Time::SetTimeScale(0.5f);
    t.RunFor(1.0);
    // One second at half speed adds 0.5, so the clock reads about 1.5 and goes on from where it
    // stood.
    EXPECT_NEAR(afterOne + 0.5f, TimeRecorder::_instance->timer, 0.02f);
}

TEST(HideTimerTest, HidesAfterHideTimeCountedFromTheLatestEnable) {
    // Shown again by activating the object, or by enabling the behaviour alone.
    for (bool byObject : {true, false}) {
        SCOPED_TRACE(byObject ? "object" : "behaviour");
        TestWorld t;
        t.world.LoadSceneJson(R"({"objects": [
            {"name": "Hint", "components": [{"type": "HideTimer", "HideTime": 1.0}]}]})");
        Object& hint = *t.world.Find("Hint");
        auto* timer = hint.GetComponent<HideTimer>();
        t.RunFor(0.8);
        if (byObject) {
            // Off and on with no frame in between, so the restart has to come from the enabling
            // itself and not from a frame that saw the hint hidden.
            hint.SetActive(false);
            hint.SetActive(true);
        } else {
            // The object stays active here; only the behaviour is switched, which must restart the
            // count just the same.
            timer->SetEnabled(false);
            timer->SetEnabled(true);
        }
        t.RunFor(0.8);  // 1.6 s since load, 0.8 s since shown again
        EXPECT_TRUE(hint.ActiveSelf());
        // Now 1.1 s since the hint was shown again, past the HideTime of 1.0.
        t.RunFor(0.3);
        EXPECT_FALSE(hint.ActiveSelf());
    }
}

TEST(HideTimerTest, FollowsGameTime) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
        {"name": "Hint", "components": [{"type": "HideTimer", "HideTime": 1.0}]}]})");
    Time::SetTimeScale(0);
    // Three times the HideTime passes, but at scale 0 none of it counts.
    t.RunFor(3.0);
    EXPECT_TRUE(t.world.Find("Hint")->ActiveSelf());
    Time::SetTimeScale(1);
    t.RunFor(1.1);
    EXPECT_FALSE(t.world.Find("Hint")->ActiveSelf());
}

TEST(TutorialHideTest, HidesThenShowsTheFollowUpOnTheTutorialLevelOnly) {
    for (int level : {0, 1, 4}) {
        SCOPED_TRACE(level);
        TestWorld t;
        // Stored before the scene loads, so the behaviour finds the level however early it reads
        // it.
        Prefs::SetInt("level", level);
        t.world.LoadSceneJson(R"({"objects": [
            {"name": "Next", "active": false},
            {"name": "Hint", "components": [
                {"type": "TutorialHide", "time": 1.0, "timeShow": 2.0, "openedObject": "Next"}]}]})");
        Object& hint = *t.world.Find("Hint");
        Object& next = *t.world.Find("Next");
        // Both times count from the start: the checks at 0.9 s and 1.1 s lie on either side of the
        // hide at 1.0, and the one at 2.1 s comes just after the show at 2.0. Were timeShow
        // counted from the hide, Next would not be due before 3.0.
        t.RunFor(0.9);
        EXPECT_TRUE(hint.ActiveSelf());
        EXPECT_FALSE(next.ActiveSelf());
        t.RunFor(0.2);
        EXPECT_FALSE(hint.ActiveSelf());
        EXPECT_FALSE(next.ActiveSelf());
        t.RunFor(1.0);  // the show step runs although the hint has hidden itself
        // Hiding happens on all three levels; only level 0 brings up the follow-up.
        EXPECT_EQ(level == 0, next.ActiveSelf());
        EXPECT_FALSE(hint.ActiveSelf());
    }
}

TEST(TutorialHideTest, NoFollowUpHintIsFine) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
        {"name": "Hint", "components": [{"type": "TutorialHide", "time": 0.5, "timeShow": 1.0}]}]})");
    // Runs past both 0.5 and 1.0, so the show step falls due with no openedObject set and must do
    // nothing.
    t.RunFor(1.5);
    EXPECT_FALSE(t.world.Find("Hint")->ActiveSelf());
}

TEST(UITimerTest, DialTurnsWithTheFill) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
        {"name": "Fill", "components": [{"type": "Image", "fillMethod": "Radial360", "fillAmount": 0.25}]},
        {"name": "Dial", "components": [{"type": "UITimer", "filler": "Fill"}]}]})");
    Object& dial = *t.world.Find("Dial");
    t.RunFrames(1);
    Vec3 e = dial.GetTransform().LocalEulerAngles();
    EXPECT_NEAR(0, e.x, 1e-3f);
    EXPECT_NEAR(0, e.y, 1e-3f);
    // A quarter fill is 0.25 * 360 = 90 degrees, about z alone.
    EXPECT_NEAR(90, e.z, 1e-3f);
    // Half a fill gives 180. An angle added to the previous one would give 90 + 180 = 270, so this
    // also shows that the dial is set from the fill and not turned further by it.
    t.world.Find("Fill")->GetComponent<Image>()->SetFillAmount(0.5f);
    t.RunFrames(1);
    EXPECT_NEAR(180, dial.GetTransform().LocalEulerAngles().z, 1e-3f);
}

TEST(UITimerTest, WithoutAFillerTheDialStaysAndWarnsOnce) {
    TestWorld t;
    // Made before the load, so a warning given during loading is counted too. Being declared after
    // the world, it is destroyed first and stops listening before the world goes.
    LogCapture log;
    t.world.LoadSceneJson(R"({"objects": [{"name": "Dial", "components": [{"type": "UITimer"}]}]})");
    // Three frames, so a warning repeated on every frame would show up as more than one.
    t.RunFrames(3);
    EXPECT_EQ(1, log.Count("UITimer on Dial has no filler image"));
    EXPECT_NEAR(0, t.world.Find("Dial")->GetTransform().LocalEulerAngles().z, 1e-3f);
}

TEST(FrameRateTest, SetsSixtyOnItsFirstFrame) {
    TestWorld t;
    // Starts from another value, so the 60 below can only come from the behaviour.
    Application::SetTargetFrameRate(30);
    t.world.LoadSceneJson(R"({"objects": [{"name": "Fps", "components": [{"type": "FrameRate"}]}]})");
    t.RunFrames(1);
    EXPECT_EQ(60, Application::TargetFrameRate());
}

// The hook's panel is opened and closed six times; the scene is reloaded in between, and the
// reload's own ad manager gives way to the first one, so the count runs on.
TEST(InterPanelFinalTest, EveryThirdOpeningOfTheRunOffersAnInterstitial) {
    constexpr const char* kScene = R"({"objects": [
        {"name": "Ads", "components": [{"type": "AdsManager_A"}]},
        {"name": "Panel", "active": false, "components": [{"type": "InterPanelFinal"}]}]})";
    TestWorld t;
    LogCapture log;
    t.world.LoadSceneJson(kScene);
    AdsManager_A* first = AdsManager_A::Instance();
    ASSERT_NE(nullptr, first);
    std::vector<int> offered;  // "not ready" lines after each opening
    for (int i = 1; i <= 6; ++i) {
        if (i == 3) {
            t.world.LoadSceneJson(kScene);
            t.RunFrames(1);
            EXPECT_EQ(first, AdsManager_A::Instance());
            EXPECT_EQ(1u, t.world.FindComponents<AdsManager_A>().size());
        }
        Object& panel = *t.world.Find("Panel");
        panel.SetActive(true);
        // The log is never emptied, so this is a running total: it rises at the third opening and
        // at the sixth, and stays level in between.
        offered.push_back(log.Count("Interstitial is not ready."));
        panel.SetActive(false);
    }
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 2}), offered);
    // All six openings are counted, across the reload, and an offer does not set the count back.
    EXPECT_EQ(6, first->val);
}

TEST(AdsManagerTest, RewardedRemembersThePlacementAndReportsNoAd) {
    TestWorld t;
    LogCapture log;
    t.world.LoadSceneJson(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager_A"}]}]})");
    AdsManager_A::Instance()->ShowRewarded("X5");
    AdsManager_A::Instance()->ShowRewarded("Pose4");
    // The second request replaces the first placement, while each of the two logs its own line.
    EXPECT_EQ("Pose4", AdsManager_A::Instance()->currentRw);
    EXPECT_EQ(2, log.Count("Rewarded is not ready."));
}

}  // namespace
}  // namespace ss::test
