// The Friends screen draws a list as rows named after the people, in pages of rowsPerPage, and
// remakes them when the list changes; the menu hides while it is open.
#include <gtest/gtest.h>

#include <string>

#include "game/community/FriendsScreen.h"
#include "game/community/son_20.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"
#include "support/community_world.h"

namespace ss::test {
namespace {

// Screen is inactive until Open, and Row is an inactive template from which the visible rows are
// made. Three rows a page is small enough for five people to need a second page.
constexpr const char* kScene = R"({"objects": [
  {"name": "Friends", "components": [{"type": "son_20"}]},
  {"name": "Menu"},
  {"name": "Screen", "active": false, "components": [{"type": "FriendsScreen", "menuPanel": "/Menu", "rowsPerPage": 3,
    "youText": "/Screen/You#Text",
    "pages": [{"page": "/Screen/Latest", "tab": "/Screen/Tab", "source": "/Friends#son_20", "rowTemplate": "/Screen/Row",
               "rows": "/Screen/Latest/Rows", "counter": "/Screen/Latest/Counter#Text"}]}],
   "children": [
    {"name": "You", "components": [{"type": "Text"}]},
    {"name": "Tab", "components": [{"type": "Image"}]},
    {"name": "Row", "active": false, "components": [{"type": "RectTransform"}], "children": [
      {"name": "Name", "components": [{"type": "Text"}]}]},
    {"name": "Latest", "children": [{"name": "Rows"}, {"name": "Counter", "components": [{"type": "Text"}]}]}]}]})";

class FriendsScreenTest : public ::testing::Test {
 protected:
    StandInService peer;
    CommunitySettings settings{peer.Url()};
    TestWorld t;

    std::string Text_(const std::string& path) { return t.world.Find(path)->GetComponent<Text>()->text; }
    // A missing object counts as not shown, so where the difference matters the test looks for
    // nullptr from Find instead.
    bool Shown(const std::string& path) {
        Object* o = t.world.Find(path);
        return o && o->ActiveInHierarchy();
    }
};

TEST_F(FriendsScreenTest, RowsFollowTheListInPages) {
    Prefs::SetString("Username", "Me");
    Prefs::SetInt("Myid", 9);
    // Six records, of which Me is the player and is left out. The other five fill pages of three:
    // the split Ann, Bo and Cy on RowPage0, Di and Ed on RowPage1, which gives the counter 1 / 2.
    peer.Answer("/multi/bl_son_20.php", "Login Done,A\nnn,1,,Bo,2,,Cy,3,,Di,4,,Ed,5,,Me,9");
    t.world.LoadSceneJson(kScene);
    auto* screen = t.world.Find("Screen")->GetComponent<FriendsScreen>();
    // Open takes effect at once: the menu is hidden and the player's name shown before a frame has
    // run or the list has asked.
    screen->Open();
    EXPECT_FALSE(t.world.Find("Menu")->ActiveSelf());
    EXPECT_EQ("You are Me", Text_("Screen/You"));
    // son_20 asks two seconds after start, so the rows need a little more than that, here and
    // again after Refresh.
    t.RunFor(2.2);
    const std::string rows = "Screen/Latest/Rows/";
    EXPECT_TRUE(Shown(rows + "RowPage0/A\nnn"));
    EXPECT_EQ("Ann", Text_(rows + "RowPage0/A\nnn/Name"))
        << "a name is shown cleaned, the row keeps it whole";
    EXPECT_TRUE(Shown(rows + "RowPage0/Cy"));
    EXPECT_FALSE(Shown(rows + "RowPage1/Di"));
    EXPECT_EQ(nullptr, t.world.Find(rows + "RowPage1/Me"));
    EXPECT_EQ("1 / 2", Text_("Screen/Latest/Counter"));
    screen->NextRows();
    EXPECT_TRUE(Shown(rows + "RowPage1/Ed"));
    EXPECT_FALSE(Shown(rows + "RowPage0/Bo"));
    EXPECT_EQ("2 / 2", Text_("Screen/Latest/Counter"));
    screen->NextRows();
    EXPECT_EQ("2 / 2", Text_("Screen/Latest/Counter")) << "no page past the last";

    // A list that changes is drawn afresh: Refresh clears the latest players and asks again.
    peer.Answer("/multi/bl_son_20.php", "Login Done,Fi,6");
    screen->Refresh();
    t.RunFor(2.2);
    EXPECT_TRUE(Shown(rows + "RowPage0/Fi"));
    // One row fits one page: the old second page is gone rather than hidden, and the counter is
    // blank instead of 1 / 1.
    EXPECT_EQ(nullptr, t.world.Find(rows + "RowPage1"));
    EXPECT_EQ("", Text_("Screen/Latest/Counter"));
    screen->Close();
    EXPECT_TRUE(t.world.Find("Menu")->ActiveSelf());
    EXPECT_FALSE(t.world.Find("Screen")->ActiveSelf());
}

}  // namespace
}  // namespace ss::test
