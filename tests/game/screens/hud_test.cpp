// The HUD's own behaviours: one hint at a time in the hint line, and the objective cards laid out
// side by side with counts that say how much of the goal is done.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/Level.h"
#include "game/screens/HintLine.h"
#include "game/screens/ObjectiveHud.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

constexpr const char* kHints = R"({"objects": [
  {"name": "Line", "components": [{"type": "HintLine", "hints": ["A", "B", "Wait"], "waiting": ["Wait"]}]},
  {"name": "A", "active": false}, {"name": "B", "active": false}, {"name": "Wait", "active": false}]})";

bool Up(TestWorld& t, const char* name) { return t.world.Find(name)->ActiveSelf(); }

TEST(HintLineTest, TheNewestHintTakesTheLineAndAWaitingOneComesUpOnceItIsFree) {
    TestWorld t;
    t.world.LoadSceneJson(kHints);
    t.world.Find("A")->SetActive(true);
    t.RunFrames(1);
    EXPECT_TRUE(Up(t, "A"));
    // B comes up over A, in one frame: A goes before anything is drawn.
    t.world.Find("B")->SetActive(true);
    t.RunFrames(1);
    EXPECT_FALSE(Up(t, "A"));
    EXPECT_TRUE(Up(t, "B"));
    // A waiting hint steps back while B is up ...
    t.world.Find("Wait")->SetActive(true);
    t.RunFrames(1);
    EXPECT_TRUE(Up(t, "B"));
    EXPECT_FALSE(Up(t, "Wait"));
    // ... and comes up once the line is free.
    t.world.Find("B")->SetActive(false);
    t.RunFrames(1);
    EXPECT_TRUE(Up(t, "Wait"));
    // On a free line it comes up at once.
    t.world.Find("Wait")->SetActive(false);
    t.RunFrames(1);
    t.world.Find("Wait")->SetActive(true);
    t.RunFrames(1);
    EXPECT_TRUE(Up(t, "Wait"));
}

// A level with stars and flips, the cards of both, the texts the HUD writes.
constexpr const char* kCards = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
   "children": [
    {"name": "Row", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [100, 0], "sizeDelta": [612, 100]},
       {"type": "ObjectiveHud", "cards": ["/Canvas/Row/Stars", "/Canvas/Row/Flips", "/Canvas/Row/Spots"], "gap": 12,
        "collectCount": "/Canvas/Row/Stars/Count#Text", "motionCount": "/Canvas/Row/Spots/Count#Text"}],
     "children": [
      {"name": "Stars", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "Flips", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]},
      {"name": "Spots", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager", "m_Levels": ["LevelManager/L"], "m_Trambolins": ["Tr"]}],
   "children": [{"name": "L", "components": [{"type": "Level", "m_system": {"collect": true, "collectCount": 4, "collectGO": ["S0", "S1", "S2", "S3"]}}]}]},
  {"name": "Tr"}, {"name": "S0"}, {"name": "S1"}, {"name": "S2"}, {"name": "S3"}]})";

TEST(ObjectiveHudTest, ShownCardsShareTheRowAndTheStarCardCountsWhatIsDone) {
    TestWorld t;
    t.world.LoadSceneJson(kCards);
    t.world.Find("LevelManager/L")->SetActive(true);
    t.world.Find("Canvas/Row/Stars")->SetActive(true);
    t.RunFrames(1);
    // Alone, a card has the whole row.
    Rect stars = RectTransform::CanvasRectOf(*t.world.Find("Canvas/Row/Stars"));
    EXPECT_FLOAT_EQ(100, stars.x);
    EXPECT_FLOAT_EQ(612, stars.width);
    EXPECT_EQ("0 / 4", t.world.Find("Canvas/Row/Stars/Count")->GetComponent<Text>()->text);

    // Two goals: two cards side by side, a gap between them, none on top of the other.
    t.world.Find("Canvas/Row/Flips")->SetActive(true);
    Level::Current()->m_system.collectCountRt = 3;
    t.RunFrames(1);
    stars = RectTransform::CanvasRectOf(*t.world.Find("Canvas/Row/Stars"));
    const Rect flips = RectTransform::CanvasRectOf(*t.world.Find("Canvas/Row/Flips"));
    EXPECT_FLOAT_EQ(300, stars.width);
    EXPECT_FLOAT_EQ(300, flips.width);
    EXPECT_FLOAT_EQ(12, flips.x - (stars.x + stars.width));
    EXPECT_EQ("3 / 4", t.world.Find("Canvas/Row/Stars/Count")->GetComponent<Text>()->text);
    // More touches than asked (a stray one after the goal) still read as the goal.
    Level::Current()->m_system.collectCountRt = 6;
    t.RunFrames(1);
    EXPECT_EQ("4 / 4", t.world.Find("Canvas/Row/Stars/Count")->GetComponent<Text>()->text);
    // The card of an objective the level does not have is left alone.
    EXPECT_EQ("", t.world.Find("Canvas/Row/Spots/Count")->GetComponent<Text>()->text);
}

}  // namespace
}  // namespace ss::test
