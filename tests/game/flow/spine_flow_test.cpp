// A stretch of play on the small game scene, driven by taps: play, win, next level, a death and
// its restart, a second win that wraps to the tutorial, and back to the menu.
#include <gtest/gtest.h>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "support/spine_scene.h"

namespace ss::test {
namespace {

using SpineFlow = SpineScene;

RagdollController* Live() {
    CharacterManager* roster = CharacterManager::_instance;
    if (!roster || !roster->m_TempCharacter) return nullptr;
    return roster->m_TempCharacter->GetComponent<RagdollController>();
}

// What the level objectives do when the bar is full.
void WinLevel() {
    GameManager::_instance->win = true;
    LevelManager::_instance->LevelCompleted();
}

TEST_F(SpineFlow, PlayWinAdvanceDieRestartAndReturn) {
    Load();
    ASSERT_TRUE(Showing("Canvas/MainPanel"));
    Click("Canvas/MainPanel/Play");
    ASSERT_TRUE(Showing("Canvas/GamePanel"));
    ASSERT_TRUE(Showing("LevelManager/Level0"));
    ASSERT_NE(nullptr, Live());

    // Win level 0 and take the base payout.
    WinLevel();
    t.RunFor(0.6);
    ASSERT_TRUE(Showing("Canvas/FinalPanel"));
    EXPECT_EQ("200", TextOf("Canvas/FinalPanel/FinalMoney"));
    int loads = t.world.SceneLoads();
    Click("Canvas/FinalPanel/Next");
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_EQ(1, Prefs::GetInt("level"));
    EXPECT_EQ(2200, Prefs::GetInt("money"));
    Frame();
    ASSERT_TRUE(Showing("Canvas/MainPanel")) << "a plain level advance returns to the menu";
    EXPECT_EQ("2200", TextOf("Canvas/MainPanel/TotalMoneyMenu"));

    // Level 1: die, restart from the lost panel.
    Click("Canvas/MainPanel/Play");
    ASSERT_TRUE(Showing("LevelManager/Level1"));
    CharacterManager::_instance->DieGround();
    ASSERT_NE(nullptr, Live());
    ASSERT_TRUE(Live()->dead);
    t.RunFor(1.0);
    EXPECT_TRUE(Showing("Canvas/LostPanel"));
    EXPECT_TRUE(Showing("Canvas/MainPanel/FinishScore"));
    EXPECT_NEAR(0.3f, Time::TimeScale(), 1e-4f);
    loads = t.world.SceneLoads();
    Click("Canvas/LostPanel/Restart");
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    Frame();
    EXPECT_TRUE(Showing("Canvas/GamePanel")) << "the restart lands in play";
    EXPECT_TRUE(Showing("LevelManager/Level1"));
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
    ASSERT_NE(nullptr, Live());
    EXPECT_FALSE(Live()->dead);

    // Win the last level: the level wraps to the tutorial and, with the restart flag still set,
    // the reload goes straight into play there.
    WinLevel();
    t.RunFor(0.6);
    loads = t.world.SceneLoads();
    Click("Canvas/FinalPanel/Next");
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_EQ(0, Prefs::GetInt("level"));
    EXPECT_EQ(2200 + 400, Prefs::GetInt("money"));
    Frame();
    EXPECT_TRUE(Showing("Canvas/GamePanel"));
    EXPECT_TRUE(Showing("LevelManager/Level0"));
    EXPECT_TRUE(Showing("Canvas/GamePanel/TutLeftRight"));

    Click("Canvas/GamePanel/Back");
    Frame();
    EXPECT_TRUE(Showing("Canvas/MainPanel"));
    EXPECT_FALSE(GameManager::resGame);
    EXPECT_EQ(nullptr, Live());
}

}  // namespace
}  // namespace ss::test
