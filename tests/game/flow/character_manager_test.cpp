// The character roster on a small inline scene of three figures: parking at load, browsing with
// wrap and the locked screen, spawning the saved figure, ground deaths and the death slow-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/EventVariables.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/CharacterMenuValues.h"
#include "game/flow/GameManager.h"
#include "game/screens/TimeRecorder.h"
#include "game/screens/UIManager.h"
#include "platform/core/scene_data_error.h"
#include "platform/core/weak_ref.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Three figures told apart by their price. The roster itself sits off the origin and turned, so
// the spawn pose is checked in world terms.
std::string RosterScene(const std::string& characters = R"(["Figures/C0", "Figures/C1", "Figures/C2"])") {
    // The characters argument is pasted into the JSON unquoted, so it has to be a valid JSON list
    // itself; that lets a test hand in an empty list or one with null in it. Each figure is an
    // instance of the one prefab with its own price laid over the prefab's 0.
    return R"({
  "executionOrder": ["UIManager", "GameManager"],
  "prefabs": {"Figure": {"name": "Figure", "components": [
      {"type": "RagdollController", "m_Hips": "Hips"},
      {"type": "CharacterMenuValues", "price": 0}],
    "children": [{"name": "Hips", "components": [
      {"type": "SphereCollider", "radius": 0.2},
      {"type": "RigidBody", "mass": 3, "useGravity": false}]}]}},
  "objects": [
    {"name": "Screens", "components": [{"type": "UIManager", "lockedScreen": "Locked", "lostPanel": "Lost"}]},
    {"name": "Locked"},
    {"name": "Lost", "active": false},
    {"name": "Flow", "components": [{"type": "GameManager"}]},
    {"name": "Analytics", "components": [{"type": "EventVariables"}, {"type": "TimeRecorder"}]},
    {"name": "Roster", "position": [5, 1, 2], "rotation": [0, 30, 0], "components": [
      {"type": "CharacterManager", "m_TempPosY": 3.5, "m_Characters": )" +
           characters + R"(}]},
    {"name": "Figures", "children": [
      {"prefab": "Figure", "name": "C0", "components": [{"type": "CharacterMenuValues", "price": 100}]},
      {"prefab": "Figure", "name": "C1", "components": [{"type": "CharacterMenuValues", "price": 200}]},
      {"prefab": "Figure", "name": "C2", "components": [{"type": "CharacterMenuValues", "price": 300}]}]}
  ]})";
}

// Fixture around one TestWorld. A test sets its Prefs first, then calls Load(), since the saved
// character is picked up at load, and calls Play() only after that.
class Roster : public ::testing::Test {
 protected:
    Roster() {
        Screen::SetSize(1080, 1920);
        Log::SetLevel(LogLevel::Warn);  // the game's info lines ("Die", "Okey") are not this test's business
    }
    // The log level is global, so it is put back here for the tests that run afterwards in the
    // same process.
    ~Roster() override { Log::SetLevel(LogLevel::Info); }

    void Load() {
        t.world.LoadSceneJson(RosterScene());
        t.RunFrames(1);
    }
    CharacterManager& Cm() { return *CharacterManager::_instance; }
    Object* Figure(int i) { return t.world.Find("Figures/C" + std::to_string(i)); }
    // Reads each figure's own active flag in roster order, so {false, true, false} means that only
    // C1 is on display.
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) out.push_back(Figure(i)->ActiveSelf());
        return out;
    }
    bool LockedShowing() { return t.world.Find("Locked")->ActiveSelf(); }
    bool LostShowing() { return t.world.Find("Lost")->ActiveSelf(); }
    // Null while there is no live copy. Callers that dereference the result have to call Play()
    // first.
    RagdollController* Live() {
        return Cm().m_TempCharacter ? Cm().m_TempCharacter->GetComponent<RagdollController>() : nullptr;
    }
    float LivePrice() { return Cm().m_TempCharacter->GetComponent<CharacterMenuValues>()->price; }
    // What PlayButton does with the roster.
    void Play() {
        // Hide the displayed figure, drop the previous live copy, then spawn the new one. Reset()
        // leaves m_TempCharacter null, so it has to come before Active() and not after it.
        Cm().HideAllCharacters();
        Cm().Reset();
        Cm().Active();
    }
    int LevelFailsLogged() {
        int n = 0;
        // The trailing space in the prefix keeps out events whose name merely begins with
        // LevelFail.
        for (const std::string& line : EventVariables::Logged())
            if (line.rfind("LevelFail ", 0) == 0) ++n;
        return n;
    }

    TestWorld t;
};

