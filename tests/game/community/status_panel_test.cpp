// The status panel family: the class-wide status text goes to the panel of its class created
// last, the four silent classes never write it, the login event reaches live panels only, and
// nothing points at a panel a scene reload destroyed.
#include <gtest/gtest.h>

#include <string>

#include "game/community/LoginPanel.h"
#include "game/community/bl_admin_mesaji.h"
#include "game/community/bl_arama.h"
#include "game/community/bl_ekle.h"
#include "game/community/bl_kabul.h"
#include "game/community/bl_red.h"
#include "game/community/bl_son_20.h"
#include "platform/ui/animation_player.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Two panels of one class and one of another, each with its own status text.
std::string Scene(const std::string& classA, const std::string& classB) {
    return R"({"objects": [
      {"name": "TextA1", "components": [{"type": "Text", "text": "a1"}]},
      {"name": "TextA2", "components": [{"type": "Text", "text": "a2"}]},
      {"name": "TextB", "components": [{"type": "Text", "text": "b"}]},
      {"name": "PanelA1", "components": [{"type": ")" +
           classA + R"(", "Description": "/TextA1#Text"}]},
      {"name": "PanelA2", "components": [{"type": ")" +
           classA + R"(", "Description": "/TextA2#Text"}]},
      {"name": "PanelB", "components": [{"type": ")" +
           classB + R"(", "Description": "/TextB#Text"}]}
    ]})";
}

std::string TextOf(World& w, const std::string& path) { return w.Find(path)->GetComponent<Text>()->text; }

TEST(StatusPanelTest, StatusTextGoesToTheNewestPanelOfItsClassOnly) {
    TestWorld t;
    t.world.LoadSceneJson(Scene("bl_arama", "bl_son_20"));
    bl_arama::UpdateDescription("Login...");
    EXPECT_EQ("a1", TextOf(t.world, "TextA1"));
    EXPECT_EQ("Login...", TextOf(t.world, "TextA2"));
    EXPECT_EQ("b", TextOf(t.world, "TextB"));
    // Disabling the newest panel does not hand the text back.
    t.world.Find("PanelA2")->GetComponent<bl_arama>()->SetEnabled(false);
    bl_arama::UpdateDescription("again");
    EXPECT_EQ("again", TextOf(t.world, "TextA2"));
}

TEST(StatusPanelTest, SilentClassesNeverWriteTheirText) {
    for (const char* cls : {"bl_ekle", "bl_kabul", "bl_red", "bl_admin_mesaji"}) {
        SCOPED_TRACE(cls);
        TestWorld t;
        t.world.LoadSceneJson(Scene(cls, "bl_arama"));
        bl_ekle::UpdateDescription("1");
        bl_kabul::UpdateDescription("1");
        bl_red::UpdateDescription("1");
        bl_admin_mesaji::UpdateDescription("1");
        EXPECT_EQ("a2", TextOf(t.world, "TextA2"));
        EXPECT_EQ("b", TextOf(t.world, "TextB"));
    }
}

TEST(StatusPanelTest, ShowLoginAndShowRegisterSlideAndClearTheText) {
    TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [
      {"name": "Text", "components": [{"type": "Text", "text": "old"}]},
      {"name": "Login", "components": [{"type": "AnimationPlayer", "clips": [
        {"name": "Login_Show"}, {"name": "Login_Hide"}]}]},
      {"name": "Register", "components": [{"type": "AnimationPlayer", "clips": [
        {"name": "Register_Show"}, {"name": "Register_Hide"}]}]},
      {"name": "Panel", "components": [{"type": "bl_arama", "Description": "/Text#Text",
        "LoginAnim": "/Login#AnimationPlayer", "RegisterAnim": "/Register#AnimationPlayer"}]},
      {"name": "Plain", "components": [{"type": "bl_kayit"}]}
    ]})");
    auto* panel = t.world.Find("Panel")->GetComponent<bl_arama>();
    auto* login = t.world.Find("Login")->GetComponent<AnimationPlayer>();
    auto* reg = t.world.Find("Register")->GetComponent<AnimationPlayer>();
    panel->ShowLogin();
    EXPECT_EQ("Login_Show", login->CurrentClip());
    EXPECT_EQ("Register_Hide", reg->CurrentClip());
    EXPECT_EQ("", TextOf(t.world, "Text"));
    bl_arama::UpdateDescription("x");
    panel->ShowRegister();
    EXPECT_EQ("Login_Hide", login->CurrentClip());
    EXPECT_EQ("Register_Show", reg->CurrentClip());
    EXPECT_EQ("", TextOf(t.world, "Text"));
    // A panel without animation players only clears its text.
    t.world.Find("Plain")->GetComponent<StatusPanel>()->ShowLogin();
}

TEST(StatusPanelTest, LoginEventReachesLiveHandlersInOrderAndNothingWithoutOne) {
    TestWorld t;
    bl_arama::OnLoginEvent("before", 0, 0, 0);  // no panel yet: nothing happens
    EXPECT_FALSE(bl_arama::OnLogin.HasHandlers());
    t.world.LoadSceneJson(Scene("bl_arama", "bl_son_20"));
    EXPECT_TRUE(bl_arama::OnLogin.HasHandlers());
    EXPECT_FALSE(bl_kabul::OnLogin.HasHandlers());
    std::vector<std::string> heard;
    auto* first = t.world.Find("TextA1")->GetComponent<Text>();
    auto* second = t.world.Find("TextB")->GetComponent<Text>();
    bl_arama::OnLogin.Add(*first, [&](const std::string& n, int k, int d, int s) {
        heard.push_back("1:" + n + std::to_string(k + d + s));
    });
    bl_arama::OnLogin.Add(*second, [&](const std::string& n, int, int, int) { heard.push_back("2:" + n); });
    bl_arama::OnLoginEvent("ann", 0, 0, 0);
    bl_son_20::OnLoginEvent("other class", 0, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"1:ann0", "2:ann"}), heard);
    // Disabled panels drop their handlers, and enabling them again does not add them back.
    for (const char* p : {"PanelA1", "PanelA2"}) t.world.Find(p)->GetComponent<bl_arama>()->SetEnabled(false);
    for (const char* p : {"PanelA1", "PanelA2"}) t.world.Find(p)->GetComponent<bl_arama>()->SetEnabled(true);
    bl_arama::OnLogin.RemoveAll(*first);
    bl_arama::OnLogin.RemoveAll(*second);
    EXPECT_FALSE(bl_arama::OnLogin.HasHandlers());
}

TEST(StatusPanelTest, AReloadLeavesNoPointerToADestroyedPanel) {
    TestWorld t;
    t.world.LoadSceneJson(Scene("bl_arama", "LoginPanel"));
    auto* probe = t.world.Find("TextB")->GetComponent<Text>();
    bl_arama::OnLogin.Add(*probe, [](const std::string&, int, int, int) { FAIL() << "dead handler called"; });
    // A scene without any panel: the status update and the event must touch nothing freed
    // (the address sanitizer would catch it).
    t.world.LoadSceneJson(R"({"objects": [{"name": "Empty"}]})");
    EXPECT_EQ(nullptr, bl_arama::mDescrip.Get());
    EXPECT_EQ(nullptr, LoginPanel::mDescrip.Get());
    bl_arama::UpdateDescription("after the reload");
    LoginPanel::UpdateDescription("after the reload");
    bl_arama::OnLoginEvent("ann", 0, 0, 0);
    EXPECT_FALSE(bl_arama::OnLogin.HasHandlers());
}

}  // namespace
}  // namespace ss::test
