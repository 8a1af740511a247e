// The request template against real HTTP on loopback: what a success stores and shows, that
// every kind of failure (no service, an HTTP error, a time-out, a failure answer, a short answer,
// a number that is no number) stores nothing and ends the request, the form and query the
// scripts send, the guard, the remember-me toggle, and scripts that end with their object.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/community/CommunityIdentity.h"
#include "game/community/ark_istek.h"
#include "game/community/giris_mesaji.h"
#include "game/community/hava_Sarti.h"
#include "game/community/mesaj_gonder.h"
#include "game/community/my_id.h"
#include "platform/net/http_client.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "support/community_world.h"

namespace ss::test {
namespace {

// One script with its panel's status text (or none).
std::string OneScript(const std::string& script, const std::string& panel, const std::string& fields = "") {
    // The text starts as "untouched" so a test can tell a panel that wrote nothing from one that
    // wrote an empty string. Shown starts hidden, for scripts that open a panel.
    std::string objects = R"({"name": "Status", "components": [{"type": "Text", "text": "untouched"}]},
        {"name": "Shown", "active": false},)";
    if (!panel.empty())
        objects += R"({"name": "Panel", "components": [{"type": ")" + panel +
                   R"(", "Description": "/Status#Text"}]},)";
    objects += R"({"name": "Script", "components": [{"type": ")" + script + "\"" +
               (fields.empty() ? "" : ", " + fields) + "}]}";
    return R"({"objects": [)" + objects + "]}";
}

class RequestTemplate : public ::testing::Test {
 protected:
    StandInService peer;  // outlives the world, whose client keeps connections to it
    CommunitySettings settings{peer.Url()};
    TestWorld t;

    std::string Status() { return t.world.Find("Status")->GetComponent<Text>()->text; }
    template <class T>
    T* Script() {
        // Gives null when the object or the script on it is gone. A test that expects a script to
        // remove itself looks it up again here instead of using its old pointer.
        Object* o = t.world.Find("Script");
        return o ? o->GetComponent<T>() : nullptr;
    }
};

// The first field after Login Done is stored as an integer but shown as it came: " 3 " stores 3
// and is shown with its spaces, and abc stores 0. A lower-case status, an empty body or a missing
// field stores nothing, and the body itself is shown. With status 500 or 302 a body that reads as
// a success is ignored.
TEST_F(RequestTemplate, SingleValueAnswersStoreOnlyOnSuccess) {
    struct Case {
        std::string script, panel, path, body;
        int status;
        std::string key;            // the integer the script stores
        // When this is absent, the loop also expects AlredyLogin and isLogin to be false, so this
        // one field decides between the success and the failure checks.
        std::optional<int> stored;  // its value afterwards, none when absent
        std::string shown;          // the status text afterwards
    } cases[] = {
        {"hava_Sarti", "bl_hava_login", "/multi/bl_hava_sarti.php", "Login Done,2", 200, "hava_sarti", 2,
         "2"},
        {"hava_Sarti", "bl_hava_login", "/multi/bl_hava_sarti.php", "Login Done, 3 ,x", 200, "hava_sarti", 3,
         " 3 "},
        {"hava_Sarti", "bl_hava_login", "/multi/bl_hava_sarti.php", "Login Done,abc", 200, "hava_sarti", 0,
         "abc"},
        {"hava_Sarti",
         "bl_hava_login",
         "/multi/bl_hava_sarti.php",
         "login done,2",
         200,
         "hava_sarti",
         {},
         "login done,2"},
        {"hava_Sarti", "bl_hava_login", "/multi/bl_hava_sarti.php", "", 200, "hava_sarti", {}, ""},
        {"hava_Sarti",
         "bl_hava_login",
         "/multi/bl_hava_sarti.php",
         "Login Done",
         200,
         "hava_sarti",
         {},
         "Login Done"},
        {"hava_Sarti",
         "bl_hava_login",
         "/multi/bl_hava_sarti.php",
         "Login Done,2",
         500,
         "hava_sarti",
         {},
         CommunityRequest::kUnreachable},
        {"hava_Sarti",
         "bl_hava_login",
         "/multi/bl_hava_sarti.php",
         "Login Done,2",
         302,
         "hava_sarti",
         {},
         CommunityRequest::kUnreachable},
        {"botkontrol", "bl_botkontrol", "/multi/bl_botkontrol.php", "Login Done,1", 200, "YapayzekaYok", 1,
         "1"},
        {"hava_Sarti", "", "/multi/bl_hava_sarti.php", "Login Done,1", 200, "hava_sarti", 1, "untouched"},
        {"hava_Sarti", "bl_ekle", "/multi/bl_hava_sarti.php", "Login Done,1", 200, "hava_sarti", 1,
         "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + " " + std::to_string(c.status) + " \"" + c.body + "\"");
        // Clears what the case before stored; without it a failing case would still find the
        // earlier hava_sarti.
        TestWorld::Reset();
        // The remember-me key is spelled UserName; the player's own name is kept under Username.
        Prefs::SetString("UserName", "kept");
        peer.Answer(c.path, c.body, c.status);
        t.world.LoadSceneJson(OneScript(c.script, c.panel));
        t.RunFrames(2);
        // Looked up by the base class, so one loop serves both hava_Sarti and botkontrol.
        auto* s = Script<CommunityRequest>();
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.stored.has_value(), StoreHas(c.key));
        if (c.stored) {
            EXPECT_EQ(*c.stored, Prefs::GetInt(c.key));
        }
        EXPECT_EQ(c.shown, Status());
        EXPECT_EQ(c.stored.has_value(), s->AlredyLogin);
        EXPECT_EQ(c.stored.has_value(), s->isLogin) << "a success holds isLogin for a second";
        t.RunFor(1.1);
        EXPECT_FALSE(s->isLogin);
        EXPECT_EQ("kept", Prefs::GetString("UserName")) << "scripts without a toggle leave it alone";
    }
}

