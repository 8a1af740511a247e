// The friend lists and the actions on their entries: what each list leaves out (the player, and
// for the latest players and the search, anyone already listed), names and ids staying paired,
// the name lookup's query, and adding, accepting and rejecting against the real service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/community/CommunityIdentity.h"
#include "game/community/arama.h"
#include "game/community/ark_istek.h"
#include "game/community/ark_liste_id.h"
#include "game/community/ark_liste_isim.h"
#include "game/community/ekle.h"
#include "game/community/istek_yolladiklarim.h"
#include "game/community/kabul.h"
#include "game/community/red.h"
#include "game/community/son_20.h"
#include "platform/net/http_client.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "servers/community/secret_hash.h"
#include "support/community_world.h"

namespace ss::test {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kLists = R"({"objects": [
  {"name": "Word", "components": [{"type": "InputField"}]},
  {"name": "Friends", "components": [{"type": "ark_istek"}, {"type": "ark_liste_id"}, {"type": "istek_yolladiklarim"},
    {"type": "arama", "kelime": "/Word#InputField"}, {"type": "son_20"}, {"type": "ark_liste_isim"}]}]})";

class FriendLists : public ::testing::Test {
 protected:
    // This body runs after the members below are built, so the world exists before the prefs are
    // written, and both are in place before a test loads its scene.
    FriendLists() {
        Prefs::SetString("Username", "Me");
        Prefs::SetInt("Myid", 5);
        // Each record in these three answers is a name, an id and a filler field. Ann is kept,
        // while Me with id 5 matches the player set above and is left out.
        peer.Answer("/multi/bl_ark_istek.php", "Login Done,Ann,1,x,Me,5,x");
        peer.Answer("/multi/bl_ark_liste.php", "Login Done,Bob,2,x");
        peer.Answer("/multi/bl_yolladiklarim.php", "Login Done,Cid,3,x");
    }
    template <class T>
    T& On() {
        return *t.world.Find("Friends")->GetComponent<T>();
    }

    // Declared in order of need: the settings take the peer's address, and the world is destroyed
    // first, while the peer its client talks to still runs.
    StandInService peer;
    CommunitySettings settings{peer.Url()};
    TestWorld t;
};

TEST_F(FriendLists, TheLatestPlayersLeaveOutThePlayerAndEveryoneListed) {
    // Nine records, here with an empty third field. Me is the player; Ann, Bob and Cid stand in
    // the other three lists; the second Bob matches by name and Zed by id. Dan, Eve and Fay
    // remain, Eve with her id xx kept as text.
    peer.Answer("/multi/bl_son_20.php",
                "Login Done,Me,5,,Ann,1,,Bob,2,,Cid,3,,Dan,4,,Eve,xx,,Bob,9,,Zed,2,,Fay,6");
    CommunityLog log;
    t.world.LoadSceneJson(kLists);
    t.RunFrames(2);
    EXPECT_EQ(Names{"Ann"}, On<ark_istek>().ids) << "the player's own record is not a request";
    EXPECT_EQ(Names{"1"}, On<ark_istek>().ids_2);
    EXPECT_EQ(Names{"Bob"}, On<ark_liste_id>().ids);
    EXPECT_EQ(Names{"Cid"}, On<istek_yolladiklarim>().ids);
    // The other three lists have their answers by now, while son_20 has not asked yet. That order
    // matters, since it filters against what those lists hold; the 2.1 seconds below carry it past
    // its delay.
    EXPECT_TRUE(On<son_20>().ids.empty()) << "two seconds after start";
    t.RunFor(2.1);
    // Bob again under another id, and Zed under Bob's id, are people already listed too.
    EXPECT_EQ((Names{"Dan", "Eve", "Fay"}), On<son_20>().ids);
    EXPECT_EQ((Names{"4", "xx", "6"}), On<son_20>().ids_2);
    EXPECT_EQ(5, log.Count("sildi id"));
    EXPECT_EQ("Fay", On<son_20>().arkadas);
}

