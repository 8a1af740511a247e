// The skin and pose shops: the seeding on every opening, presses on the entries and the grid
// redraws, on grids laid out like the game's and pressed through the event system.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/ads/AdsManager_A.h"
#include "game/screens/PoseMenu.h"
#include "game/screens/Poses.h"
#include "game/screens/Skinmenu.h"
#include "game/screens/WatchAdPose.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/sdk_test_support.h"
#include "platform/ui/event_system.h"
#include "support/test_world.h"

namespace ss::test {
namespace {
using nlohmann::json;

// Anchors and pivot are all at (0, 0), so x and y place the element's own origin corner relative
// to the parent's, and w and h are its full size.
json Rect(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"anchorMin", {0, 0}},        {"anchorMax", {0, 0}},
            {"pivot", {0, 0}},         {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}
// Anchors at opposite corners with a zero sizeDelta make the element fill its parent.
json Stretch() {
    return {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
}
json Img() { return {{"type", "Image"}}; }
json Of(const char* type) { return {{"type", type}}; }

// One grid entry: content (pressable) with its marker in a corner, the selected and lock markers,
// and for skins a separate watch button.
json Entry(int i, const char* contentBehaviour, const char* markerBehaviour, int markerIndex,
           bool skinWatchButton) {
    // Covers 120 to 180 on both axes of the 180 by 180 content, which leaves the content's middle
    // at (90, 90) free to be pressed without hitting the marker.
    json marker = {{"name", "Marker"}, {"components", {Rect(120, 120, 60, 60), Img()}}};
    if (markerBehaviour) marker["components"].push_back(Of(markerBehaviour));
    json content = {{"name", "Content"}, {"components", {Stretch(), Img()}}};
    if (contentBehaviour) content["components"].push_back(Of(contentBehaviour));
    // The order counts, because markers are looked up by child index: 0 puts the marker before the
    // icon, any other value puts it second.
    content["children"] =
        markerIndex == 0 ? json{marker, {{"name", "Icon"}}} : json{{{"name", "Icon"}}, marker};
    // Content, Selected and Lock must stay children 0, 1 and 2, as Grid reads them by position.
    // Entries start 200 apart and are 180 wide, so E0 spans 20 to 200, E1 starts at 220, and
    // neighbours never overlap.
    json e = {{"name", "E" + std::to_string(i)},
              {"components", {Rect(20.0f + 200.0f * static_cast<float>(i), 1000, 180, 180)}},
              {"children", {content, {{"name", "Selected"}}, {{"name", "Lock"}}}}};
    // Appended last, so the indices of the selected and lock markers do not shift.
    if (skinWatchButton)
        e["children"].push_back(
            {{"name", "Watch"}, {"components", {Rect(0, 0, 60, 60), Img(), Of("WatchAdSkin")}}});
    return e;
}

// Builds both shops on one canvas, presses them through the event system and reads them back as
// short strings. Tests of the two screens call Load, then Open, and only then Tap, since both
// screens start inactive; the other tests load a scene of their own.
class ShopTest : public ::testing::Test {
 protected:
    ShopTest() {
        Screen::SetSize(1080, 1920);
        t.world.GetSystem<EventSystem>();
    }
    // Skins: 4 entries; poses: 8 entries. Both screens start closed.
    void Load() {
        json skins = {{"name", "Skins"}, {"active", false}, {"components", {Stretch(), Of("Skinmenu")}}};
        // Skins and poses differ in where the watch press lands: a skin has a separate Watch
        // button and a plain marker, while a pose's marker carries WatchAdPose itself, inside the
        // pressable content.
        for (int i = 0; i < 4; ++i) skins["children"].push_back(Entry(i, "SkinObject", nullptr, 1, true));
        json poses = {{"name", "Poses"}, {"active", false}, {"components", {Stretch(), Of("PoseMenu")}}};
        for (int i = 0; i < 8; ++i)
            poses["children"].push_back(Entry(i, "PoseObject", "WatchAdPose", 1, false));
        json scene = {{"objects",
                       {{{"name", "Ads"}, {"components", {Of("AdsManager_A")}}},
                        {{"name", "Canvas"},
                         {"components", {Of("Canvas"), Stretch()}},
                         {"children", {skins, poses}}}}}};
        t.world.LoadSceneJson(scene.dump());
        t.RunFrames(1);
    }
    void Open(const std::string& grid, bool on = true) { t.world.Find("Canvas/" + grid)->SetActive(on); }
    // Looks at the object's own switch and not its parents', so an entry reads the same whether
    // its screen is open or closed. A missing object counts as off.
    bool On(Object* o) { return o && o->ActiveSelf(); }
    // Per entry: content, watch marker, selected marker, lock marker, as 1 and 0.
    std::vector<std::string> Grid(const std::string& grid, int markerIndex = 1) {
        // The markerIndex must be the one the entries were built with; otherwise the icon is read
        // in place of the marker. As an example, "1101" is an entry with its content, watch marker
        // and lock on and its selected marker off.
        std::vector<std::string> out;
        for (Object* e : t.world.Find("Canvas/" + grid)->Children()) {
            Object* content = e->Child(0);
            std::string s;
            for (Object* o :
                 {content, content ? content->Child(markerIndex) : nullptr, e->Child(1), e->Child(2)})
                s += On(o) ? '1' : '0';
            out.push_back(s);
        }
        return out;
    }
    // A failed ASSERT leaves only this helper, not the calling test, so the steps after a missed
    // press still run and may fail as well.
    void Tap(const std::string& path) {
        Object* o = t.world.Find("Canvas/" + path);
        ASSERT_NE(nullptr, o) << path;
        const Vec2 at = EventSystem::ScreenPointOf(*o);
        // Makes sure that a press at this point really reaches the object, and not something lying
        // over it or a parent that takes presses for it.
        ASSERT_EQ(o, EventSystem::ReceiverFor(*t.world.GetSystem<EventSystem>().Raycast(at))) << path;
        // Down and up go into separate frames, so the press is handled as two events, one after
        // the other.
        Input::QueuePointer(PointerPhase::Down, at);
        t.RunFrames(1);
        Input::QueuePointer(PointerPhase::Up, at);
        t.RunFrames(1);
    }

    TestWorld t;
    ScopedSettings settings;  // no ad service key: no video is ever ready here
};

TEST_F(ShopTest, TheSkinScreenSeedsSelectsAndMarksWatched) {
    // Each row holds the state expected after its step. The rows run in order in one world, so
    // every row builds on those above it and cannot be moved alone.
    const struct {
        const char* step;
        std::vector<std::string> grid;
        int selected;
    } steps[] = {
        {"open", {"1010", "1000", "1100", "1101"}, 0},
        {"select 2", {"1000", "1000", "1110", "1101"}, 2},
        {"select 2 again", {"1000", "1000", "1110", "1101"}, 2},
        {"watch 3", {"1000", "1000", "1110", "1001"}, 2},  // still locked, but paid for
        {"reopen", {"1010", "1000", "1100", "1001"}, 0},   // the selection starts over
    };
    Load();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const std::string step = s.step;
        // The grid is compared with no frame run in between, so the seeding and the first drawing
        // have to happen during the activation itself.
        if (step == "open") Open("Skins");
        // rfind with position 0 is a test for a prefix, so "select 2 again" presses the same entry
        // a second time.
        if (step.rfind("select 2", 0) == 0) Tap("Skins/E2/Content");
        if (step == "watch 3") Tap("Skins/E3/Watch");
        if (step == "reopen") {
            Open("Skins", false);
            Open("Skins");
        }
        EXPECT_EQ(s.grid, Grid("Skins"));
        EXPECT_EQ(s.selected, Prefs::GetInt("skinselected"));
    }
    for (const char* key : {"skinunlocked0", "skinunlocked1", "skinunlocked2", "skinwatched0", "skinwatched1",
                            "skinwatched3", "skin"})
        EXPECT_EQ(1, Prefs::GetInt(key)) << key;
    // Watching skin 3 stored skinwatched3 but did not unlock it, which is why its lock stays on in
    // "1001".
    EXPECT_EQ(0, Prefs::GetInt("skinunlocked3"));
    EXPECT_EQ("", AdsManager_A::Instance()->currentRw) << "a skin's watch button asks for no video";
}

TEST_F(ShopTest, ThePoseScreenSeedsSelectsAndWatchesAtOnce) {
    const std::string shut = "1100";  // a pose not yet watched: its marker shows, no lock ever
    // As with the skins, the rows run in order on one world. Watching a pose also selects it,
    // while selecting one leaves its watch marker up.
    const struct {
        const char* step;
        std::vector<std::string> grid;
        int selected;
    } steps[] = {
        {"open", {"1010", "1000", shut, shut, shut, shut, shut, shut}, 0},
        {"watch 5", {"1000", "1000", shut, shut, shut, "1010", shut, shut}, 5},
        {"select 3", {"1000", "1000", shut, "1110", shut, "1000", shut, shut}, 3},  // watched or not
        {"select 3 again", {"1000", "1000", shut, "1110", shut, "1000", shut, shut}, 3},
    };
    SdkLogCapture log;
    Load();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const std::string step = s.step;
        if (step == "open") Open("Poses");
        // The marker lies inside the content, which takes presses too. The receiver check in Tap
        // shows that the marker gets this one, so the pose is watched and not merely selected.
        if (step == "watch 5") Tap("Poses/E5/Content/Marker");
        if (step.rfind("select 3", 0) == 0) Tap("Poses/E3/Content");
        EXPECT_EQ(s.grid, Grid("Poses"));
        EXPECT_EQ(s.selected, Prefs::GetInt("Poseselected"));
    }
    EXPECT_EQ("Pose5", AdsManager_A::Instance()->currentRw);
    // One line in all, so opening the screen and selecting poses ask for no video.
    EXPECT_EQ(1, log.Count("Rewarded is not ready.")) << "no video, and the pose is watched all the same";
    for (const char* key : {"Poseunlocked0", "Posewatched0", "Posewatched1", "Posewatched5"})
        EXPECT_EQ(1, Prefs::GetInt(key)) << key;
}

// A damaged store or a misplaced button redraws what exists and touches nothing else.
TEST_F(ShopTest, SelectionsOutsideTheGridMarkNothing) {
    // Valid entries are 0 to 7 for poses and 0 to 3 for skins, so 12 lies past the end and -1
    // before the start. Both are stored before the screens first open.
    Prefs::SetInt("Poseselected", 12);
    Prefs::SetInt("skinselected", -1);
    Load();
    Open("Poses");
    Open("Skins");
    // Character 2 of each string is the selected marker.
    for (const std::string& e : Grid("Poses")) EXPECT_EQ('0', e[2]);
    EXPECT_EQ("1010", Grid("Skins")[0]) << "the skin screen resets its selection to 0";

    // This button sits outside any grid entry, so there is no pose for it to stand for. The method
    // is called directly, and the stored selection, the placement and the grid must all stay as
    // they were.
    Object& stray = t.world.CreateObject("Stray");
    stray.AddComponent<WatchAdPose>()->WatchAdskin();
    EXPECT_EQ(12, Prefs::GetInt("Poseselected"));
    EXPECT_EQ("", AdsManager_A::Instance()->currentRw);
    for (const std::string& e : Grid("Poses")) EXPECT_EQ('0', e[2]);
}

// The list-driven grid: entry k is the parent of the k-th listed object.
TEST_F(ShopTest, TheListDrivenPoseGridDrawsFromItsList) {
    json grid = {{"name", "List"}, {"components", {Stretch()}}};
    json refs = json::array();
    for (int i = 0; i < 4; ++i) {
        // Built without press behaviours, and with the marker as the content's first child, hence
        // the index 0 passed to Grid below. The anchor is added as child 3, leaving the first
        // three in place.
        json e = Entry(i, nullptr, nullptr, 0, false);
        // The anchor's own pose menu is switched off: only its place in the hierarchy counts.
        e["children"].push_back(
            {{"name", "Anchor"}, {"components", {{{"type", "PoseMenu"}, {"enabled", false}}}}});
        grid["children"].push_back(e);
        refs.push_back("Canvas/List/E" + std::to_string(i) + "/Anchor#PoseMenu");
    }
    grid["components"].push_back({{"type", "Poses"}, {"pose", refs}});
    json scene = {
        {"objects", {{{"name", "Canvas"}, {"components", {Of("Canvas"), Stretch()}}, {"children", {grid}}}}}};
    t.world.LoadSceneJson(scene.dump());
    t.RunFrames(1);
    ASSERT_NE(nullptr, Poses::_instance);
    // 0 and 1 unlocked, 1 watched (its content's first child hidden), 0 selected, 2 and 3 locked.
    EXPECT_EQ((std::vector<std::string>{"1110", "1000", "1101", "1101"}), Grid("List", 0));
    EXPECT_EQ(1, Prefs::GetInt("pose"));
    // Changing the stored values alone redraws nothing here; ReloadPoseMenu reads them again.
    // Entry 0 then loses its selected marker (1110 to 1100), and entry 3 gains it and drops its
    // watch marker but keeps its lock (1101 to 1011).
    Prefs::SetInt("Poseselected", 3);
    Prefs::SetInt("Posewatched3", 1);
    Poses::_instance->ReloadPoseMenu();
    EXPECT_EQ((std::vector<std::string>{"1100", "1000", "1101", "1011"}), Grid("List", 0));
}

TEST_F(ShopTest, AWatchButtonRequestsItsPlacement) {
    json scene = {{"objects",
                   {{{"name", "Ads"}, {"components", {Of("AdsManager_A")}}},
                    {{"name", "Canvas"},
                     {"components", {Of("Canvas"), Stretch()}},
                     {"children",
                      {{{"name", "Spin"},
                        {"components",
                         {Rect(100, 100, 200, 100), Img(), {{"type", "WatchXX"}, {"str", "SpinUpg"}}}}}}}}}}};
    t.world.LoadSceneJson(scene.dump());
    t.RunFrames(1);
    Tap("Spin");
    // The one string given as str serves twice: as the placement asked for and as the key under
    // which the grant is stored.
    EXPECT_EQ("SpinUpg", AdsManager_A::Instance()->currentRw);
    EXPECT_EQ(1, Prefs::GetInt("SpinUpg")) << "granted at the request";
    EXPECT_EQ(1, CountCalls("ads", "rewardedLoad")) << "no ad ready: one is asked for";
}

}  // namespace
}  // namespace ss::test
