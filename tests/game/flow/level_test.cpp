// The level objectives: what each flag writes into the bar and the HUD, the object display and
// gift timers, the countdowns and the one completion, on a stand-in figure whose hips the test
// places.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/report_sections.h"
#include "platform/core/scene_data_error.h"
#include "platform/math/random.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/tween.h"
#include "support/level_scene.h"

namespace ss::test {
namespace {

// The leading comma lets this fragment follow entries already in the scene's list. The objects end
// up under Levels/Level0.
constexpr const char* kThreeCollectibles = R"(, {"name": "C0"}, {"name": "C1"}, {"name": "C2"})";
// A single field without braces, so each test can place it last in its own level settings and add
// the closing brace.
constexpr const char* kCollectRefs =
    R"("collectGO": ["Levels/Level0/C0", "Levels/Level0/C1", "Levels/Level0/C2"])";

class LevelTest : public LevelScene {};

TEST_F(LevelTest, FlipProgressIsDividedByStageAndTheDisplayStopsAtTheGoal) {
    Load({R"({"flip": true, "flipcount": 3, "Stage": 2,
              "flipCountText": "Canvas/FlipCount#Text", "flipCountTextRT": "Canvas/FlipGoal#Text"})"});
    Start();
    const struct {
        float score;
        // The bar divides whole flips by flipcount x Stage, here 3 x 2 = 6. A score of 1.7 counts
        // as 1 and gives 1/6, and 3 gives one half. The display stops at 3 while the bar goes on
        // to 6.
        float bar;
        const char* shown;
    } cases[] = {{0, 0, "0"}, {1.7f, 1.0f / 6, "1"}, {3, 0.5f, "3"}, {4, 4.0f / 6, "3"}, {6, 1, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        gm->Score = c.score;
        // The level reads the score in its frame update, so each new score needs one frame before
        // the bar and texts follow.
        t.RunFrames(1);
        EXPECT_NEAR(c.bar, Bar(), 1e-6);
        EXPECT_EQ(c.shown, TextOf("Canvas/FlipCount"));
        EXPECT_EQ("3", TextOf("Canvas/FlipGoal"));  // the goal, not the goal times Stage
        EXPECT_EQ("FLIP", TextOf("Canvas/FlipName"));
        EXPECT_TRUE(On("Canvas/P2"));
    }
}

TEST_F(LevelTest, FlipCountTweenReplaysEveryFrameUntilTheCountPassesTheGoal) {
    Load({R"({"flip": true, "flipcount": 3, "flipCountText": "Canvas/FlipCount#Text"})"});
    Start();
    Tween* tween = t.world.Find("Canvas/FlipCount")->GetComponent<Tween>();
    // Replaying restarts the tween each frame, so it can never complete, however long the level
    // runs.
    gm->Score = 3;  // at the goal: still replayed
    t.RunFor(1.5);
    EXPECT_FALSE(tween->IsComplete());
    gm->Score = 4;  // past it: left to finish
    // The same length of time is now enough, which shows that only the replay kept the tween from
    // completing above.
    t.RunFor(1.5);
    EXPECT_TRUE(tween->IsComplete());
}

TEST_F(LevelTest, ComboDisplayIsNotCapped) {
    Load({R"({"comboflip": true, "comboflipcount": 2, "Stage": 1,
              "flipCountText": "Canvas/FlipCount#Text", "flipCountTextRT": "Canvas/FlipGoal#Text"})"});
    Start();
    // Would overfill the goal of 2 if the level read it. The bar of one half below shows that only
    // ScoreCombo counts.
    gm->Score = 9;  // total flips do not matter here
    gm->ScoreCombo = 1;
    t.RunFrames(1);
    EXPECT_NEAR(0.5f, Bar(), 1e-6);
    gm->ScoreCombo = 5;
    t.RunFrames(1);
    // The count goes on past the goal of 2, unlike the plain flip display.
    EXPECT_EQ("5", TextOf("Canvas/FlipCount"));
    EXPECT_EQ("2", TextOf("Canvas/FlipGoal"));
    EXPECT_EQ("COMBO FLIP", TextOf("Canvas/FlipName"));
    // 5 of 2 would be 2.5, so the bar is clamped to 1.
    EXPECT_EQ(1.0f, Bar());
}

TEST_F(LevelTest, HeightIsSampledOnlyAfterADipBelowZero) {
    Load({R"({"highest": true, "highestCount": 1.5})"});
    // Placed before Start, so the hips are above the goal from the first frame and have never been
    // below zero.
    SetHipsY(2.0f);
    Start();
    t.RunFor(1.0);  // high from the start, never dipped: nothing sampled
    EXPECT_EQ(0.0f, Bar());
    EXPECT_EQ(0.0f, level->highestCountRt);
    EXPECT_FALSE(gm->win);

    // The dip arms the sampling, and the sample follows the hips even below zero.
    SetHipsY(-0.1f);
    t.RunFrames(1);
    EXPECT_FLOAT_EQ(-0.1f, level->highestCountRt);
    SetHipsY(2.0f);
    t.RunFrames(1);  // sampled above the goal; the bar follows a frame later
    EXPECT_EQ(0.0f, Bar());
    EXPECT_FLOAT_EQ(2.0f, level->highestCountRt);
    // The labels show the height times ten: the goal 1.5 reads 15 and the sample 2.0 reads 20.
    EXPECT_EQ("15", TextOf("Canvas/HighMeter"));
    EXPECT_EQ("20", TextOf("Canvas/YourMeter"));
    // The markers stand 400 units up per unit of height: 2.0 gives 800 here and the goal of 1.5
    // gives 600 below.
    EXPECT_FLOAT_EQ(800.0f, ui->yourHigh->GetObject().GetComponent<RectTransform>()->anchoredPosition.y);
    EXPECT_FLOAT_EQ(600.0f, ui->highGoal->GetObject().GetComponent<RectTransform>()->anchoredPosition.y);
    EXPECT_TRUE(On("Canvas/P3"));
    t.RunFrames(1);
    // The bar now works from the sample of the frame before. 2.0 over 1.5 is clamped to 1.
    EXPECT_EQ(1.0f, Bar());
    // The win comes in the same frame, because the full second run at the start is past the half
    // second that arms the completion.
    EXPECT_TRUE(gm->win);
}

TEST_F(LevelTest, OneBouncePerDip) {
    Load({R"({"jump": true, "jumpCount": 2})"});
    SetHipsY(1.0f);
    Start();
    t.RunFrames(2);
    // Hips above zero arm the next bounce. A dip counts only while this is set.
    EXPECT_TRUE(level->m_system.jumpOnce);
    SetHipsY(-0.2f);
    t.RunFrames(10);  // a long stay in the net is one bounce
    EXPECT_EQ(1, level->m_system.jumpCountRt);
    SetHipsY(0.0f);  // exactly 0 neither counts nor re-arms
    t.RunFrames(2);
    // A second dip with no rise above zero in between, so the count stays at 1.
    SetHipsY(-0.2f);
    t.RunFrames(2);
    EXPECT_EQ(1, level->m_system.jumpCountRt);
    EXPECT_EQ(0.0f, Bar());
    // A real rise re-arms the bounce, and the dip after it is the second one.
    SetHipsY(1.0f);
    t.RunFrames(1);
    SetHipsY(-0.2f);
    t.RunFrames(1);
    EXPECT_EQ(2, level->m_system.jumpCountRt);
    EXPECT_EQ(0.0f, Bar());  // reached, but the bar waits for the hips to rise
    t.RunFrames(1);
    EXPECT_EQ("2x", TextOf("Canvas/JumpGoal"));
    EXPECT_EQ("2x", TextOf("Canvas/JumpCount"));
    // The count is already 2. The bar is written only once the hips are above zero again.
    SetHipsY(1.0f);
    t.RunFrames(1);
    EXPECT_EQ(1.0f, Bar());
    EXPECT_TRUE(On("Canvas/P6"));
}

TEST_F(LevelTest, CollectIsJudgedOverFlip) {
    Load({std::string(R"({"collect": true, "collectCount": 2, "flip": true, "flipcount": 1, )") +
              kCollectRefs + "}",
          "", kThreeCollectibles});
    Start();
    // With flipcount 1 this is far beyond the flip goal, so a bar at 0 proves that the flip branch
    // does not decide.
    gm->Score = 5;  // the flip goal alone would fill the bar
    // Runs past the half second that arms the completion, so a missing win is not just an early
    // look.
    t.RunFor(1.0);
    EXPECT_EQ(0.0f, Bar());
    EXPECT_FALSE(gm->win);
    EXPECT_TRUE(On("Canvas/P0"));
    EXPECT_TRUE(On("Canvas/P2"));  // both panels show
    level->m_system.collectCountRt = 1;
    t.RunFrames(1);
    // One of two collected.
    EXPECT_NEAR(0.5f, Bar(), 1e-6);
    EXPECT_FALSE(gm->win);
}

TEST_F(LevelTest, CompletionIsArmedHalfASecondAfterStartAndFiresOnce) {
    // A height sample already above the goal fills the bar on the first frame.
    Load({R"({"highest": true, "highestCount": 1})", R"(, "highestCountRt": 2)", "", "", true});
    Start();
    // The bar is full from the start, yet the completion is not armed before half a second has
    // passed. Nothing may end the level until then.
    t.RunFor(0.45);
    EXPECT_EQ(1.0f, Bar());
    EXPECT_FALSE(gm->win);
    EXPECT_TRUE(rc->Enabled());
    EXPECT_FALSE(On("Confetti"));
    // Now 0.55 s have passed, so the armed completion finds the full bar. It sets the win, stops
    // the figure's controller and shows the confetti.
    t.RunFor(0.1);
    EXPECT_TRUE(gm->win);
    EXPECT_FALSE(rc->Enabled());
    EXPECT_TRUE(On("Confetti"));
    // Firing disarms the completion. That is what keeps a bar that stays full from completing the
    // level again.
    EXPECT_FALSE(level->CompletionArmed());
    // Switched off by hand, so a second completion would be seen turning it on again.
    t.world.Find("Confetti")->SetActive(false);
    t.RunFor(1.0);  // the bar is still full: no second completion
    EXPECT_FALSE(On("Confetti"));
}

TEST_F(LevelTest, BonusCountdownRunsFrom29To0ThenWins) {
    Load({R"({"bonus": true, "bonusTime": 30})"});
    Start();
    std::vector<std::string> seen;
    // At 60 frames a second this covers 31 s, one more than the countdown needs.
    for (int frame = 0; frame < 60 * 31; ++frame) {
        t.RunFrames(1);
        const std::string s = TextOf("Canvas/BonusTimer");
        // Keeps a text only when it differs from the last one, so the list holds each value once,
        // in order. The empty text before the first value is skipped.
        if (!s.empty() && (seen.empty() || seen.back() != s)) seen.push_back(s);
        // Frame 1770 is 29.5 s in: the last second is still running, so the level must not be won
        // yet.
        if (frame == 60 * 29 + 30) {
            EXPECT_FALSE(gm->win) << "won before the countdown ended";
        }
    }
    std::vector<std::string> expected;
    // Thirty texts for thirty seconds, starting at 29 because the first second is taken off before
    // the text is first shown.
    for (int i = 29; i >= 0; --i) expected.push_back("Time : " + std::to_string(i));
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(0.0f, ui->bonusTimerIm->FillAmount());
    EXPECT_EQ(0.0f, Bar());  // only the countdown ends a bonus level
    EXPECT_TRUE(gm->win);
    EXPECT_TRUE(On("Confetti"));
    EXPECT_TRUE(On("Canvas/P4"));
}

TEST_F(LevelTest, BonusTimerImageShowsTheShareOf30Seconds) {
    Load({R"({"bonus": true, "bonusTime": 12})"});
    Start();
    t.RunFrames(1);
    EXPECT_EQ("Time : 11", TextOf("Canvas/BonusTimer"));
    // The share is of a fixed 30 s and not of bonusTime: 11/30 here, where the level's own 12 s
    // would give 11/12.
    EXPECT_NEAR(11.0f / 30, ui->bonusTimerIm->FillAmount(), 1e-6);
}

TEST_F(LevelTest, TheBossClockEndsTheRaceForWhoeverLeadsOnPoints) {
    const struct {
        int me, enemy;
        // Only a strict lead wins. The ties 0 : 0 and 4 : 4 count as lost, just like 2 : 5.
        bool won;
    } cases[] = {{1, 0, true}, {0, 0, false}, {4, 4, false}, {2, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.me << " : " << c.enemy);
        Load({R"({"boss": true, "bossTime": 3})", "", "", "", true});
        Start();
        t.RunFrames(1);
        level->StartRoutine(level->BossCounter());  // as the opponent playback does once it is ready
        // The routine runs up to its first wait as soon as it is started, so the text is there
        // without another frame.
        EXPECT_EQ("Time : 2", TextOf("Canvas/BossTimer"));
        level->m_system.bossCountRt = c.me;
        level->m_system.bossCountEnemy = c.enemy;
        // The clock stands on 0 at this point, but the last second has not run out, so neither
        // result may show.
        t.RunFor(2.5);
        EXPECT_EQ("Time : 0", TextOf("Canvas/BossTimer"));
        EXPECT_FALSE(gm->win);
        EXPECT_FALSE(On("Canvas/Lost"));
        // Now 3.5 s have passed and the race of 3 s is over.
        t.RunFor(1.0);
        EXPECT_EQ(c.won, gm->win);
        EXPECT_EQ(!c.won, level->TimedOut());
        EXPECT_EQ(!c.won, On("Canvas/Lost")) << "a lost race ends the attempt";
        // Won or lost, the figure's controller is stopped.
        EXPECT_FALSE(rc->Enabled());
        EXPECT_EQ(c.won, On("Confetti"));
    }
}

TEST_F(LevelTest, CollectiblesShowOneAtATime) {
    Load({std::string(R"({"collect": true, "collectCount": 3, )") + kCollectRefs + "}", "",
          kThreeCollectibles});
    Start();
    t.RunFor(0.15);
    EXPECT_TRUE(On("Levels/Level0/C0"));
    EXPECT_FALSE(On("Levels/Level0/C1"));
    EXPECT_TRUE(On("Canvas/PoseOpen"));
    level->m_system.collectCountRt = 1;
    // The number collected so far is the index of the object to show: with 1 collected, C0 goes
    // off and C1 comes on.
    level->CollectShow();
    EXPECT_FALSE(On("Levels/Level0/C0"));
    EXPECT_TRUE(On("Levels/Level0/C1"));
    level->m_system.collectCountRt = 3;
    // 3 is past the last index of the three objects, so none is shown.
    level->CollectShow();
    for (const char* c : {"Levels/Level0/C0", "Levels/Level0/C1", "Levels/Level0/C2"})
        EXPECT_FALSE(On(c)) << c;
}

TEST_F(LevelTest, GiftButtonsComeAfterTheirDelays) {
    // The delays are random. A fixed seed makes each run draw the same ones.
    Random::Seed(7);
    Load({std::string(R"({"collect": true, "collectCount": 3, )") + kCollectRefs + "}", "",
          kThreeCollectibles});
    Start();
    t.RunFor(6.9);  // the cage comes after 7 to 29 s, the jump gift after 10 to 29 s
    EXPECT_FALSE(On("Canvas/WatchCave"));
    EXPECT_FALSE(On("Canvas/WatchJump"));
    // 9.9 s in total, just under the earliest moment for the jump gift. The cage may or may not be
    // there by now, so it is not checked.
    t.RunFor(3.0);
    EXPECT_FALSE(On("Canvas/WatchJump"));
    // 29.4 s in total, beyond the longest delay of 29 s, so both offers must be up whatever was
    // drawn.
    t.RunFor(19.5);
    EXPECT_TRUE(On("Canvas/WatchCave"));
    EXPECT_TRUE(On("Canvas/WatchJump"));
    level->m_system.collectCountRt = 1;
    level->CollectShow();  // every touch takes the offers away
    EXPECT_FALSE(On("Canvas/WatchCave"));
    EXPECT_FALSE(On("Canvas/WatchJump"));
}

TEST_F(LevelTest, HeightLevelsOfferOnlyTheJumpGiftAfter3Seconds) {
    Load({R"({"highest": true, "highestCount": 5})"});
    Start();
    t.RunFor(2.9);
    EXPECT_FALSE(On("Canvas/WatchJump"));
    EXPECT_FALSE(On("Canvas/PoseOpen"));
    // 3.2 s in total. The delay on these levels is a fixed one and much shorter than on collect
    // levels.
    t.RunFor(0.3);
    EXPECT_TRUE(On("Canvas/WatchJump"));
    // Goes beyond the 29 s in which a collect level would have offered the cage, so it is really
    // absent here.
    t.RunFor(30);
    EXPECT_FALSE(On("Canvas/WatchCave"));
}

TEST_F(LevelTest, BossPointsAreSharedAndStopAfterTheLast) {
    // The stored name labels the player's side of the score. The other side reads ENEMY.
    Prefs::SetString("PlayerName", "Ada");
    Load({R"({"boss": true, "bossTime": 60, "collectGO": ["Levels/Level0/C0", "Levels/Level0/C1"],
              "bossGO": ["Levels/Level0/Arena"]})",
          "", R"(, {"name": "C0"}, {"name": "C1"}, {"name": "Arena", "active": false})"});
    Start();
    t.RunFor(0.2);
    EXPECT_FALSE(t.world.Find("Figure")->ActiveSelf());  // until the opponent playback brings it back
    EXPECT_TRUE(On("Levels/Level0/Arena"));
    EXPECT_TRUE(On("Levels/Level0/C0"));
    EXPECT_EQ("Ada : 0", TextOf("Canvas/ScoreMe"));
    EXPECT_EQ("ENEMY : 0", TextOf("Canvas/ScoreEnemy"));
    EXPECT_TRUE(On("Canvas/P5"));

    // The points of both sides add up to the index of the next object: 0 + 1 = 1 brings up C1,
    // although the player has taken nothing.
    level->m_system.bossCountEnemy = 1;
    level->BossCollectShow();
    EXPECT_TRUE(On("Levels/Level0/C1"));
    EXPECT_EQ("ENEMY : 1", TextOf("Canvas/ScoreEnemy"));
    // Both taken: the scores still update, no further point comes up.
    t.world.Find("Levels/Level0/C0")->SetActive(false);
    t.world.Find("Levels/Level0/C1")->SetActive(false);
    // The sum is now 2, equal to the number of objects, so there is no next one to show.
    level->m_system.bossCountRt = 1;
    level->BossCollectShow();
    EXPECT_FALSE(On("Levels/Level0/C0"));
    EXPECT_FALSE(On("Levels/Level0/C1"));
    EXPECT_EQ("Ada : 1", TextOf("Canvas/ScoreMe"));
    EXPECT_EQ("ENEMY : 1", TextOf("Canvas/ScoreEnemy"));
}

TEST_F(LevelTest, TheHeadlessReportCarriesTheLevelsCounters) {
    Load({std::string(R"({"collect": true, "collectCount": 2, )") + kCollectRefs + "}", "",
          kThreeCollectibles});
    nlohmann::json report;
    ReportSections::WriteAll(report);
    // Reading a missing key of a json value yields null, so this holds whether the section is left
    // out or written as null.
    EXPECT_TRUE(report["level"].is_null());  // no level is active in the menu
    Start();
    t.RunFrames(1);
    level->m_system.collectCountRt = 1;
    // One frame lets the bar catch up with the count set by hand.
    t.RunFrames(1);
    ReportSections::WriteAll(report);
    EXPECT_EQ("Level0", report["level"]["name"]);
    EXPECT_EQ(1, report["level"]["collectCountRt"]);
    EXPECT_NEAR(0.5, report["level"]["bar"].get<double>(), 1e-6);
    // Lists the objectives whose flags are set on the level, here collect alone.
    EXPECT_EQ(nlohmann::json::array({"collect"}), report["level"]["objectives"]);
}

TEST(LevelDataTest, AZeroGoalOrStageIsASceneDataErrorNamingTheLevel) {
    const struct {
        // Each row sets one flag with a goal its progress cannot be measured by, mostly a zero
        // that would be a divisor. The last row asks for two collectibles but lists a single
        // object, which is an error as well.
        const char* system;
        const char* field;
    } cases[] = {
        {R"({"flip": true, "flipcount": 0})", "flipcount"},
        {R"({"flip": true, "flipcount": 2, "Stage": 0})", "Stage"},
        {R"({"comboflip": true, "comboflipcount": 0})", "comboflipcount"},
        {R"({"comboflip": true, "comboflipcount": 1, "Stage": 0})", "Stage"},
        {R"({"jump": true, "jumpCount": 0})", "jumpCount"},
        {R"({"motion": true, "motionCount": 0})", "motionCount"},
        {R"({"collect": true, "collectCount": 0})", "collectCount"},
        {R"({"collect": true, "collectCount": 2, "collectGO": ["Levels/Level0/Marker"]})", "collectGO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        // A new world for each row, so a load that failed halfway leaves nothing behind for the
        // next.
        TestWorld t;
        LevelSceneParts parts;
        parts.system = c.system;
        try {
            t.world.LoadSceneJson(LevelSceneJson(parts));
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            const std::string what = e.what();
            // The message has to name both the level and the field, so that a faulty entry can be
            // found in the scene data.
            EXPECT_NE(std::string::npos, what.find("Level0")) << what;
            EXPECT_NE(std::string::npos, what.find(c.field)) << what;
        }
    }
    // Flags that are not set need no goals.
    TestWorld t;
    LevelSceneParts parts;
    // The same zeros as above, but no flag uses them, so the load must accept them.
    parts.system = R"({"flipcount": 0, "Stage": 0})";
    EXPECT_NO_THROW(t.world.LoadSceneJson(LevelSceneJson(parts)));
}

}  // namespace
}  // namespace ss::test