TEST_F(FriendLists, OnAFreshInstallARecordWhoseIdIsNoNumberGoesWhole) {
    // An id that is no number counts as 0, which here equals Myid, so Gus goes as if he were the
    // player. With Myid 5 the same kind of record, Eve with xx, stays. Name and id go together,
    // which keeps Hal paired with 7.
    Prefs::SetInt("Myid", 0);
    peer.Answer("/multi/bl_son_20.php", "Login Done,Gus,abc,,Hal,7");
    t.world.LoadSceneJson(kLists);
    t.RunFor(2.2);
    EXPECT_EQ(Names{"Hal"}, On<son_20>().ids);
    EXPECT_EQ(Names{"7"}, On<son_20>().ids_2);
}

TEST_F(FriendLists, TheSearchSendsItsWordAndReadsAgainstTheListsAsTheyAre) {
    peer.Answer("/multi/bl_arama.php", "Login Done,Ann,1,,Bob,2,,Dan,4,,Me,5");
    t.world.LoadSceneJson(kLists);
    t.RunFrames(2);
    t.world.Find("Word")->GetComponent<InputField>()->SetTextAndSubmit("a n&d");
    On<arama>().Search();
    t.RunFrames(2);
    EXPECT_EQ(Names{"Dan"}, On<arama>().ids);
    // The script keeps the word as typed and encodes it for the form: the ampersand becomes %26,
    // as a raw one would end the key field. The last request is the search, because son_20 is
    // still in its two-second wait.
    EXPECT_EQ("a n&d", On<arama>().key);
    const auto seen = peer.Requests();
    EXPECT_EQ("/multi/bl_arama.php?myid=5", seen.back().target);
    EXPECT_EQ("name=&key=a%20n%26d", seen.back().body);
    // A list asked for again is empty until its answer: while the requests received are out,
    // they leave out no one.
    peer.pathDelayMs["/multi/bl_ark_istek.php"] = 400;
    // With waiting off, frames go on while transfers are out, so the search can be answered before
    // the other request's 400 ms have passed. The loop gives up after 200 turns rather than hang.
    t.world.GetSystem<HttpClient>().SetWaitForTransfers(false);
    On<ark_istek>().Login();
    On<arama>().Search();
    for (int i = 0; i < 200 && On<arama>().RequestsFinished() < 2; ++i) {
        t.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(On<ark_istek>().ids.empty());
    // Ann is back because the list that held her was emptied by Login; Bob stays out, as the
    // friend list was not asked for again.
    EXPECT_EQ((Names{"Ann", "Dan"}), On<arama>().ids);
    EXPECT_EQ((Names{"1", "4"}), On<arama>().ids_2);
    t.world.GetSystem<HttpClient>().SetWaitForTransfers(true);
    t.RunFrames(2);
}

TEST_F(FriendLists, TheNameLookupSendsTheFriendListJoined) {
    peer.Answer("/multi/bl_ark_liste.php", "Login Done,Bob,2,,Cid,3,,Dan,4");
    peer.Answer("/multi/bl_ark_liste_isim.php", "Login Done,Bob B.,2,Cid C.");
    CommunityLog log;
    t.world.LoadSceneJson(kLists);
    t.RunFrames(2);
    On<ark_liste_isim>().Show_name();
    t.RunFrames(2);
    On<ark_liste_isim>().Show_name();
    t.RunFrames(2);
    auto seen = peer.Requests();
    // The myid parameter carries the friends' names here, joined by commas that are sent as %2C.
    EXPECT_EQ("/multi/bl_ark_liste_isim.php?myid=Bob%2CCid%2CDan", seen[seen.size() - 2].target);
    EXPECT_EQ(seen[seen.size() - 2].target, seen.back().target) << "the same list, not a longer one";
    // The answer alternates names and ids, so the 2 between the names is skipped. The second
    // answer adds its names after the first's, although the query was built anew.
    EXPECT_EQ((Names{"Bob B.", "Cid C.", "Bob B.", "Cid C."}), On<ark_liste_isim>().ids);
    EXPECT_EQ(2, log.Count("tamamdir_isimle<r"));
    EXPECT_EQ(2, log.Count("Login Cid C."));
    // With no friends the query value is empty.
    peer.Answer("/multi/bl_ark_liste.php", "Login Done");
    On<ark_liste_id>().Login();
    t.RunFrames(2);
    On<ark_liste_isim>().Show_name();
    t.RunFrames(2);
    EXPECT_EQ("/multi/bl_ark_liste_isim.php?myid=", peer.Requests().back().target);
}

// Entries named after people, with their action scripts where the screen puts them.
constexpr const char* kEntries = R"({"objects": [
  {"name": "Ann", "children": [{"name": "Buttons", "children": [
    {"name": "Accept", "components": [{"type": "Button"}, {"type": "kabul"}]}]}]},
  {"name": "Ghost", "children": [{"name": "Buttons", "children": [
    {"name": "Reject", "components": [{"type": "Button"}, {"type": "red"}]}]}]},
  {"name": "Cid", "children": [{"name": "Add", "components": [{"type": "Button"}, {"type": "ekle"}]}]},
  {"name": "Nobody", "children": [{"name": "Add", "components": [{"type": "Button"}, {"type": "ekle"}]}]},
  {"name": "Orphan", "components": [{"type": "kabul"}]}]})";

