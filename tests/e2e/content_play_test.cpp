// Whole attempts on the game's own scene, played the way a player plays them: buttons pressed where
// they are drawn, the figure steered and spun through the touch surface. Swipes one way carry the
// figure off the trampoline onto the deadly ground, and Restart on the lost panel goes straight
// back into play on the same level; holds begun at the tops of bounces win the first flip level,
// its final panel shows what the level pays, and Next stores the following level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/figure/RagdollController.h"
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
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/test_world.h"
#include "support/ui_tap.h"

namespace ss {
namespace {

constexpr int kFlipLevel = 1;      // the first level after the tutorial: flips
constexpr int kLongFlipLevel = 7;  // ten flips: swipes off the bed cannot win it first
constexpr int kCoinsPerFlip = 5;   // every counted flip pays this at once
constexpr int kLevelsPerStage = 5;
constexpr float kStageStep = 0.2f;  // one level's share of the final panel's stage bar
constexpr float kOnTheBed = 0.4f;   // hips height the figure counts as touching the bed
// Where a thumb rests on the play screen, in canvas units: over the touch surface, clear of the
// HUD's buttons and hints.
const Vec2 kThumb{540, 1300};
// A swipe right across the touch surface, much quicker than a flip turns.
constexpr float kSwipeFrom = 60, kSwipeTo = 1020;
constexpr int kSwipeFrames = 10;

const char* const kTouchSurface = "Canvas/GamePanel/TouchSurface";

// The final panel's payouts as the panel states them for level L (counting from 0).
int BasePayout(int level) { return 200 * level + 200; }
int FiveFoldPayout(int level) { return 1000 * level + 1000; }

class ContentPlay : public ::testing::Test {
 protected:
    ContentPlay() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Error);
        t.world.GetSystem<EventSystem>();
        t.world.SetContentRoot(SS_SOURCE_DIR "/content");
    }
    ~ContentPlay() override { Log::SetLevel(LogLevel::Info); }

    void LoadOnLevel(int level) {
        PrefManager::SetLevel(level);
        t.world.LoadScene(0);
        t.RunFrames(1);
        ASSERT_NE(nullptr, UIManager::_instance);
        ASSERT_NE(nullptr, GameManager::_instance);
        ASSERT_NE(nullptr, LevelManager::_instance);
    }
    bool Showing(const std::string& path) {
        Object* o = t.world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string Shown() const {
        return UIManager::_instance ? UIManager::_instance->ShowingScreen() : "none";
    }
    std::string TextAt(const std::string& path) {
        Object* o = t.world.Find(path);
        const Text* text = o ? o->GetComponent<Text>() : nullptr;
        EXPECT_NE(nullptr, text) << path;
        return text ? text->text : "";
    }
    // The object a press at this canvas point reaches.
    Object* ReceiverAt(Vec2 canvas) {
        Object* hit = t.world.GetSystem<EventSystem>().Raycast(EventSystem::CanvasToScreen(canvas));
        return hit ? EventSystem::ReceiverFor(*hit) : nullptr;
    }
    // A press and release at the centre of a button, which must be shown and uncovered there.
    void Click(const std::string& path) {
        ASSERT_EQ("", test::WhyNotPressable(t.world, path));
        test::Tap(t, path);
    }
    void Finger(PointerPhase phase, Vec2 canvas) {
        Input::QueuePointer(phase, EventSystem::CanvasToScreen(canvas));
    }

    RagdollController* Live() {
        CharacterManager* roster = CharacterManager::_instance;
        RagdollController* rc = roster ? roster->LiveRagdoll() : nullptr;
        return rc && rc->m_Hips ? rc : nullptr;
    }
    // Frames until `done` holds or `seconds` of real time have gone by; true when it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = Time::RealTime() + seconds;
        while (!done()) {
            if (Time::RealTime() >= end) return false;
            t.RunFrames(1);
        }
        return true;
    }
    // Play from the menu on the stored level; the live figure.
    RagdollController* Play() {
        Click("Canvas/MainPanel/Play");
        EXPECT_EQ("game", Shown());
        return Live();
    }
    // Half the length of the active trampoline's bed along z, about its centre.
    float BedHalfLength(float& centre) {
        for (Object* bed : LevelManager::_instance->m_Trambolins) {
            if (!bed || !bed->ActiveInHierarchy()) continue;
            if (const BoxCollider* box = bed->GetComponent<BoxCollider>()) {
                centre = bed->GetTransform().Position().z + box->center.z;
                return 0.5f * box->size.z;
            }
        }
        ADD_FAILURE() << "no active trampoline";
        return 0;
    }
    // Waits for the top of a bounce, then holds on the touch surface until the figure is back
    // on the bed (or the level is won). False when the figure died or stopped bouncing.
    bool HoldFromTheTop(RagdollController& rc) {
        float prevVy = rc.m_Hips->Velocity().y;
        const bool top = RunUntil(
            [&] {
                const float vy = rc.m_Hips->Velocity().y;
                const bool apex = prevVy > 0 && vy <= 0 && rc.m_Hips->Position().y > 1.0f;
                prevVy = vy;
                return apex || rc.dead;
            },
            5);
        if (!top || rc.dead) return false;
        GameManager* gm = GameManager::_instance;
        Finger(PointerPhase::Down, kThumb);
        RunUntil([&] { return (gm && gm->win) || rc.m_Hips->Position().y <= kOnTheBed; }, 5);
        Finger(PointerPhase::Up, kThumb);
        t.RunFrames(1);
        return !rc.dead;
    }
    // Holds from the tops of bounces until the level is won. Fails the test when the figure
    // falls or the goal is not reached in twenty holds.
    void WinByHolds(RagdollController& rc) {
        GameManager& gm = *GameManager::_instance;
        int holds = 0;
        while (holds < 20 && !gm.win && HoldFromTheTop(rc)) ++holds;
        ASSERT_FALSE(rc.dead) << "fell after " << holds << " holds";
        ASSERT_TRUE(gm.win) << holds << " holds counted " << gm.Score << " flips";
    }
    bool LevelShowing(int index) {
        const std::vector<Object*>& levels = LevelManager::_instance->m_Levels;
        return index < static_cast<int>(levels.size()) &&
               levels[static_cast<size_t>(index)]->ActiveInHierarchy();
    }
    Level& CurrentLevel() {
        Level* level = Level::Current();
        EXPECT_NE(nullptr, level);
        return *level;
    }

