// The level sequence on the small game scene: activation, the left-right hint, the win and the
// final panel, the next level with its wrap and payout, trampolines, stored indices out of range.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/scene_data_error.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs.h"
#include "support/spine_scene.h"

namespace ss::test {
namespace {

using LevelFlow = SpineScene;

TEST_F(LevelFlow, TheMenuHidesEveryLevelAndTrampoline) {
    Load();
    EXPECT_TRUE(Showing("LevelManager/MenuLevel"));
    // The gift cage belongs to the list too: it must stay hidden until a gift is given.
    for (const char* p : {"LevelManager/Level0", "LevelManager/Level1", "LevelManager/Trambolin0",
                          "LevelManager/Trambolin1", "LevelManager/GiftCage"})
        EXPECT_FALSE(Showing(p)) << p;
    // Both indices are already set in the menu, although no level or trampoline is shown until
    // play starts.
    EXPECT_EQ(0, LevelManager::_instance->m_LevelId);
    EXPECT_EQ(0, LevelManager::_instance->TrambolinId());
}

// The first three activations of a run show the hint on any level; later only level 0 does.
TEST_F(LevelFlow, TheLeftRightHintShowsInTheFirstThreePlaysAndOnTheTutorial) {
    Prefs::SetInt("OnceGame", 1);
    // The world is not reset between passes, so the activation count runs on from load to load.
    // That is what makes the fourth play differ from the third.
    for (int play = 1; play <= 5; ++play) {
        SCOPED_TRACE(play);
        // Level 1 is stored again for every pass, because level 0 would show the hint whatever the
        // count.
        Prefs::SetInt("level", 1);
        Load();
        EXPECT_FALSE(Showing("Canvas/GamePanel/TutLeftRight"));
        Click("Canvas/MainPanel/Play");
        // True for plays 1 to 3 and false for 4 and 5. The hint was hidden before the click, so it
        // is the activation that shows it.
        EXPECT_EQ(play <= 3, Showing("Canvas/GamePanel/TutLeftRight"));
        // The count is kept outside the instance, since each pass loads a new LevelManager and the
        // number still grows by one.
        EXPECT_EQ(play, LevelManager::ActivationCount());
    }
    // This is the sixth activation, past the first three, so only the level itself can bring the
    // hint up.
    Prefs::SetInt("level", 0);
    Load();
    Click("Canvas/MainPanel/Play");
    EXPECT_TRUE(Showing("Canvas/GamePanel/TutLeftRight")) << "the tutorial level always shows it";
}

// A stored index outside its list is brought into it once, at creation, and stored so: the
// payout (like the stage, the final panel and the hints) then belongs to the level played.
TEST_F(LevelFlow, StoredIndicesBeyondTheListsAreTakenModuloTheirLengthAndStoredSo) {
    const struct {
        int level, trambolin;
        // Both lists hold two entries: level 5 becomes 1 and trampoline 2 becomes 0. Negative
        // values need the non-negative remainder: -1 must become 1, where a plain % in C++ gives
        // -1, and -4 becomes 0.
        int levelShown, trambolinShown;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        {5, 2, 1, 0},
        {-1, -4, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TestWorld::Reset();
        Prefs::SetInt("OnceGame", 1);
        Prefs::SetInt("level", c.level);
        Prefs::SetInt("trambolin", c.trambolin);
        Load();
        // Read before Play is clicked, so the correction is proved to happen during the load.
        EXPECT_EQ(c.levelShown, Prefs::GetInt("level"));
        EXPECT_EQ(c.trambolinShown, Prefs::GetInt("trambolin"));
        Click("Canvas/MainPanel/Play");
        EXPECT_TRUE(Showing("LevelManager/Level" + std::to_string(c.levelShown)));
        EXPECT_TRUE(Showing("LevelManager/Trambolin" + std::to_string(c.trambolinShown)));
        // The bools add up as ints, so the sum is the number of levels standing in the scene.
        // Checking only the expected one would miss a second left on.
        int levelsShown = Showing("LevelManager/Level0") + Showing("LevelManager/Level1");
        int trambolinsShown = Showing("LevelManager/Trambolin0") + Showing("LevelManager/Trambolin1");
        EXPECT_EQ(1, levelsShown);
        EXPECT_EQ(1, trambolinsShown);
        // Emptied just before the button, so the balance afterwards is the payout alone.
        Prefs::SetInt("money", 0);
        LevelManager::_instance->NextLevelButton();
        // A stored level 5 is played as level 1 and pays 200 x 1 + 200 = 400. The raw index would
        // have paid 1200.
        EXPECT_EQ(200 * c.levelShown + 200, Prefs::GetInt("money")) << "the played level's payout";
    }
}

TEST_F(LevelFlow, TheFinalPanelComesHalfASecondOfGameTimeAfterTheWin) {
    Prefs::SetInt("OnceGame", 1);
    Prefs::SetInt("level", 1);
    Load();
    Click("Canvas/MainPanel/Play");
    // Set after the click, because Play resets the scale to 1. At 0.5 the two kinds of time
    // differ, which shows which one the panel waits on.
    Time::SetTimeScale(0.5f);
    GameManager::_instance->win = true;
    LevelManager::_instance->LevelCompleted();
    // The confetti comes with the call itself. Only the panel is delayed.
    EXPECT_TRUE(Showing("FinalConfetti"));
    t.RunFor(0.9);  // 0.45 s of game time
    EXPECT_FALSE(Showing("Canvas/FinalPanel"));
    // Now 1.05 s of real time have passed, which is 0.525 s of game time and just over the half
    // second.
    t.RunFor(0.15);
    EXPECT_TRUE(Showing("Canvas/FinalPanel"));
    // Level 1 gives 200 x 1 + 200 = 400.
    EXPECT_EQ("400", TextOf("Canvas/FinalPanel/FinalMoney"));

    // Paused, the panel waits.
    Load();
    Click("Canvas/MainPanel/Play");
    Time::SetTimeScale(0);
    LevelManager::_instance->LevelCompleted();
    // Two seconds of real time add no game time at scale 0, so the wait never moves on.
    t.RunFor(2);
    EXPECT_FALSE(Showing("Canvas/FinalPanel"));
}

TEST_F(LevelFlow, NextLevelStoresTheFollowingLevelAndWrapsAfterTheLast) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        TestWorld::Reset();
        Prefs::SetInt("OnceGame", 1);
        Prefs::SetInt("level", level);
        Prefs::SetInt("money", 100);
        Load();
        Click("Canvas/MainPanel/Play");
        const int loads = t.world.SceneLoads();
        // Set so that the last check of the pass means something: the flag must be gone after the
        // reload.
        GameManager::_instance->win = true;
        LevelManager::_instance->NextLevel();  // the five-fold path: no base payout
        // Level 0 leads to 1, and level 1, the last of two, leads back to 0.
        EXPECT_EQ((level + 1) % 2, Prefs::GetInt("level"));
        EXPECT_EQ(100, Prefs::GetInt("money"));
        // The call is made outside a frame, so the reload has already happened here. A frame is
        // still needed before the panels can be checked.
        EXPECT_EQ(loads + 1, t.world.SceneLoads());
        Frame();
        EXPECT_TRUE(Showing("Canvas/MainPanel")) << "no restart flag: the menu";
        // _instance is read again after the reload, so this is the new scene's manager.
        EXPECT_FALSE(GameManager::_instance->win);
    }
}

// The next-level button pays what the final panel shows as the base: 200 x level + 200.
TEST_F(LevelFlow, TheNextLevelButtonPaysTheBasePayoutThenAdvances) {
    Prefs::SetInt("OnceGame", 1);
    Prefs::SetInt("level", 1);
    Prefs::SetInt("money", 50);
    Load();
    Click("Canvas/MainPanel/Play");
    LevelManager* lm = LevelManager::_instance;
    lm->LevelCompleted();
    // Longer than the half second of game time the panel waits, at the scale of 1 that Play has
    // set.
    t.RunFor(0.6);
    ASSERT_TRUE(Showing("Canvas/FinalPanel"));
    const int loads = t.world.SceneLoads();
    // Two taps inside one frame pay and advance once: the first hides the panel with its button.
    const Vec2 at = EventSystem::ScreenPointOf(*t.world.Find("Canvas/FinalPanel/Next"));
    // Both taps are queued before the single Frame() below, so they are handled in the same frame.
    for (int tap = 0; tap < 2; ++tap) {
        Input::QueuePointer(PointerPhase::Down, at);
        Input::QueuePointer(PointerPhase::Up, at);
    }
    Frame();
    // One payout of 400 on top of 50. A second one would give 850.
    EXPECT_EQ(50 + 400, Prefs::GetInt("money"));
    // One step from level 1 wraps to 0. Two steps would end on level 1 again, so this also catches
    // a double advance.
    EXPECT_EQ(0, Prefs::GetInt("level"));
    EXPECT_EQ(loads + 1, t.world.SceneLoads());
    Frame();
    EXPECT_EQ("450", TextOf("Canvas/MainPanel/TotalMoneyMenu"));
}

// A process killed between the two writes would keep the coins and play the level again.
TEST_F(LevelFlow, ThePayoutAndTheNextLevelAreSavedInOneTransaction) {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char dir[] = "/tmp/ss_levelflow_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/prefs.sqlite";
    {
        // Lives only in this block, so it is closed before the second store opens the same file.
        PrefStore store;
        ASSERT_TRUE(store.Open(file));
        // From here on the game's preferences go to the file-backed store, which has to be in
        // place before the first value is set.
        Prefs::Use(&store);
        Prefs::SetInt("OnceGame", 1);
        Prefs::SetInt("level", 1);
        Prefs::SetInt("money", 50);
        Load();
        Click("Canvas/MainPanel/Play");
        LevelManager::_instance->LevelCompleted();
        t.RunFor(0.6);
        ASSERT_TRUE(Showing("Canvas/FinalPanel"));
        // Taken after the win and the panel, so only the writes of the button are counted.
        const uint64_t before = store.Transactions();
        LevelManager::_instance->NextLevelButton();
        // The money and the level are two writes but may add only one transaction, so a kill
        // leaves either both or neither on disk.
        EXPECT_EQ(store.Transactions(), before + 1);
        EXPECT_TRUE(store.IsPersistent());
        // The store is destroyed at the end of this block, so Prefs has to let go of it first.
        Prefs::Use(nullptr);
    }
    // A new store reads the file from scratch, so these values come from disk and not from memory.
    PrefStore saved;
    ASSERT_TRUE(saved.Open(file));
    EXPECT_EQ(saved.GetInt("money"), 50 + 400);
    EXPECT_EQ(saved.GetInt("level"), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(LevelFlow, NextTrambolinWrapsAndStores) {
    Load();
    Click("Canvas/MainPanel/Play");
    LevelManager* lm = LevelManager::_instance;
    // Unlike the next level, the next trampoline is swapped in place: the stored index and the
    // visible object change with no reload.
    lm->NextTrambolin();
    EXPECT_EQ(1, Prefs::GetInt("trambolin"));
    EXPECT_TRUE(Showing("LevelManager/Trambolin1"));
    EXPECT_FALSE(Showing("LevelManager/Trambolin0"));
    // Index 1 is the last of two, so this step wraps to 0.
    lm->NextTrambolin();
    EXPECT_EQ(0, Prefs::GetInt("trambolin"));
    EXPECT_TRUE(Showing("LevelManager/Trambolin0"));
    EXPECT_FALSE(Showing("LevelManager/Trambolin1"));
    EXPECT_EQ(0, Prefs::GetInt("level")) << "the level is not touched";
}

TEST_F(LevelFlow, EmptyListsAreASceneDataError) {
    const struct {
        // Spliced into the LevelManager component of the small scene below. The other column is
        // the text the error has to contain.
        const char* fields;
        const char* named;
    } cases[] = {
        {R"("m_Levels": [], "m_Trambolins": ["T"])", "m_Levels"},
        {R"("m_Levels": ["T"], "m_Trambolins": [])", "m_Trambolins"},
        {R"("m_Levels": ["T", null], "m_Trambolins": ["T"])", "m_Levels[1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // The JSON is left open after the component's type. The row's fields follow, and the
        // string after them closes the component, the object and the list.
        const std::string scene = std::string(R"({"objects": [{"name": "T"},
            {"name": "Levels", "components": [{"type": "LevelManager", )") +
                                  c.fields + "}]}]}";
        try {
            t.world.LoadSceneJson(scene, "levels.json");
            // Reached only when the load did not throw. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            // The last row also needs the position: m_Levels[1] is the null entry, counted from 0.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.named)) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find("Levels")) << e.what();
        }
    }
}

}  // namespace
}  // namespace ss::test
