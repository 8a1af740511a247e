// The levels ask something of the player: left alone after the Play tap, every level but the
// tutorial is lost (a fall, a timed round's clock, a race the opponent leads at its end) or still
// unwon when the idle limit runs out (one case a stage, so the stages run side by side). A timed round that
// runs out says so and Retry plays it again. The tutorial teaches the hold: the player's first flip is
// counted and seen, and its hints take turns in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/level_bot.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "support/test_world.h"
#include "support/ui_tap.h"

namespace ss {
namespace {

constexpr int kLevelsPerStage = 5;
constexpr int kStages = 5;
// Game seconds an idle figure is given: longer than any level's countdown and than a steady
// player needs for the goals that can be met without a countdown.
constexpr double kIdleSeconds = 45;
constexpr double kFrame = 1.0 / 60.0;

struct IdleResult {
    bool won = false;
    bool lost = false;
    double seconds = 0;
    std::string points;  // a race's shared points at the end, "mine : the opponent's"
};

class IdleRun : public ::testing::TestWithParam<int> {
 protected:
    IdleRun() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~IdleRun() override { Log::SetLevel(LogLevel::Info); }

    void Start(int level) {
        test::TestWorld::Reset();
        PrefManager::SetLevel(level);
        t.world.LoadScene(0);
        t.RunFrames(1);
        ASSERT_EQ("", test::WhyNotPressable(t.world, "Canvas/MainPanel/Play"));
        if (const Level* l = Level::Current()) goal_ = LevelBot::Objective(*l);
        test::Tap(t, "Canvas/MainPanel/Play");
    }
    bool Showing(const std::string& path) {
        const Object* o = t.world.Find(path);
        return o && o->ActiveInHierarchy();
    }

    // Play is tapped on the stored level, and then nothing more.
    IdleResult Idle(int level) {
        IdleResult r;
        Start(level);
        while (r.seconds < kIdleSeconds) {
            t.RunFrames(1, kFrame);
            r.seconds += Time::DeltaTime();
            if (const Level* l = Level::Current(); l && l->m_system.boss)
                r.points = " " + std::to_string(l->m_system.bossCountRt) + " : " +
                           std::to_string(l->m_system.bossCountEnemy);
            const UIManager* ui = UIManager::_instance;
            if (GameManager::_instance && GameManager::_instance->win) {
                r.won = true;
                break;
            }
            if (ui && ui->lostPanel && ui->lostPanel->ActiveInHierarchy()) {
                r.lost = true;
                break;
            }
        }
        return r;
    }

    test::TestWorld t;
    std::string goal_;
};

TEST_P(IdleRun, NoLevelButTheTutorialIsWonWithoutInput) {
    const int first = GetParam() * kLevelsPerStage;
    for (int level = first; level < first + kLevelsPerStage; ++level) {
        if (level == 0) continue;  // the tutorial may wait for its lesson as long as it likes
        const IdleResult r = Idle(level);
        std::printf("level %d (%s): %s after %.1f s%s\n", level, goal_.c_str(),
                    r.won    ? "WON"
                    : r.lost ? "lost"
                             : "not won",
                    r.seconds, r.points.c_str());
        EXPECT_FALSE(r.won) << "level " << level << " (" << goal_ << ") is won without input after "
                            << r.seconds << " s";
        // A race always ends with its clock, inside the idle limit.
        if (goal_.rfind("boss", 0) == 0) {
            EXPECT_TRUE(r.lost) << "level " << level << " outlasts its clock";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, IdleRun, ::testing::Range(0, kStages));

using ContentLevels = IdleRun;

// The first level with stars against the clock: left alone it runs out of time, the lost panel
// says so, and Retry reloads straight into the same level.
TEST_F(ContentLevels, ATimedRoundThatRunsOutSaysSoAndRetryPlaysItAgain) {
    constexpr int kTimedStars = 8;  // four stars against the clock, before the second boss race
    const IdleResult r = Idle(kTimedStars);
    ASSERT_TRUE(r.lost) << goal_;
    ASSERT_NE(nullptr, Level::Current());
    EXPECT_TRUE(Level::Current()->TimedOut());
    t.RunFor(1.3);  // the beat before the panel's card
    EXPECT_EQ("TIME UP!", t.world.Find("Canvas/LostPanel/Card/Title")->GetComponent<Text>()->text);
    EXPECT_EQ("lost", UIManager::_instance->ShowingScreen());
    const int loads = t.world.SceneLoads();
    ASSERT_EQ("", test::WhyNotPressable(t.world, "Canvas/LostPanel/Card/Restart"));
    test::Tap(t, "Canvas/LostPanel/Card/Restart");
    t.RunFrames(1);
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_EQ("game", UIManager::_instance->ShowingScreen());
    EXPECT_EQ(kTimedStars, LevelManager::_instance->m_LevelId);
    ASSERT_NE(nullptr, Level::Current());
    EXPECT_FALSE(Level::Current()->TimedOut());
}

// The tutorial: the hints come one at a time; when it asks for the hold, a hold turns the
// figure, the flips are counted on the card and paid with a "+5", and the lesson's goal is won.
TEST_F(ContentLevels, TheTutorialCountsTheFirstFlipsOfTheHold) {
    Start(0);
    const char* hints[] = {"Canvas/GamePanel/TutLeftRight", "Canvas/GamePanel/TutTurn",
                           "Canvas/GamePanel/TutTurn2", "Canvas/GamePanel/TutJump"};
    auto hintsUp = [&] {
        int n = 0;
        for (const char* h : hints) n += Showing(h);
        return n;
    };
    bool asked = false;
    for (int frame = 0; frame < 60 * 8 && !asked; ++frame) {
        t.RunFrames(1);
        EXPECT_LE(hintsUp(), 1) << "frame " << frame;
        asked = Showing("Canvas/GamePanel/TutTurn");
    }
    ASSERT_TRUE(asked) << "the tutorial never asked for the hold";
    const Vec2 thumb = EventSystem::CanvasToScreen({540, 1300});
    Input::QueuePointer(PointerPhase::Down, thumb);
    GameManager& gm = *GameManager::_instance;
    bool flipShown = false;
    for (int frame = 0; frame < 60 * 10 && !gm.win; ++frame) {
        t.RunFrames(1);
        EXPECT_LE(hintsUp(), 1) << "frame " << frame;
        if (gm.Score >= 1 && !flipShown) {
            flipShown = true;
            t.RunFrames(2);  // the card and the popups answer in the frames after the count
            EXPECT_EQ("1",
                      t.world.Find("Canvas/GamePanel/Objectives/Flip/Count")->GetComponent<Text>()->text);
            bool paid = false;
            for (Object* o : t.world.Find("Canvas/Popups")->Children())
                if (Object* face = o->Find("Face")) paid |= face->GetComponent<Text>()->text == "+5";
            EXPECT_TRUE(paid) << "the first flip shows what it paid";
        }
    }
    Input::QueuePointer(PointerPhase::Up, thumb);
    t.RunFrames(1);
    EXPECT_TRUE(flipShown);
    EXPECT_TRUE(gm.win) << "the lesson's flips win the tutorial";
}

}  // namespace
}  // namespace ss