    test::TestWorld t;
};

// Quick swipes across the touch surface, each timed to the start of a rise and too short to
// turn a flip, steer the figure off the end of the bed onto the deadly ground beside it. The
// lost panel and the finish score come up; the coins of the flip turned before stay paid.
// Restart reloads straight into play on the same level with a fresh figure, and since the
// restart flag stays set for the rest of the run, so does the reload after the next win.
TEST_F(ContentPlay, SwipesOffTheBedLoseAndRestartPlaysOnWithoutTheMenu) {
    LoadOnLevel(kLongFlipLevel);
    const int startMoney = PrefManager::GetMoney();
    RagdollController* first = Play();
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(LevelShowing(kLongFlipLevel));
    float centre = 0;
    const float half = BedHalfLength(centre);
    t.RunFor(2);  // a few bounces to settle

    // One flip first, so the finish score has something to show.
    ASSERT_EQ(t.world.Find(kTouchSurface), ReceiverAt(kThumb));
    ASSERT_TRUE(HoldFromTheTop(*first));
    ASSERT_GE(GameManager::_instance->Score, 1.0f);

    ASSERT_EQ(t.world.Find(kTouchSurface), ReceiverAt({kSwipeFrom, kThumb.y}));
    float furthest = 0;
    auto track = [&] {
        furthest = std::max(furthest, std::fabs(first->m_Hips->Position().z - centre));
        return first->dead;
    };
    for (int swipe = 0; swipe < 20 && !first->dead; ++swipe) {
        ASSERT_FALSE(GameManager::_instance->win) << "won before falling off";
        RunUntil(
            [&] {
                return track() ||
                       (first->m_Hips->Velocity().y > 0 && first->m_Hips->Position().y > kOnTheBed);
            },
            5);
        Finger(PointerPhase::Down, {kSwipeFrom, kThumb.y});
        for (int frame = 0; frame < kSwipeFrames && !track(); ++frame) {
            Finger(PointerPhase::Drag, {kSwipeTo, kThumb.y});
            t.RunFrames(1);
        }
        Finger(PointerPhase::Up, {kSwipeTo, kThumb.y});
        RunUntil([&] { return track() || first->m_Hips->Velocity().y < 0; }, 5);
    }
    ASSERT_TRUE(RunUntil(track, 3)) << "the figure never reached the ground; it got " << furthest
                                    << " from the bed's centre";
    t.RunFrames(1);
    EXPECT_GT(furthest, half) << "died without leaving the bed";
    EXPECT_EQ("lost", Shown());

    // After a moment of the fall in slow motion the finish score comes up on the lost panel: the
    // flips of the attempt, which were paid as they were turned. The panel is modal over a dimmed
    // scene: the menu behind it takes no presses, and its coin badge counts the run's coins.
    EXPECT_LT(Time::TimeScale(), 1.0f);
    t.RunFor(1.3);
    EXPECT_TRUE(Showing("Canvas/LostPanel"));
    EXPECT_TRUE(Showing("Canvas/LostPanel/Card/ScoreWell/FinishScore"));
    EXPECT_FALSE(Showing("Canvas/GamePanel"));
    const int paid = PrefManager::GetMoney() - startMoney;
    ASSERT_GE(paid, kCoinsPerFlip);
    ASSERT_EQ(0, paid % kCoinsPerFlip) << paid;
    EXPECT_EQ(std::to_string(paid / kCoinsPerFlip), TextAt("Canvas/LostPanel/Card/ScoreWell/FinishScore"));
    EXPECT_EQ(std::to_string(startMoney + paid), TextAt("Canvas/MainPanel/CoinBadge/TotalMoneyMenu"));
    for (const char* covered :
         {"Canvas/MainPanel/Play", "Canvas/MainPanel/SkinButton", "Canvas/MainPanel/JumpCard/Buy"})
        EXPECT_NE("", test::WhyNotPressable(t.world, covered)) << covered;

    int loads = t.world.SceneLoads();
    Click("Canvas/LostPanel/Card/Restart");
    t.RunFrames(1);
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_TRUE(GameManager::resGame);
    EXPECT_EQ("game", Shown());
    EXPECT_FALSE(Showing("Canvas/MainPanel"));
    EXPECT_FALSE(Showing("Canvas/LostPanel"));
    EXPECT_FALSE(Showing("MenuScenery"));
    EXPECT_EQ(kLongFlipLevel, PrefManager::GetLevel());
    EXPECT_EQ(kLongFlipLevel, LevelManager::_instance->m_LevelId);
    EXPECT_TRUE(LevelShowing(kLongFlipLevel));
    EXPECT_EQ(startMoney + paid, PrefManager::GetMoney());
    EXPECT_EQ(std::to_string(startMoney + paid), TextAt("Canvas/GamePanel/CoinBadge/TotalMoneyGame"));
    RagdollController* again = Live();
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(again->IsActiveAndEnabled());
    EXPECT_FALSE(again->dead);
    EXPECT_EQ(0, again->m_ScoreAng);
    EXPECT_EQ("0", TextAt("Canvas/GamePanel/Score"));

    // A live attempt: it bounces on the bed and can be won, and Next goes on into play too.
    t.RunFor(2);
    EXPECT_LT(std::fabs(again->m_Hips->Position().z - centre), half);
    WinByHolds(*again);
    ASSERT_TRUE(RunUntil([&] { return Shown() == "final"; }, 2));
    loads = t.world.SceneLoads();
    Click("Canvas/FinalPanel/Card/Next");
    t.RunFrames(1);
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_EQ(kLongFlipLevel + 1, PrefManager::GetLevel());
    EXPECT_EQ("game", Shown());
    EXPECT_TRUE(LevelShowing(kLongFlipLevel + 1));
    RagdollController* third = Live();
    ASSERT_NE(nullptr, third);
    EXPECT_FALSE(third->dead);
}

