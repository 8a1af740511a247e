// The HUD's own behaviours: one hint at a time in the hint line, the objective cards laid out
// side by side with counts that say how much of the goal is done, and the pose shop's pictures
// drawn from the poses themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/Level.h"
#include "game/screens/HintLine.h"
#include "game/screens/ObjectiveHud.h"
#include "game/screens/PosePreview.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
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

// Two poses of ten joints: standing straight with the arms hanging, and arms up with the knees
// drawn up. The picture follows the template: head over shoulder over hips, hands below or
// above the shoulder, feet below the hips or the knees up in front.
constexpr const char* kPoses = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
   "children": [
    {"name": "Standing", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
       {"type": "PosePreview", "status": 0, "figure": "/Figure#RagdollController", "limbPrefab": {"prefab": "Limb"}, "headPrefab": {"prefab": "Head"}}]}]},
  {"name": "Figure", "children": [{"name": "J0"}, {"name": "J1"}, {"name": "J2"}, {"name": "J3"}, {"name": "J4"},
                                   {"name": "J5"}, {"name": "J6"}, {"name": "J7"}, {"name": "J8"}, {"name": "J9"}],
   "components": [{"type": "RagdollController", "isPose": true,
    "m_JointTransforms": ["Figure/J0", "Figure/J1", "Figure/J2", "Figure/J3", "Figure/J4", "Figure/J5", "Figure/J6", "Figure/J7", "Figure/J8", "Figure/J9"],
    "m_Positions": [
    {"joints": [{"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]},
                {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]},
                {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]}]},
    {"joints": [{"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 120]}, {"targetRotation": [0, 0, 120]}, {"targetRotation": [0, 0, 170]},
                {"targetRotation": [0, 0, 170]}, {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, -130]}, {"targetRotation": [0, 0, -130]},
                {"targetRotation": [0, 0, 0]}, {"targetRotation": [0, 0, 0]}]}]}]}],
  "prefabs": {
   "Limb": {"name": "Limb", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
   "Head": {"name": "Head", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}}})";

TEST(PosePreviewTest, ThePictureFollowsThePoseTemplate) {
    TestWorld t;
    t.world.LoadSceneJson(kPoses);
    const RagdollController& figure = *t.world.Find("Figure")->GetComponent<RagdollController>();
    PosePreview::Points stand, tuck;
    ASSERT_TRUE(PosePreview::Solve(figure, 0, stand));
    ASSERT_TRUE(PosePreview::Solve(figure, 1, tuck));
    EXPECT_FALSE(PosePreview::Solve(figure, 2, stand)) << "no such template";
    ASSERT_TRUE(PosePreview::Solve(figure, 0, stand));
    EXPECT_GT(stand.head.y, stand.shoulder.y);
    EXPECT_GT(stand.shoulder.y, 0);
    EXPECT_LT(stand.hand[0].y, stand.shoulder.y) << "arms hang at rest";
    EXPECT_LT(stand.foot[0].y, stand.knee[0].y);
    EXPECT_NEAR(0, stand.foot[0].x, 1e-4f) << "a straight stand";
    EXPECT_GT(tuck.hand[0].y, tuck.shoulder.y) << "arms up";
    EXPECT_GT(tuck.knee[0].y, -0.3f) << "knees drawn up";
    EXPECT_GT(std::abs(tuck.knee[0].x), 0.3f) << "in front of the body";

    // The picture: nine limbs and a head, all inside the entry's rect.
    Object& standing = *t.world.Find("Canvas/Standing");
    t.RunFrames(1);
    ASSERT_EQ(10u, standing.Children().size());
    const Rect box = RectTransform::CanvasRectOf(standing);
    for (Object* part : standing.Children()) {
        const Rect r = RectTransform::CanvasRectOf(*part);
        EXPECT_GE(r.x, box.x - 1) << part->Name();
        EXPECT_LE(r.x + r.width, box.x + box.width + 1) << part->Name();
        EXPECT_GE(r.y, box.y - 1) << part->Name();
        EXPECT_LE(r.y + r.height, box.y + box.height + 1) << part->Name();
    }
}

// The menu's card follows the character in view: its name, its style, its ratings as lit dots;
// a character without traits shows its name and no ratings.
TEST(TraitsCardTest, TheCardFollowsTheCharacterInView) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
      {"name": "Roster", "components": [{"type": "CharacterManager", "m_Characters": ["Roster/Bruno", "Roster/Plain"]}],
       "children": [
        {"name": "Bruno", "components": [{"type": "CharacterTraits", "title": "POWER SPINNER", "bounce": 2, "spin": 5}]},
        {"name": "Plain"}]},
      {"name": "Card", "components": [{"type": "TraitsCard", "nameText": "Card/Name#Text", "titleText": "Card/Title#Text",
        "ratings": "Card/Dots", "bounceDots": ["Card/Dots/B0#Image", "Card/Dots/B1#Image", "Card/Dots/B2#Image"],
        "spinDots": ["Card/Dots/S0#Image", "Card/Dots/S1#Image", "Card/Dots/S2#Image"], "lit": "#ffffffff", "unlit": "#000000ff"}],
       "children": [{"name": "Name", "components": [{"type": "Text"}]}, {"name": "Title", "components": [{"type": "Text"}]},
        {"name": "Dots", "children": [
          {"name": "B0", "components": [{"type": "Image"}]}, {"name": "B1", "components": [{"type": "Image"}]}, {"name": "B2", "components": [{"type": "Image"}]},
          {"name": "S0", "components": [{"type": "Image"}]}, {"name": "S1", "components": [{"type": "Image"}]}, {"name": "S2", "components": [{"type": "Image"}]}]}]}]})");
    t.RunFrames(1);
    auto text = [&](const char* path) { return t.world.Find(path)->GetComponent<Text>()->text; };
    auto lit = [&](const char* path) { return t.world.Find(path)->GetComponent<Image>()->color.r > 0.5f; };
    EXPECT_EQ("BRUNO", text("Card/Name"));
    EXPECT_EQ("POWER SPINNER", text("Card/Title"));
    EXPECT_TRUE(lit("Card/Dots/B1"));
    EXPECT_FALSE(lit("Card/Dots/B2"));
    EXPECT_TRUE(lit("Card/Dots/S2")) << "a rating past the row lights it all";
    CharacterManager::_instance->RightCharacter();
    t.RunFrames(1);
    EXPECT_EQ("PLAIN", text("Card/Name"));
    EXPECT_EQ("", text("Card/Title"));
    EXPECT_FALSE(t.world.Find("Card/Dots")->ActiveSelf());
}

}  // namespace
}  // namespace ss::test
