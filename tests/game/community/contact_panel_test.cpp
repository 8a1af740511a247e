// The channel invitation and the contact panel: the invitation stays away once the link was
// really opened; the "message sent" note shows once the real service has the message, and the
// boxes come back when it was refused.
#include <gtest/gtest.h>

#include <string>

#include "game/community/mesaj_gonder.h"
#include "game/community/youtubeandulasin.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/input_field.h"
#include "support/community_world.h"

namespace ss::test {
namespace {

// Without the flag m_Request is left out of the scene data, and the panel has no request whose
// outcome it could wait for.
std::string Scene(bool wired) {
    return std::string(R"({"objects": [
      {"name": "Invite"}, {"name": "Contact", "active": false}, {"name": "Boxes"}, {"name": "Sent", "active": false},
      {"name": "Mail", "components": [{"type": "InputField"}]},
      {"name": "Subject", "components": [{"type": "InputField"}]},
      {"name": "Messages", "components": [
        {"type": "mesaj_gonder", "mail": "/Mail#InputField", "subje": "/Subject#InputField"},
        {"type": "youtubeandulasin", "youtube_panel": "/Invite", "bize_ulasin_panel": "/Contact",
         "kutular": "/Boxes", "mesajiniz_basarili": "/Sent")") +
           (wired ? R"(, "m_Request": "/Messages#mesaj_gonder")" : "") + "}]}]}";
}

class ContactPanel : public ::testing::Test {
 protected:
    // The order of these members matters: settings takes the URL from service, which must be
    // constructed first, and the world is destroyed before the service it sends to.
    RealService service{"contact"};
    CommunitySettings settings{service.Url()};
    TestWorld t;

    // Loading again replaces the scene but keeps the preferences and the service's store, which is
    // how the tests see what lasts from one visit to the next.
    void Load(bool wired = true) {
        t.world.LoadSceneJson(Scene(wired));
        t.RunFrames(1);
    }
    Object& O(const std::string& path) { return *t.world.Find(path); }
    youtubeandulasin& Panel() { return *O("Messages").GetComponent<youtubeandulasin>(); }
    void Type(const std::string& mail, const std::string& subject) {
        O("Mail").GetComponent<InputField>()->SetTextAndSubmit(mail);
        O("Subject").GetComponent<InputField>()->SetTextAndSubmit(subject);
    }
    // What the Send button does: the request, then the panel.
    void Send() {
        O("Messages").GetComponent<mesaj_gonder>()->mesajj_gonder();
        Panel().Submit();
    }
};

TEST_F(ContactPanel, TheInvitationGoesOnceTheLinkWasOpened) {
    Load();
    EXPECT_TRUE(O("Invite").ActiveSelf());
    Panel().Youtube();
    EXPECT_FALSE(O("Invite").ActiveSelf());
    EXPECT_EQ(1, Prefs::GetInt("Youtube"));
    EXPECT_EQ(std::vector<std::string>{"https://example.com/channel"}, settings.opened);
    Load();
    EXPECT_FALSE(O("Invite").ActiveSelf());
    // Only 1 hides it; a link the browser did not take writes nothing.
    Prefs::SetInt("Youtube", 2);
    Load();
    EXPECT_TRUE(O("Invite").ActiveSelf());
    // This handler reports that the link was not opened. The preference keeps its 2, since
    // Youtube() writes 1 only after the link was taken.
    Device::SetOpenURLHandler([](const std::string&) { return false; });
    Panel().Youtube();
    EXPECT_EQ(2, Prefs::GetInt("Youtube"));
}

TEST_F(ContactPanel, TheNoteWaitsForTheServiceAndTheBoxesComeBackOnARefusal) {
    Load();
    Panel().Bize_ulasin();
    EXPECT_TRUE(O("Contact").ActiveSelf());
    Type("ann@example.com", "Great game, more levels please");
    Send();
    // For about a second the outcome is open: the boxes are gone and the note is not there yet.
    // 0.9 s falls just before the sending, and 1.2 s after it leaves room for the answer.
    EXPECT_FALSE(O("Boxes").ActiveSelf());
    EXPECT_FALSE(O("Sent").ActiveSelf());
    t.RunFor(0.9);
    EXPECT_FALSE(O("Sent").ActiveSelf()) << "the message goes a second after the press";
    t.RunFor(0.3);
    EXPECT_TRUE(O("Sent").ActiveSelf());
    EXPECT_FALSE(O("Boxes").ActiveSelf());
    const auto stored = service.store.Contacts(5);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ("ann@example.com", stored[0].mail);
    EXPECT_EQ("Great game, more levels please", stored[0].subject);
    // Submitting again keeps the note.
    Panel().Submit();
    t.RunFor(1.2);
    Panel().kapat();
    EXPECT_FALSE(O("Contact").ActiveSelf());

    Load();
    // The missing address is what makes the service refuse. The count at the end stays at the one
    // message stored before the reload.
    Type("", "No address");
    Send();
    t.RunFor(1.2);
    EXPECT_TRUE(O("Boxes").ActiveSelf()) << "a refused message gives the boxes back";
    EXPECT_FALSE(O("Sent").ActiveSelf());
    EXPECT_EQ(1u, service.store.Contacts(5).size());
}

TEST_F(ContactPanel, WithoutARequestWiredTheNoteShowsAtOnce) {
    Load(false);
    // No frame runs after these calls, so the note has to appear inside Submit() itself, and the
    // second press must not take it away.
    Panel().Submit();
    Panel().Submit();
    EXPECT_FALSE(O("Boxes").ActiveSelf());
    EXPECT_TRUE(O("Sent").ActiveSelf());
}

}  // namespace
}  // namespace ss::test