TEST_F(RequestTemplate, NoServiceOrATimeOutIsAFailure) {
    // Both runs prepare a good answer, so the transport alone can cause the failure: first a port
    // nobody listens on, then a reply delayed 1500 ms against a time-out of 0.3 s.
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "down" : "time-out");
        TestWorld::Reset();
        Settings::Merge(
            {{"community",
              {{"url", down ? "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/"
                            : peer.Url()}}},
             {"http", {{"timeoutSeconds", 0.3}}}});
        peer.Answer("/multi/bl_hava_sarti.php", "Login Done,2");
        peer.delayMs = down ? 0 : 1500;
        CommunityLog log;
        t.world.LoadSceneJson(OneScript("hava_Sarti", "bl_hava_login"));
        t.RunFrames(2);
        auto* s = Script<hava_Sarti>();
        EXPECT_FALSE(StoreHas("hava_sarti"));
        EXPECT_FALSE(s->isLogin);
        EXPECT_FALSE(s->AlredyLogin);
        EXPECT_EQ(CommunityRequest::kUnreachable, Status());
        // The failed request still counts as finished, and no second one has ended within the two
        // frames.
        EXPECT_EQ(1, s->RequestsFinished());
        peer.delayMs = 0;
    }
}

TEST_F(RequestTemplate, TheStartUpMessageNeedsAllItsFields) {
    const std::string fields = R"("giris_panel": "/Shown", "panel": "/Shown")";
    // The link is missing, so nothing is stored or opened, not even the 3 that did arrive.
    peer.Answer("/multi/bl_giris_mesaj.php", "Login Done,Hello,3");
    t.world.LoadSceneJson(OneScript("giris_mesaji", "LoginPanel", fields));
    t.RunFrames(2);
    EXPECT_FALSE(Script<giris_mesaji>()->isLogin);
    EXPECT_FALSE(StoreHas("giris_mesaj"));
    EXPECT_FALSE(t.world.Find("Shown")->ActiveSelf());

    TestWorld::Reset();
    peer.Answer("/multi/bl_giris_mesaj.php", "Login Done,Hello,3,https://example.com/news");
    t.world.LoadSceneJson(OneScript("giris_mesaji", "LoginPanel", fields));
    t.RunFrames(2);
    auto* s = Script<giris_mesaji>();
    EXPECT_EQ("Hello", Status());
    EXPECT_EQ(3, Prefs::GetInt("giris_mesaj"));
    EXPECT_EQ("https://example.com/news", s->link);
    EXPECT_TRUE(t.world.Find("Shown")->ActiveSelf());
    // yonlendir both opens the link and closes the panel. The settings object records the address
    // in opened, so the test can count what would reach the browser.
    s->yonlendir();
    EXPECT_FALSE(t.world.Find("Shown")->ActiveSelf());
    EXPECT_EQ(std::vector<std::string>{"https://example.com/news"}, settings.opened);
    // A link of another kind never reaches the browser.
    s->link = "file:///etc/passwd";
    s->yonlendir();
    EXPECT_EQ(1u, settings.opened.size());
}