// Each hold starts at the top of a bounce and lasts until the figure is back on the bed. Every
// counted flip pays at once; the level's goal completes it. The final panel states the payout and
// the stage progress of the level just won; Next pays the base payout, stores the following level
// and reloads. No death came before, so the restart flag is clear and the reload opens the menu,
// from which Play starts the new level.
TEST_F(ContentPlay, HoldsAtTheTopsOfBouncesWinTheFlipLevelAndNextStoresTheFollowingOne) {
    LoadOnLevel(kFlipLevel);
    const int startMoney = PrefManager::GetMoney();
    RagdollController* rc = Play();
    ASSERT_NE(nullptr, rc);
    const Level::M_System goal = CurrentLevel().m_system;
    ASSERT_TRUE(goal.flip);
    t.RunFor(2);  // a few bounces to settle
    ASSERT_EQ(t.world.Find(kTouchSurface), ReceiverAt(kThumb));
    WinByHolds(*rc);

    // The goal's last flip wins within a frame, so the flips paid are exactly the goal.
    const int flipsToWin = goal.flipcount * goal.Stage;
    EXPECT_EQ(flipsToWin, static_cast<int>(GameManager::_instance->Score));
    const int money = startMoney + kCoinsPerFlip * flipsToWin;
    EXPECT_EQ(money, PrefManager::GetMoney());
    EXPECT_EQ(std::to_string(money), TextAt("Canvas/GamePanel/CoinBadge/TotalMoneyGame"));
    EXPECT_EQ(std::to_string(goal.flipcount), TextAt("Canvas/GamePanel/Objectives/Flip/Count"));
    EXPECT_EQ(std::to_string(goal.flipcount), TextAt("Canvas/GamePanel/Objectives/Flip/Goal"));
    EXPECT_FLOAT_EQ(1.0f, UIManager::_instance->bar->FillAmount());

    ASSERT_TRUE(RunUntil([&] { return Shown() == "final"; }, 2));
    const int won = PrefManager::GetLevel();
    ASSERT_EQ(kFlipLevel, won);
    const int ofStage = (won + 1) % kLevelsPerStage;
    EXPECT_EQ(std::to_string(won + 1), TextAt("Canvas/FinalPanel/Card/Ribbon/LevelFirstX"));
    EXPECT_EQ(std::to_string(won / kLevelsPerStage + 1),
              TextAt("Canvas/FinalPanel/Card/Stage/First/LevelFirst"));
    EXPECT_EQ(std::to_string(won / kLevelsPerStage + 2),
              TextAt("Canvas/FinalPanel/Card/Stage/Last/LevelLast"));
    EXPECT_FLOAT_EQ(ofStage == 0 ? 1.0f : kStageStep * static_cast<float>(ofStage),
                    UIManager::_instance->levelBar->FillAmount());
    EXPECT_EQ(std::to_string(BasePayout(won)), TextAt("Canvas/FinalPanel/Card/Reward/FinalMoney"));
    EXPECT_EQ(std::to_string(FiveFoldPayout(won)), TextAt("Canvas/FinalPanel/Card/X5/FinalMoneyX5"));
    EXPECT_EQ(money, PrefManager::GetMoney()) << "the panel only shows the payout";

    // The five-fold offer is hidden at first and revealed (and pulsing) a little later.
    Transform& x5 = t.world.Find("Canvas/FinalPanel/Card/X5")->GetTransform();
    EXPECT_EQ(Vec3::Zero(), x5.LocalScale());
    t.RunFor(2.2);
    EXPECT_GE(x5.LocalScale().x, 1.0f);

    const int loads = t.world.SceneLoads();
    Click("Canvas/FinalPanel/Card/Next");
    t.RunFrames(1);
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_EQ(won + 1, PrefManager::GetLevel());
    EXPECT_EQ(money + BasePayout(won), PrefManager::GetMoney());
    EXPECT_FALSE(GameManager::resGame);
    EXPECT_EQ("menu", Shown());
    EXPECT_FALSE(LevelShowing(won + 1));
    EXPECT_EQ(won + 1, LevelManager::_instance->m_LevelId);
    EXPECT_EQ(std::to_string(money + BasePayout(won)), TextAt("Canvas/MainPanel/CoinBadge/TotalMoneyMenu"));
    EXPECT_EQ(std::to_string((won + 1) / kLevelsPerStage + 1), UIManager::_instance->totalLevel->text);

    ASSERT_NE(nullptr, Play());
    EXPECT_TRUE(LevelShowing(won + 1));
    EXPECT_FALSE(LevelShowing(won));
    t.RunFor(0.5);
    EXPECT_EQ(std::to_string(CurrentLevel().m_system.flipcount),
              TextAt("Canvas/GamePanel/Objectives/Flip/Goal"));
    EXPECT_EQ("0", TextAt("Canvas/GamePanel/Objectives/Flip/Count"));
    EXPECT_FALSE(GameManager::_instance->win);
}

}  // namespace
}  // namespace ss