TEST_F(Roster, LoadParksEveryFigureAndShowsTheSavedOne) {
    // With three figures, 4 wraps to 1 and -1 wraps to 2. The negative case matters because the
    // plain C++ remainder of -1 by 3 is -1, which is no valid index.
    const struct {
        int stored, shown;
    } cases[] = {{0, 0}, {2, 2}, {4, 1}, {-1, 2}};  // out of range: taken modulo the roster
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TestWorld::Reset();
        // Stored before Load(), which reads it; written afterwards it would not change the figure
        // shown.
        Prefs::SetInt("character", c.stored);
        Load();
        EXPECT_EQ(c.shown, Cm().m_CharacterId);
        // No case sets this flag itself: loading marks the shown figure as unlocked.
        EXPECT_EQ(1, Prefs::GetInt("UnlockedCharacter" + std::to_string(c.shown)));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(i == c.shown, Figure(i)->ActiveSelf()) << i;
            RagdollController* ragdoll = Figure(i)->GetComponent<RagdollController>();
            EXPECT_FALSE(ragdoll->Enabled()) << i;
            EXPECT_TRUE(ragdoll->m_Hips->isKinematic) << i;
        }
        // Loading only parks and displays. Until a play spawns a copy there is neither a live
        // figure nor hips to hand out.
        EXPECT_EQ(nullptr, Cm().m_TempCharacter);
        EXPECT_EQ(nullptr, Cm().GetHips());
    }
}

TEST_F(Roster, BrowsingWrapsBothWaysAndStoresUnlockedChoices) {
    // With every figure unlocked, each step is also stored. From 0 the steps are left to 2, right
    // to 0, right to 1.
    for (int i = 0; i < 3; ++i) Prefs::SetInt("UnlockedCharacter" + std::to_string(i), 1);
    Load();
    Cm().LeftCharacter();
    EXPECT_EQ(2, Cm().m_CharacterId);
    EXPECT_EQ((std::vector<bool>{false, false, true}), Shown());
    EXPECT_EQ(2, Prefs::GetInt("character"));
    Cm().RightCharacter();
    EXPECT_EQ(0, Cm().m_CharacterId);
    EXPECT_EQ((std::vector<bool>{true, false, false}), Shown());
    EXPECT_EQ(0, Prefs::GetInt("character"));
    Cm().RightCharacter();
    EXPECT_EQ(1, Prefs::GetInt("character"));
    EXPECT_FALSE(LockedShowing());
}

TEST_F(Roster, ALockedFigureShowsTheLockedScreenAndPlayUsesTheLastUnlockedOne) {
    Load();  // fresh install: only figure 0 is unlocked
    EXPECT_FALSE(LockedShowing());
    Cm().RightCharacter();
    EXPECT_EQ(1, Cm().m_CharacterId);
    EXPECT_EQ((std::vector<bool>{false, true, false}), Shown());
    EXPECT_TRUE(LockedShowing());
    // Browsing moves m_CharacterId to 1, but a locked figure is not stored, so the saved choice
    // stays at 0.
    EXPECT_EQ(0, Prefs::GetInt("character"));
    Cm().RightCharacter();
    EXPECT_TRUE(LockedShowing());

    Play();
    ASSERT_NE(nullptr, Cm().m_TempCharacter);
    // The price tells which figure was copied: 100 belongs to C0, while the display stood at C2.
    EXPECT_FLOAT_EQ(100, LivePrice()) << "the saved figure, not the one on display";
    EXPECT_EQ((std::vector<bool>{false, false, false}), Shown());

    // Back onto the unlocked one: the locked screen goes.
    Cm().RightCharacter();
    // Playing did not move the browsing position: it was still 2, so one step right wraps to 0.
    EXPECT_EQ(0, Cm().m_CharacterId);
    EXPECT_FALSE(LockedShowing());
}