TEST_F(RequestTemplate, AnIdThatIsNoNumberKeepsTheStoredOne) {
    // The answer x7 leaves the 5 in place, unlike hava_Sarti, where a value that is no number is
    // stored as 0.
    for (const std::string answer : {"Login Done,x7", "Login Done,7"}) {
        SCOPED_TRACE(answer);
        TestWorld::Reset();
        Prefs::SetInt("Myid", 5);
        Prefs::SetString("Username", "Ann & Bob=1");
        peer.Answer("/multi/bl_my_id.php", answer);
        t.world.LoadSceneJson(OneScript("my_id", "bl_my_id"));
        t.RunFrames(2);
        EXPECT_EQ(answer == "Login Done,7" ? 7 : 5, Prefs::GetInt("Myid"));
        // The name travels percent-encoded in the query, the install secret in a header.
        const auto seen = peer.Requests();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ("/multi/bl_my_id.php?myname=Ann%20%26%20Bob%3D1", seen.back().target);
        EXPECT_EQ("name=", seen.back().body);
        EXPECT_EQ(Prefs::GetString(CommunityIdentity::kSecretKey), seen.back().secret);
        EXPECT_EQ(32u, seen.back().secret.size());
    }
}

TEST_F(RequestTemplate, AFreshInstallGetsAUniqueNameOnce) {
    // Of this name anthe1st survives: the Ç, the comma, the spaces and the exclamation mark are
    // dropped. A dash and six more characters follow, 15 in all.
    Prefs::SetString("PlayerName", "Çan, the 1st!");
    peer.Answer("/multi/bl_my_id.php", "Login Done,1");
    t.world.LoadSceneJson(OneScript("my_id", "bl_my_id"));
    t.RunFrames(2);
    const std::string name = Prefs::GetString("Username");
    // rfind with position 0 can match at the very start alone, so this is a starts-with check.
    EXPECT_EQ(0u, name.rfind("anthe1st-", 0)) << name;
    EXPECT_EQ(std::string("anthe1st-").size() + 6, name.size());
    // Not again on the next start, and not the same for another install.
    t.world.LoadSceneJson(OneScript("my_id", "bl_my_id"));
    t.RunFrames(2);
    EXPECT_EQ(name, Prefs::GetString("Username"));
    // Building from the same player name again gives another result, so the six characters are not
    // derived from the name alone.
    EXPECT_NE(CommunityIdentity::MakeUsername("Çan, the 1st!"), name);
}

TEST_F(RequestTemplate, TheFirstListRequestPostsAnEmptyNameTheNextTheId) {
    Prefs::SetInt("Myid", 12);
    peer.Answer("/multi/bl_ark_istek.php", "Login Done");
    t.world.LoadSceneJson(OneScript("ark_istek", "bl_ark_istek"));
    t.RunFrames(2);
    Script<ark_istek>()->Login();
    t.RunFrames(2);
    const auto seen = peer.Requests();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("/multi/bl_ark_istek.php?myid=12", seen[0].target);
    // The first body has an empty name although Myid is already 12 and travels in the query; the
    // second request carries it in the form too.
    EXPECT_EQ("name=", seen[0].body);
    EXPECT_EQ("name=12", seen[1].body);
}