class EntryActions : public ::testing::Test {
 protected:
    RealService service{"entries"};
    CommunitySettings settings{service.Url()};
    TestWorld t;

    int64_t Account(const std::string& name, const std::string& secret) {
        int64_t id = 0;
        service.store.ClaimName(name, server::SecretHash::Of(secret), id);
        return id;
    }
    Object& O(const std::string& path) { return *t.world.Find(path); }
    bool Usable(const std::string& path) { return O(path).GetComponent<Button>()->interactable; }
};

TEST_F(EntryActions, ASuccessHidesTheEntryAfterItsSecondAFailureLeavesItThere) {
    // Me is claimed with the install's own secret, since that is what the game sends with its
    // requests. The other accounts act through the store alone, so their secrets are arbitrary.
    const int64_t me = Account("Me", CommunityIdentity::Secret());
    Prefs::SetInt("Myid", static_cast<int32_t>(me));
    const int64_t ann = Account("Ann", std::string(32, 'a'));
    Account("Cid", std::string(32, 'c'));
    int64_t other = 0;
    // Gives Accept a pending request to work on. Ghost and Nobody have neither an account nor a
    // request, so their actions must fail.
    ASSERT_EQ(server::CommunityStore::Action::Done, service.store.SendRequest(ann, "Me", 10, other));

    t.world.LoadSceneJson(kEntries);
    t.RunFrames(1);
    O("Ann/Buttons/Accept").GetComponent<kabul>()->ark_kabul();
    O("Ghost/Buttons/Reject").GetComponent<red>()->ark_red();
    O("Cid/Add").GetComponent<ekle>()->ark_ekle();
    O("Nobody/Add").GetComponent<ekle>()->ark_ekle();
    // Orphan has no parent to name a person and no Button beside it; the call just has to be
    // survived.
    O("Orphan").GetComponent<kabul>()->ark_kabul();
    EXPECT_TRUE(O("Cid").ActiveSelf()) << "the entry stays while its request is out";
    EXPECT_FALSE(Usable("Cid/Add")) << "but its buttons rest";
    // Counted from the calls above: nothing is sent at 0.9 s, the requests are answered by 1.2 s,
    // and by 2.3 s the one-second hold after a success is over too.
    t.RunFor(0.9);
    EXPECT_TRUE(service.store.Friends(me, 10).empty()) << "the request waits a second";
    t.RunFor(0.3);
    EXPECT_EQ(1u, service.store.Friends(me, 10).size());
    EXPECT_EQ(1u, service.store.RequestsSent(me, 10).size());
    EXPECT_TRUE(O("Ann").ActiveSelf()) << "a success holds for a second before the entry goes";
    EXPECT_TRUE(O("Ghost").ActiveSelf());
    EXPECT_TRUE(Usable("Ghost/Buttons/Reject")) << "a failure gives the buttons back";
    EXPECT_TRUE(O("Nobody").ActiveSelf());
    EXPECT_TRUE(Usable("Nobody/Add"));
    t.RunFor(1.1);
    EXPECT_FALSE(O("Ann").ActiveSelf());
    EXPECT_FALSE(O("Cid").ActiveSelf());
    EXPECT_TRUE(O("Ghost").ActiveSelf());
    EXPECT_TRUE(O("Nobody").ActiveSelf());
    // After a success myid holds the id of the accepted person, not the player's.
    EXPECT_EQ(static_cast<int>(ann), O("Ann/Buttons/Accept").GetComponent<kabul>()->myid);
}

}  // namespace
}  // namespace ss::test