TEST_F(Roster, PlaySpawnsALiveCopyInTheStartPose) {
    Prefs::SetInt("character", 2);
    Prefs::SetInt("UnlockedCharacter2", 1);
    Load();
    Play();
    Object* copy = Cm().m_TempCharacter;
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(Figure(2), copy);
    EXPECT_EQ(t.world.Find("Roster"), copy->Parent());
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(300, LivePrice());
    // The copy is a child of the roster, which stands at (5, 1, 2). Had the start pose been
    // applied as a local one, the copy would be at (5, 4.5, 2) instead of (0, 3.5, 0).
    const Vec3 p = copy->GetTransform().Position();
    EXPECT_NEAR(0, p.x, 1e-5f);
    EXPECT_NEAR(3.5f, p.y, 1e-5f);
    EXPECT_NEAR(0, p.z, 1e-5f);
    // Compared by angle, because a quaternion and its negation are the same rotation and a check
    // by component could fail on the sign.
    EXPECT_LT(Angle(Quat::Euler(-80, 180, 0), copy->GetTransform().Rotation()), 0.01f);

    RagdollController* live = Live();
    ASSERT_NE(nullptr, live);
    EXPECT_TRUE(live->Enabled());
    EXPECT_TRUE(live->IsActiveAndEnabled());
    EXPECT_FALSE(live->m_Hips->isKinematic);
    EXPECT_EQ(&copy->GetTransform(), &live->GetTransform());
    EXPECT_TRUE(live->m_Hips->GetObject().IsChildOf(*copy)) << "the copy's own hips";
    EXPECT_EQ(&live->m_Hips->GetTransform(), Cm().GetHips());
    // The roster's figure stays parked.
    EXPECT_FALSE(Figure(2)->ActiveSelf());
    EXPECT_TRUE(Figure(2)->GetComponent<RagdollController>()->m_Hips->isKinematic);

    // The next play replaces the copy (a new object, which may reuse the old one's memory).
    const WeakRef<Object> first(copy);
    Play();
    t.RunFrames(1);
    EXPECT_FALSE(first) << "the first copy is gone";
    EXPECT_NE(nullptr, Cm().m_TempCharacter);
    EXPECT_EQ(1, static_cast<int>(t.world.Find("Roster")->Children().size()));
    // The pointer is cleared at once, whereas the roster's child list is checked only after a
    // further frame.
    Cm().Reset();
    EXPECT_EQ(nullptr, Cm().m_TempCharacter);
    t.RunFrames(1);
    EXPECT_TRUE(t.world.Find("Roster")->Children().empty());
}

