// The flow controller on the small game scene: first run, the menu texts, the name entry, play
// and the restart after a death, the finish screen, the gifts, the pose badge and pause.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/ads/AdsManager_A.h"
#include "game/camera/MainCamera.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/report_sections.h"
#include "platform/ui/input_field.h"
#include "support/spine_scene.h"

namespace ss::test {
namespace {

using GameFlow = SpineScene;

// Finds the figure's controller through the roster each time it is called, so a test never holds a
// pointer across a scene reload. Null means there is no roster or no m_TempCharacter, which the
// tests read as "no figure in play". Callers that go on to use the result assert it first.
RagdollController* Live() {
    CharacterManager* roster = CharacterManager::_instance;
    if (!roster || !roster->m_TempCharacter) return nullptr;
    return roster->m_TempCharacter->GetComponent<RagdollController>();
}

TEST_F(GameFlow, FirstRunSeedsTheStoreAndFillsTheMenu) {
    Load();
    // The test writes no preference before the load, so this value and the four after it can only
    // come from the load itself.
    EXPECT_EQ(1, Prefs::GetInt("OnceGame"));
    EXPECT_EQ(2000, Prefs::GetInt("money"));
    EXPECT_EQ(1, Prefs::GetInt("PoseAlert"));
    EXPECT_EQ(0, Prefs::GetInt("Poseselected"));
    EXPECT_EQ("Player", Prefs::GetString("PlayerName"));

    EXPECT_EQ("1", TextOf("Canvas/MainPanel/TotalLevel"));
    EXPECT_EQ("2000", TextOf("Canvas/MainPanel/TotalMoneyMenu"));
    EXPECT_EQ("2000", TextOf("Canvas/GamePanel/TotalMoneyGame"));
    EXPECT_EQ("Player", TextOf("Canvas/MainPanel/NameField/Placeholder"));
    EXPECT_TRUE(Showing("Canvas/MainPanel/WarningSkin")) << "pose 1 is locked on a fresh install";
    EXPECT_TRUE(Showing("Canvas/MainPanel"));
    EXPECT_FALSE(Showing("Canvas/GamePanel"));
    // A static flag, so it belongs to no scene and a reload does not reset it. It must be false
    // here for the menu to come up.
    EXPECT_FALSE(GameManager::resGame);
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
    EXPECT_EQ(60, Application::TargetFrameRate());
}

TEST_F(GameFlow, LaterRunsKeepTheStoreAndShowIt) {
    // The scene has two levels: a stored level beyond them is the level it wraps to, stage and
    // all (the stage numbers of later levels are the game content's to show).
    const struct {
        // These four and the name are stored before the load. The remaining columns are what the
        // load must make of them.
        int level, money, poseAlert, poseUnlocked;
        const char* name;
        // The stored level modulo the two levels of the scene: 5 becomes 1 and 12 becomes 0.
        int levelPlayed;
        const char* stage;
        // In each row the badge is the reverse of poseUnlocked: it warns of a pose that is still
        // locked.
        bool badge;
    } cases[] = {
        {0, 55, 1, 0, "Ayla", 0, "1", true},
        {1, 0, 1, 1, "Bora", 1, "1", false},
        {5, 9000, 3, 0, "Cem", 1, "1", true},
        {12, 1, 3, 1, "Ela", 0, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: reset the world, fill the store, then load, because the load reads
        // these values when it fills the menu.
        TestWorld::Reset();
        // Marks the store as already seeded. Without it the load would take the first-run path and
        // the money would become 2000 instead of the row's value.
        Prefs::SetInt("OnceGame", 1);
        Prefs::SetInt("level", c.level);
        Prefs::SetInt("money", c.money);
        Prefs::SetInt("PoseAlert", c.poseAlert);
        // The key carries the pose number, so poseAlert 3 reads "Poseunlocked3". The badge depends
        // on the pose that PoseAlert points at, not on any other.
        Prefs::SetInt("Poseunlocked" + std::to_string(c.poseAlert), c.poseUnlocked);
        Prefs::SetString("PlayerName", c.name);
        Load();
        EXPECT_EQ(c.money, Prefs::GetInt("money")) << "no second seeding";
        EXPECT_EQ(c.poseAlert, Prefs::GetInt("PoseAlert"));
        // The wrapped level is written back to the store, so later reads see the level that is
        // really played.
        EXPECT_EQ(c.levelPlayed, Prefs::GetInt("level"));
        EXPECT_EQ(c.stage, TextOf("Canvas/MainPanel/TotalLevel"));
        EXPECT_EQ(std::to_string(c.money), TextOf("Canvas/MainPanel/TotalMoneyMenu"));
        EXPECT_EQ(c.name, TextOf("Canvas/MainPanel/NameField/Placeholder"));
        EXPECT_EQ(c.name, TextOf("Canvas/MainPanel/NameField/Text"));
        // The component's own text is read apart from the label object above, so filling one
        // without the other fails.
        EXPECT_EQ(c.name, t.world.Find("Canvas/MainPanel/NameField")->GetComponent<InputField>()->text);
        EXPECT_EQ(c.badge, Showing("Canvas/MainPanel/WarningSkin"));
    }
}

TEST_F(GameFlow, TheNameEntryStoresOnlyNonEmptyNames) {
    Prefs::SetString("PlayerName", "Ayla");
    Load();
    auto* field = t.world.Find("Canvas/MainPanel/NameField")->GetComponent<InputField>();
    // Submitting runs the same entry path as a player's input. The store and the getter must both
    // show the new name at once, without a reload.
    field->SetTextAndSubmit("Bora");
    EXPECT_EQ("Bora", Prefs::GetString("PlayerName"));
    EXPECT_EQ("Bora", GameManager::_instance->GetNamePLayer());
    field->SetTextAndSubmit("");
    EXPECT_EQ("Bora", Prefs::GetString("PlayerName")) << "an empty name leaves the stored one";
    // Calls the setter without a submit, right after the empty entry. The stored name must survive
    // this route as well.
    GameManager::_instance->SetNamePLayer();
    EXPECT_EQ("Bora", Prefs::GetString("PlayerName"));
}

TEST_F(GameFlow, PlayStartsTheSavedLevelWithAFreshFigure) {
    Prefs::SetInt("OnceGame", 1);
    Prefs::SetInt("level", 1);
    // The second trampoline is stored, so the checks below can tell a restored index from the
    // default 0.
    Prefs::SetInt("trambolin", 1);
    Load();
    GameManager* gm = GameManager::_instance;
    // The win flag, both scores and the time scale are spoiled on purpose. The checks after the
    // click then prove that Play resets them, not that they were still at their defaults.
    gm->win = true;
    gm->Score = 7;
    gm->ScoreCombo = 3;
    Time::SetTimeScale(0.5f);
    Click("Canvas/MainPanel/Play");

    EXPECT_FALSE(gm->win);
    EXPECT_FLOAT_EQ(0, gm->Score);
    EXPECT_FLOAT_EQ(0, gm->ScoreCombo);
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
    EXPECT_FALSE(Showing("MenuCharacter"));
    EXPECT_FALSE(Showing("LevelManager/MenuLevel"));
    EXPECT_FALSE(Showing("LevelManager/Level0"));
    // Level 1 shows because level 1 is stored. The menu level and level 0 must both be off, so one
    // level stands in the scene.
    EXPECT_TRUE(Showing("LevelManager/Level1"));
    EXPECT_FALSE(Showing("LevelManager/Trambolin0"));
    EXPECT_TRUE(Showing("LevelManager/Trambolin1"));
    EXPECT_FALSE(Showing("Characters/Character0")) << "the roster models are parked";
    EXPECT_FALSE(Showing("Characters/Character1"));
    // Asserted, because the next line dereferences the result.
    ASSERT_NE(nullptr, Live());
    EXPECT_TRUE(Live()->Enabled());
    // Play must aim the camera at the rig's game view. The pointers are compared, so another
    // transform at the same place would not pass.
    EXPECT_EQ(t.world.Find("CameraRig/GameView"), MainCamera::_instance->m_targetTransform);
    EXPECT_TRUE(Showing("Canvas/GamePanel"));
    EXPECT_FALSE(Showing("Canvas/MainPanel"));
    EXPECT_FALSE(Showing("Canvas/FinalPanel"));
    // The single load is the one made by Load() above.
    EXPECT_EQ(1, t.world.SceneLoads()) << "play from the menu needs no reload";

    // The report must give the state after the reset: the 7 stored in Score above has to read 0
    // here.
    nlohmann::json report;
    ReportSections::WriteAll(report);
    EXPECT_EQ(1, report["flow"]["level"]);
    EXPECT_EQ(false, report["flow"]["win"]);
    EXPECT_EQ(false, report["flow"]["resGame"]);
    EXPECT_EQ(1.0, report["flow"]["timeScale"]);
    EXPECT_EQ(0.0, report["flow"]["Score"]);
}

// Play after a death reloads once straight into play; every later reload skips the menu too,
// until the player goes back to the menu.
TEST_F(GameFlow, RestartAfterADeathReloadsIntoPlayUntilBackMenu) {
    Prefs::SetInt("OnceGame", 1);
    Prefs::SetInt("level", 1);
    Load();
    Click("Canvas/MainPanel/Play");
    ASSERT_NE(nullptr, Live());
    // Kills the figure by the ground route. The lost panel is only looked for after the half
    // second run below.
    CharacterManager::_instance->DieGround();
    ASSERT_TRUE(Live()->dead);
    t.RunFor(0.5);
    ASSERT_TRUE(Showing("Canvas/LostPanel"));

    // Taken just before the click, so the difference counts the reloads of the restart alone.
    const int loads = t.world.SceneLoads();
    Click("Canvas/LostPanel/Restart");
    EXPECT_EQ(loads + 1, t.world.SceneLoads()) << "exactly one reload";
    // The static flag outlives the reload. The fresh scene reads it and goes into play instead of
    // stopping at the menu.
    EXPECT_TRUE(GameManager::resGame);
    // The reload came at the end of the click's frame; the fresh scene plays on its first one.
    Frame();
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_TRUE(Showing("Canvas/GamePanel"));
    EXPECT_FALSE(Showing("Canvas/MainPanel"));
    EXPECT_TRUE(Showing("LevelManager/Level1"));
    EXPECT_FALSE(Showing("LevelManager/MenuLevel"));
    EXPECT_FALSE(Showing("Characters/Character0")) << "no menu model left standing in play";
    EXPECT_FALSE(Showing("MenuCharacter"));
    // Looked up again, because the reload replaced the scene. The new figure must exist and must
    // not inherit the death.
    ASSERT_NE(nullptr, Live());
    EXPECT_FALSE(Live()->dead);

    // Any later reload lands in play as well.
    t.world.LoadScene(0);
    // The flag is still set, so this first frame leads into play without a click.
    Frame();
    EXPECT_TRUE(Showing("Canvas/GamePanel"));
    EXPECT_NE(nullptr, Live());

    // Going back clears the flag first, so the reload that follows ends in the menu. If the flag
    // stayed set, the fresh scene would start playing again.
    Click("Canvas/GamePanel/Back");
    EXPECT_FALSE(GameManager::resGame);
    Frame();
    EXPECT_TRUE(Showing("Canvas/MainPanel"));
    EXPECT_FALSE(Showing("Canvas/GamePanel"));
    // The menu shows its own model, so no played figure may be left in the roster.
    EXPECT_EQ(nullptr, Live());
    EXPECT_TRUE(Showing("LevelManager/MenuLevel"));
}

TEST_F(GameFlow, BackMenuClearsTheRestartFlagAndReloadsIntoTheMenu) {
    Load();
    Click("Canvas/MainPanel/Play");
    // Set by hand, so the check below sees it cleared without playing through a death.
    GameManager::resGame = true;
    const int loads = t.world.SceneLoads();
    GameManager::_instance->BackMenu();  // outside a frame the reload comes at once
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    EXPECT_FALSE(GameManager::resGame);
    // The fresh scene needs one frame before its panels can be judged.
    Frame();
    EXPECT_TRUE(Showing("Canvas/MainPanel"));
    EXPECT_FALSE(Showing("Canvas/SceneLoading")) << "a fresh scene hides the overlay";
}

TEST_F(GameFlow, FinishShowsTheScoreAfterASlowMotionBeatOfRealTimeWhateverTheTimeScale) {
    // With scale 0 a wait in game time would never end, and with 0.01 the 0.95 s below would be
    // under a hundredth of a second. Only a wait in real time passes all three.
    for (float scale : {1.0f, 0.01f, 0.0f}) {
        SCOPED_TRACE(scale);
        TestWorld::Reset();
        Load();
        Click("Canvas/MainPanel/Play");
        // Set after the click, because Play puts the scale back to 1.
        Time::SetTimeScale(scale);
        GameManager::_instance->Finish();
        // This run and the next bracket the delay: no score screen after 0.85 s of real time, but
        // one after 0.95 s.
        t.RunFor(0.85);
        EXPECT_FALSE(Showing("Canvas/MainPanel/FinishScore"));
        EXPECT_TRUE(Showing("Canvas/GamePanel"));
        t.RunFor(0.1);
        EXPECT_TRUE(Showing("Canvas/MainPanel/FinishScore"));
        EXPECT_FALSE(Showing("Canvas/GamePanel"));
    }
}

TEST_F(GameFlow, TheCageGiftIsFreeOnceThenAskedForWithAVideo) {
    Load();
    Click("Canvas/MainPanel/Play");
    ASSERT_NE(nullptr, AdsManager_A::Instance());
    EXPECT_FALSE(Showing("LevelManager/GiftCage"));
    // The first request is granted on the spot: the cage appears and CageOnce records that the
    // free gift is used.
    Click("Canvas/GamePanel/WatchCave");
    EXPECT_TRUE(Showing("LevelManager/GiftCage"));
    EXPECT_EQ(1, Prefs::GetInt("CageOnce"));
    EXPECT_EQ("", AdsManager_A::Instance()->currentRw);

    // The next play hides the cage again; a second gift now needs the video.
    GameManager::_instance->PlayButton();
    EXPECT_FALSE(Showing("LevelManager/GiftCage"));
    // CageOnce is already 1, so the click no longer shows the cage. It leaves the name of the
    // wanted reward in currentRw instead.
    Click("Canvas/GamePanel/WatchCave");
    EXPECT_FALSE(Showing("LevelManager/GiftCage"));
    EXPECT_EQ("cageGift", AdsManager_A::Instance()->currentRw);
    EXPECT_EQ(1, Prefs::GetInt("CageOnce"));
}

TEST_F(GameFlow, TheJumpGiftIsFreeOnceThenAskedForWithAVideo) {
    Load();
    // In the menu there is no figure to give it to: the free gift is kept for later.
    GameManager::_instance->WatchedJump();
    // The flag must stay 0 when there is nobody to receive the gift, or the player would lose the
    // free one for nothing.
    EXPECT_EQ(0, Prefs::GetInt("JumpOnce"));

    Click("Canvas/MainPanel/Play");
    ASSERT_NE(nullptr, Live());
    Click("Canvas/GamePanel/WatchJump");
    EXPECT_EQ(1, Prefs::GetInt("JumpOnce"));
    // The gift acts on the live figure by setting its tempForce, which is why WatchedJump needs
    // one in play.
    EXPECT_FLOAT_EQ(5, Live()->tempForce);
    EXPECT_EQ("", AdsManager_A::Instance()->currentRw);

    // The free gift is spent, so the same button now asks for the video.
    Click("Canvas/GamePanel/WatchJump");
    EXPECT_EQ("jumpGift", AdsManager_A::Instance()->currentRw);
}

TEST_F(GameFlow, ThePoseBadgeOnlyEverTurnsOn) {
    Prefs::SetInt("OnceGame", 1);
    Prefs::SetInt("PoseAlert", 2);
    // Pose 2 is the alerted pose and is unlocked, so the load leaves the badge off.
    Prefs::SetInt("Poseunlocked2", 1);
    Load();
    EXPECT_FALSE(Showing("Canvas/MainPanel/WarningSkin"));
    Prefs::SetInt("PoseAlert", 4);
    // Checks again without a reload. The alert now points at pose 4, for which no unlock is
    // stored, so the badge comes on.
    GameManager::_instance->CheckPoseWarning();
    EXPECT_TRUE(Showing("Canvas/MainPanel/WarningSkin"));
    Prefs::SetInt("Poseunlocked4", 1);
    // Pose 4 is unlocked by now, yet the check only switches the badge on. Within a loaded scene
    // nothing here takes it away.
    GameManager::_instance->CheckPoseWarning();
    EXPECT_TRUE(Showing("Canvas/MainPanel/WarningSkin")) << "never switched off";
}

TEST_F(GameFlow, PauseStopsGameTimeAndResumeRestartsIt) {
    Load();
    GameManager* gm = GameManager::_instance;
    gm->TimePaused();
    EXPECT_FLOAT_EQ(0, Time::TimeScale());
    // Sampled after the pause, so no game time that ran earlier can blur the comparison.
    const double before = Time::GameTime();
    t.RunFor(0.5);
    // Compared as doubles, because paused time must stand still and not merely run slowly.
    EXPECT_DOUBLE_EQ(before, Time::GameTime());
    gm->TimeResume();
    EXPECT_FLOAT_EQ(1, Time::TimeScale());
    t.RunFor(0.5);
    // Half a second is run and more than 0.4 s is asked for, which leaves room for frame steps.
    EXPECT_GT(Time::GameTime(), before + 0.4);
}

}  // namespace
}  // namespace ss::test