TEST_F(RequestTemplate, AGuardedScriptAsksAgainAFrameLater) {
    peer.Answer("/multi/bl_hava_sarti.php", "Login Done,1");
    // Frames must run on while the request is out here, so the loop polls, at most 200 times with
    // 2 ms between. It stops in the frame that sees the success, while isLogin is still held and
    // the guard is up.
    t.world.GetSystem<HttpClient>().SetWaitForTransfers(false);
    t.world.LoadSceneJson(OneScript("hava_Sarti", "bl_hava_login"));
    auto* s = Script<hava_Sarti>();
    for (int i = 0; i < 200 && !s->AlredyLogin; ++i) {
        t.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(s->AlredyLogin);
    const size_t before = peer.Requests().size();
    s->Login();
    EXPECT_EQ(before, peer.Requests().size()) << "the guard waits one frame";
    // With waiting on, the postponed request reaches the peer within the two frames, and exactly
    // one more is counted.
    t.world.GetSystem<HttpClient>().SetWaitForTransfers(true);
    t.RunFrames(2);
    EXPECT_EQ(before + 1, peer.Requests().size());
}

TEST_F(RequestTemplate, TheRememberMeToggleDecidesWhatASuccessWrites) {
    const std::string scene = R"({"objects": [
      {"name": "Keep", "components": [{"type": "Toggle"}]},
      {"name": "Script", "components": [{"type": "mesaj_gonder", "m_Mail": "a@b.c", "m_Subject": "Hi",
        "mToggle": "/Keep#Toggle"}]}]})";
    peer.Answer("/multi/bl_mesaj_gonder.php", "Login Done,9");
    // An empty UserName loads the toggle off, a filled one loads it on. With it on, a success
    // replaces "someone" by the value of m_Mail; with it off the key stays empty.
    for (const std::string remembered : {"", "someone"}) {
        SCOPED_TRACE(remembered);
        TestWorld::Reset();
        Prefs::SetString("UserName", remembered);
        t.world.LoadSceneJson(scene);
        auto* toggle = t.world.Find("Keep")->GetComponent<Toggle>();
        EXPECT_EQ(!remembered.empty(), toggle->isOn);
        t.RunFrames(1);
        Script<mesaj_gonder>()->Login();
        t.RunFrames(2);
        // The key is spelled myid here, not Myid as for the player's id in the other tests.
        EXPECT_EQ(9, Prefs::GetInt("myid"));
        EXPECT_EQ(remembered.empty() ? "" : "a@b.c", Prefs::GetString("UserName"));
    }
}

TEST_F(RequestTemplate, ADisabledListScriptStopsForGoodAndAReloadMidRequestIsSafe) {
    Prefs::SetInt("Myid", 3);
    peer.Answer("/multi/bl_ark_istek.php", "Login Done,Ann,1,x");
    peer.Answer("/multi/bl_hava_sarti.php", "Login Done,1");
    // The 200 ms delay, with waiting switched off, keeps the request out across several frames, so
    // the test can act in the middle of it.
    peer.delayMs = 200;
    t.world.GetSystem<HttpClient>().SetWaitForTransfers(false);
    t.world.LoadSceneJson(OneScript("ark_istek", "bl_ark_istek"));
    t.RunFrames(1);
    auto* s = Script<ark_istek>();
    ASSERT_TRUE(s->isLogin);
    s->SetEnabled(false);
    t.RunFrames(1);
    // From here s points to a removed script, so the lookup goes through Script again.
    EXPECT_EQ(nullptr, Script<ark_istek>()) << "the script removed itself";
    // 300 ms outlast the peer's delay, so the answer has had time to come. The text must still be
    // the one from the request's start, not a result.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.RunFrames(3);
    EXPECT_EQ("Login...", Status());

    // A scene reload while another request is out: the transfer goes with the old scene.
    t.world.LoadSceneJson(OneScript("ark_istek", "bl_ark_istek"));
    t.RunFrames(1);
    // One and not two: the transfer of the removed script is no longer counted.
    ASSERT_EQ(1u, t.world.GetSystem<HttpClient>().InFlight());
    t.world.LoadSceneJson(OneScript("hava_Sarti", "bl_hava_login"));
    EXPECT_EQ(0u, t.world.GetSystem<HttpClient>().InFlight()) << "the old scene's transfer is gone";
    peer.delayMs = 0;
    t.world.GetSystem<HttpClient>().SetWaitForTransfers(true);
    t.RunFrames(2);
    EXPECT_EQ(1, Prefs::GetInt("hava_sarti")) << "the new scene's request went through";
}

TEST_F(RequestTemplate, TheCloseOfAnAdminMessageShowsNothing) {
    peer.Answer("/multi/bl_admin_mesaj_vask_kapat.php", "Login Done,1");
    Prefs::SetInt("Myid", 4);
    t.world.LoadSceneJson(OneScript("admin_mesaji", "bl_admin_mesaji"));
    t.RunFrames(1);
    // Called by name through the base class. The panel's class is one of the silent ones, so the
    // status text stays as it was.
    t.world.Find("Script")->GetComponent<CommunityRequest>()->CallOperation("mesaj_kapat");
    t.RunFor(1.2);
    EXPECT_EQ("untouched", Status());
    const auto seen = peer.Requests();
    // Just the close went out: loading the scene with admin_mesaji sent nothing by itself in this
    // time.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("/multi/bl_admin_mesaj_vask_kapat.php?myid=4", seen[0].target);
    EXPECT_EQ("myid=4", seen[0].body);
}

}  // namespace
}  // namespace ss::test