TEST_F(Roster, GroundDeathCountsEverywhereButKillsOnlyAfterTheTutorial) {
    const struct {
        int level;
        bool won, dies;
    } cases[] = {{0, false, false}, {3, false, true}, {3, true, false}};  // a won level goes on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << (c.won ? " won" : ""));
        TestWorld::Reset();
        Prefs::SetInt("level", c.level);
        Load();
        Play();
        // Set after Load(), which builds the scene that holds this GameManager, and before
        // DieGround(), whose outcome depends on it.
        GameManager::_instance->win = c.won;
        TimeRecorder::_instance->timer = 12.5f;
        Cm().DieGround();
        EXPECT_EQ(1, LevelFailsLogged());
        // Stored levels count from 0 and logged ones from 1, so level 3 is logged as fb_level=4.
        // The entry is the last but one because the same call logs another event after it.
        EXPECT_EQ("LevelFail fb_level=" + std::to_string(c.level + 1) + " fb_description=12.5",
                  EventVariables::Logged()[EventVariables::Logged().size() - 2]);
        EXPECT_EQ(c.dies, Live()->dead);
        EXPECT_EQ(!c.dies, Live()->Enabled());
        EXPECT_EQ(c.dies, LostShowing());
        // The second call comes when the figure may already be dead, and it is still logged.
        Cm().DieGround();
        EXPECT_EQ(2, LevelFailsLogged()) << "logged on every call";
        t.RunFrames(3);
        if (c.dies) {
            EXPECT_LT(Time::TimeScale(), 1.0f) << "the death slow-down runs";
        } else {
            EXPECT_FLOAT_EQ(1, Time::TimeScale());
        }
    }
}

TEST_F(Roster, TheTimeScaleSinksTowardsPointThreeInRealTimeWhileTheFigureIsDead) {
    const struct {
        float start;
        // The scale moves 0.1 per 0.05 s frame, which is 2 per real second, and stops at 0.3
        // without overshooting: 0.45 goes to 0.35 and then to 0.3, not 0.25.
        std::vector<float> after;  // one entry per 0.05 s frame
    } cases[] = {
        {1.0f, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f, 0.3f}},
        {0.45f, {0.35f, 0.3f, 0.3f}},
        {0.0f, {0.1f, 0.2f, 0.3f, 0.3f}},  // towards 0.3 from below too; real time runs at scale 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        TestWorld::Reset();
        Prefs::SetInt("level", 2);
        Load();
        Play();
        t.RunFrames(1, 0.05);
        EXPECT_FLOAT_EQ(1, Time::TimeScale()) << "alive: untouched";
        Cm().DieGround();
        ASSERT_TRUE(Live()->dead);
        // Set after the death and before the next frame, so that the first step starts exactly
        // from this value.
        Time::SetTimeScale(c.start);
        for (size_t i = 0; i < c.after.size(); ++i) {
            t.RunFrames(1, 0.05);
            EXPECT_NEAR(c.after[i], Time::TimeScale(), 1e-5f) << "frame " << i;
        }
    }
}

TEST_F(Roster, HoldsGoToTheLiveCopyAndHeadContactsDoNothing) {
    // At level 0 even a ground death spares the figure, so surviving Die() there would prove
    // nothing.
    Prefs::SetInt("level", 1);
    Load();
    Cm().Turn(true);  // no live copy yet: nothing to do
    Cm().Die();
    Play();
    Cm().Turn(true);
    EXPECT_TRUE(Live()->m_Press);
    EXPECT_TRUE(Live()->m_Custom);
    Cm().Die();
    EXPECT_FALSE(Live()->dead);
    EXPECT_FALSE(LostShowing());
    Cm().Turn(false);
    EXPECT_FALSE(Live()->m_Press);
    // Letting go does more than clear the press: it also puts the figure into the fall state.
    EXPECT_EQ(Status::fall, Live()->m_Status);
}

TEST_F(Roster, AnEmptyRosterIsASceneDataError) {
    // The second list has a valid first entry, so one null anywhere after it is enough to refuse
    // the roster.
    for (const char* list : {"[]", R"(["Figures/C0", null])"}) {
        SCOPED_TRACE(list);
        try {
            t.world.LoadSceneJson(RosterScene(list));
            FAIL() << "loaded";
        } catch (const SceneDataError& e) {
            // The message has to name the field, so that whoever edits the scene can find the
            // faulty entry.
            EXPECT_NE(std::string::npos, std::string(e.what()).find("m_Characters")) << e.what();
        }
    }
}

}  // namespace
}  // namespace ss::test
