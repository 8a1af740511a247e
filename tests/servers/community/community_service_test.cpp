// The community service's form handling on a real store, SQLite and PostgreSQL alike: who may
// make an account under a name, who may read and change whose lists, what every endpoint
// answers, the caps and the rate limit; then the same service over real HTTP.
#include "servers/community/community_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "protocol/community_answer.h"
#include "servers/common/http_app.h"
#include "servers/community/open_community_store.h"
#include "tests/support/store_backend.h"

namespace ss::server {
namespace {

// The keys of three installs, used for Ann, Bob and Cid in that order. They must differ, since the
// key decides whose account a request may touch, and be long enough: "short" is turned down below.
const std::string kA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kC = "cccccccccccccccccccccccccccccccc";

// One request and the answer expected. The status defaults to 200 because the service reports
// refusals such as "Not your account" in the body; only rows for an unknown path or too many
// requests name another status.
struct Call {
    std::string path;
    std::string query;
    std::string form;
    std::string secret;
    std::string answer;
    int status = 200;
};

// Each test gets its own store, and the service is built on it only when first used. A test
// therefore changes the limits first, then plays its calls, and can reach behind the service into
// the store.
class CommunityServiceTest : public ::testing::TestWithParam<test::StoreBackend> {
 protected:
    void SetUp() override {
        ASSERT_TRUE(place_.Ok()) << place_.Error();
        ServerOptions options;
        place_.Apply(options);
        std::string error;
        store = OpenCommunityStore(options, error);
        ASSERT_TRUE(store) << error;
        // Send() uses one address for every call, so a rate limit would soon refuse the longer
        // tests.
        limits.ratePerMinute = 0;
    }

    // Built once and then kept, so set the limits before the first Send() or Play().
    CommunityService& Service() {
        if (!service_) service_ = std::make_unique<CommunityService>(*store, limits);
        return *service_;
    }
    // Skips HTTP and calls the handler directly. Query and form are parsed apart because both may
    // hold a "myid" that means different things.
    CommunityService::Answer Send(const Call& c) {
        return Service().Handle(c.path, FormFields::Parse(c.query), FormFields::Parse(c.form), c.secret,
                                "1.2.3.4");
    }
    // Plays the calls in order on one store, so a row relies on those before it. A mismatch
    // doesn't stop the run, which means one wrong answer can bring on more below it; look at the
    // first.
    void Play(const std::vector<Call>& calls) {
        for (const Call& c : calls) {
            const CommunityService::Answer a = Send(c);
            EXPECT_EQ(c.answer, a.body) << c.path << "?" << c.query << " " << c.form;
            EXPECT_EQ(c.status, a.status) << c.path << "?" << c.query << " " << c.form;
        }
    }
    // Ann 1, Bob 2, Cid 3.
    void ThreePlayers() {
        // The ids are written out in later rows, so this has to run before any other account is
        // made.
        Play({{CommunityService::kMyId, "myname=Ann", "name=", kA, "Login Done,1"},
              {CommunityService::kMyId, "myname=Bob", "name=", kB, "Login Done,2"},
              {CommunityService::kMyId, "myname=Cid", "name=", kC, "Login Done,3"}});
    }

    std::unique_ptr<CommunityStore> store;
    CommunityLimits limits;

 private:
    test::StorePlace place_{GetParam()};
    // Declared after the store it works on, and so destroyed before it.
    std::unique_ptr<CommunityService> service_;
};

using S = CommunityService;

TEST_P(CommunityServiceTest, AnAccountBelongsToTheInstallThatMadeIt) {
    // 25 letters, one over the limit; substr(1) below cuts it to exactly 24, which is accepted.
    const std::string longName(25, 'x');
    // Claiming a name again with the same key gives the same id, so logging in and signing up are
    // one call. One key may hold several accounts: kB gets 2 and later 3. That 3 follows five
    // refused names, which shows that a refusal uses up no id.
    Play({
        {S::kMyId, "myname=Ann", "name=", kA, "Login Done,1"},
        {S::kMyId, "myname=Ann", "name=1", kA, "Login Done,1"},
        {S::kMyId, "myname=Ann", "name=", kB, "That name belongs to another player"},
        {S::kMyId, "myname=ann", "name=", kB, "Login Done,2"},  // names are told apart exactly
        {S::kMyId, "myname=A%2Cnn", "name=", kB, "Choose a name without commas, up to 24 letters"},
        {S::kMyId, "myname=Ann%0A", "name=", kB, "Choose a name without commas, up to 24 letters"},
        {S::kMyId, "myname=+Ann", "name=", kB, "Choose a name without commas, up to 24 letters"},
        {S::kMyId, "myname=", "name=", kB, "Choose a name without commas, up to 24 letters"},
        {S::kMyId, "myname=" + longName, "name=", kB, "Choose a name without commas, up to 24 letters"},
        {S::kMyId, "myname=" + longName.substr(1), "name=", kB, "Login Done,3"},
        {S::kMyId, "myname=%C3%87a%C4%9Fr%C4%B1", "name=", kC, "Login Done,4"},
        {S::kMyId, "myname=Dan", "name=", "", "This install has no key"},
        {S::kMyId, "myname=Dan", "name=", "short", "This install has no key"},
    });
}

TEST_P(CommunityServiceTest, FriendsAreMadeByRequestAndAcceptanceOnlyByTheirOwners) {
    ThreePlayers();
    // "myid" says who acts, and the key must belong to that account. The add, accept and reject
    // answers carry the other player's id: Ann asking Bob gets 2, and Bob accepting Ann gets 1.
    // List entries are a name, an id and a closing comma, and an empty list is the bare "Login
    // Done". Near the end Cid asks Bob and Bob asks back, so they are friends at once and Bob has
    // no request waiting.
    Play({
        {S::kAdd, "", "name=Bob&myid=1", kA, "Login Done,2"},
        {S::kAdd, "", "name=Bob&myid=1", kA, "Request already sent"},
        {S::kAdd, "", "name=Cid&myid=1", kB, "Not your account"},
        {S::kAdd, "", "name=Ann&myid=1", kA, "That is you"},
        {S::kAdd, "", "name=Nobody&myid=1", kA, "No such player"},
        {S::kAdd, "", "name=Bob&myid=abc", kA, "Unknown player"},
        {S::kAdd, "", "name=Bob&myid=0", kA, "Unknown player"},
        {S::kReceived, "myid=2", "name=", kB, "Login Done,Ann,1,"},
        {S::kReceived, "myid=2", "name=", kA, "Not your account"},
        {S::kReceived, "myid=2", "name=", "", "Not your account"},
        {S::kSent, "myid=1", "name=", kA, "Login Done,Bob,2,"},
        {S::kAccept, "", "name=Ann&myid=2", kA, "Not your account"},
        {S::kAccept, "", "name=Cid&myid=2", kB, "No request from that player"},
        {S::kAccept, "", "name=Ann&myid=2", kB, "Login Done,1"},
        {S::kFriends, "myid=1", "name=", kA, "Login Done,Bob,2,"},
        {S::kFriends, "myid=2", "name=", kB, "Login Done,Ann,1,"},
        {S::kFriends, "myid=2", "name=", kC, "Not your account"},
        {S::kReceived, "myid=2", "name=", kB, "Login Done"},
        {S::kSent, "myid=1", "name=", kA, "Login Done"},
        {S::kAdd, "", "name=Bob&myid=1", kA, "You are friends already"},
        // A rejected request is gone; asking back a player who asked you first makes friends.
        {S::kAdd, "", "name=Ann&myid=3", kC, "Login Done,1"},
        {S::kReject, "", "name=Cid&myid=1", kA, "Login Done,3"},
        {S::kReceived, "myid=1", "name=", kA, "Login Done"},
        {S::kReject, "", "name=Cid&myid=1", kA, "No request from that player"},
        {S::kAdd, "", "name=Bob&myid=3", kC, "Login Done,2"},
        {S::kAdd, "", "name=Cid&myid=2", kB, "Login Done,3"},
        {S::kFriends, "myid=3", "name=", kC, "Login Done,Bob,2,"},
        {S::kReceived, "myid=2", "name=", kB, "Login Done"},
    });
}

TEST_P(CommunityServiceTest, PublicListsSearchAndNames) {
    ThreePlayers();
    // None of these calls carries a key. The latest players come newest first, and the search
    // ignores case, so "an" finds Ann. The names call takes names and ids mixed: from
    // "Ann,2,nobody,,3" it answers for 1, 2 and 3 and drops the unknown and the empty entry. Its
    // entries are joined by single commas, unlike the doubled ones between list entries.
    Play({
        {S::kLatest, "myid=1", "name=", "", "Login Done,Cid,3,,Bob,2,,Ann,1,"},
        {S::kSearch, "myid=1", "name=&key=an", "", "Login Done,Ann,1,"},
        {S::kSearch, "myid=1", "name=&key=B", "", "Login Done,Bob,2,"},
        {S::kSearch, "myid=1", "name=&key=%25", "", "Login Done"},  // a wildcard is a plain letter
        {S::kSearch, "myid=1", "name=&key=_", "", "Login Done"},
        {S::kSearch, "myid=1", "name=&key=", "", "Type a name to search for"},
        {S::kSearch, "myid=1", "name=&key=%0A", "", "Type a name to search for"},
        {S::kNames, "myid=Ann%2C2%2Cnobody%2C%2C3", "name=", "", "Login Done,Ann,1,Bob,2,Cid,3"},
        {S::kNames, "myid=", "name=", "", "Login Done"},
        {"/multi/nothing.php", "", "", "", "No such endpoint", 404},
    });
    // Reads the answer back with the protocol's own functions, so the writing and the reading side
    // can't drift apart: ids 1 and 3 must give Ann and Cid.
    const auto names =
        protocol::ReadNames(protocol::SplitAnswer(Send({S::kNames, "myid=1%2C3", "", ""}).body));
    EXPECT_EQ((std::vector<std::string>{"Ann", "Cid"}), names);
}

TEST_P(CommunityServiceTest, MessagesWeatherAndContact) {
    ThreePlayers();
    // What a new store answers: no messages, and 0 for both values.
    Play({
        {S::kAdminMessage, "myid=1", "myid=1", kA, "No message"},
        {S::kStartup, "", "name=&password=", "", "No message"},
        {S::kWeather, "", "name=&password=", "", "Login Done,0"},
        {S::kOpponents, "", "name=&password=", "", "Login Done,0"},
    });
    // Written straight to the store after the service has already answered from it. The next calls
    // must see the change, so the service can't hold on to values it read earlier.
    ASSERT_TRUE(store->AddAdminMessage(1, "Hello Ann", 2));
    ASSERT_TRUE(store->SetStartup(StartupMessage{"New season", 3, "https://example.com/news"}));
    ASSERT_TRUE(store->SetValue("weather", 2));
    ASSERT_TRUE(store->SetValue("opponents", 1));
    // Only the account's own key can read or close its message, and once closed it is gone. A
    // contact message with id 0 needs no key, but one sent as player 1 needs Ann's. A comma is
    // fine in the subject, a line break is not.
    Play({
        {S::kAdminMessage, "myid=1", "myid=1", kA, "Login Done,Hello Ann,2"},
        {S::kAdminMessage, "myid=1", "myid=1", kB, "Not your account"},
        {S::kAdminMessage, "myid=2", "myid=2", kB, "No message"},
        {S::kAdminClose, "myid=1", "myid=1", kB, "Not your account"},
        {S::kAdminClose, "myid=1", "myid=1", kA, "Login Done,1"},
        {S::kAdminMessage, "myid=1", "myid=1", kA, "No message"},
        {S::kStartup, "", "name=&password=", "", "Login Done,New season,3,https://example.com/news"},
        {S::kWeather, "", "name=&password=", "", "Login Done,2"},
        {S::kOpponents, "", "name=&password=", "", "Login Done,1"},
        {S::kContact, "", "mail=a%40b.c&subject=Great+game%2C+thanks&myid=0", "", "Login Done,1"},
        {S::kContact, "", "mail=a%40b.c&subject=Hi&myid=1", kA, "Login Done,2"},
        {S::kContact, "", "mail=a%40b.c&subject=Hi&myid=1", kB, "Not your account"},
        {S::kContact, "", "mail=&subject=Hi&myid=0", "", "Enter your mail address"},
        {S::kContact, "", "mail=a%40b.c&subject=&myid=0", "", "Enter your message"},
        {S::kContact, "", "mail=a%40b.c&subject=Hi%0D%0AX&myid=0", "", "Enter your message"},
        {S::kContact, "", "mail=a%40b.c&subject=Hi&myid=x", "", "Unknown player"},
    });
    const std::vector<ContactMessage> contacts = store->Contacts(10);
    // Six contact calls were made and two accepted; the four refused ones must leave nothing
    // behind.
    ASSERT_EQ(2u, contacts.size());
    // The newest comes first, so the first message sent is at index 1.
    EXPECT_EQ("Great game, thanks", contacts[1].subject);
    EXPECT_EQ(1, contacts[0].playerId);
}

TEST_P(CommunityServiceTest, TheStartupPasswordIsASettingOfTheServer) {
    // Once a password is set, an empty one is refused. The form sends "open+sesame", which decodes
    // to the text with a space.
    limits.startupPassword = "open sesame";
    ASSERT_TRUE(store->SetStartup(StartupMessage{"News", 1, "https://example.com"}));
    Play({{S::kStartup, "", "name=&password=", "", "Wrong password"},
          {S::kStartup, "", "name=&password=open+sesame", "", "Login Done,News,1,https://example.com"}});
}

TEST_P(CommunityServiceTest, ListsAndRequestsAreCapped) {
    limits.listLimit = 2;
    limits.latestCount = 2;
    // Counts requests a player has sent, not received. Ann's second ask is refused because her
    // first to Bob is still open, yet Cid and Dan, with one ask each, can both ask her.
    limits.maxPendingRequests = 1;
    ThreePlayers();
    // A fourth key, made by adding a letter to Ann's, gives Dan an account of his own. With four
    // players and a latest count of 2, only Dan and Cid are listed.
    Play({{S::kMyId, "myname=Dan", "name=", kA + "d", "Login Done,4"},
          {S::kAdd, "", "name=Bob&myid=1", kA, "Login Done,2"},
          {S::kAdd, "", "name=Cid&myid=1", kA, "Too many friends or requests"},
          {S::kAdd, "", "name=Ann&myid=3", kC, "Login Done,1"},
          {S::kAdd, "", "name=Ann&myid=4", kA + "d", "Login Done,1"},
          {S::kReceived, "myid=1", "name=", kA, "Login Done,Cid,3,,Dan,4,"},
          {S::kLatest, "", "name=", "", "Login Done,Dan,4,,Cid,3,"}});
}

TEST_P(CommunityServiceTest, AnAddressThatAsksTooOftenWaits) {
    limits.ratePerMinute = 60;
    // Two calls pass at once and the third is refused. At 60 a minute a new one is earned after a
    // second, so the three calls have to follow each other closely, as they do here.
    limits.rateBurst = 2;
    Play({{S::kWeather, "", "", "", "Login Done,0"},
          {S::kWeather, "", "", "", "Login Done,0"},
          {S::kWeather, "", "", "", "Too many requests; wait a moment", 429}});
}

TEST_P(CommunityServiceTest, OverHttpTheQueryAndTheFormStayApart) {
    ServerOptions options;
    options.listen.port = 0;
    HttpApp app("community-test", options);
    app.SetAccessLog(nullptr);
    // The routes go in before the server starts to take requests.
    Service().Install(app.Server());
    std::string error;
    ASSERT_TRUE(app.Bind(error)) << error;
    app.Start();
    httplib::Client c("127.0.0.1", app.Port());
    // Over HTTP the install's key travels in a header, apart from the query and the form.
    const httplib::Headers ann = {{protocol::kSecretHeader, kA}};
    auto r =
        c.Post("/multi/bl_my_id.php?myname=Ann%20Lee", ann, "name=", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ("Login Done,1", r->body);
    // The list scripts carry the id in the query and something else in the form's "myid" slot.
    r = c.Post("/multi/bl_ark_liste.php?myid=1", ann, "myid=2&name=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    // Ann has no friends yet, so her list is empty. Had the form's "myid=2" been taken, the answer
    // would be a refusal, as that is not her account.
    EXPECT_EQ("Login Done", r->body);
    // The same list without the key header is refused, although the id is right.
    r = c.Post("/multi/bl_ark_liste.php?myid=1", {}, "name=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ("Not your account", r->body);
    // A public list also answers a plain GET, with no key and no form.
    r = c.Get("/multi/bl_son_20.php");
    ASSERT_TRUE(r);
    EXPECT_EQ(200, r->status);
    // The space shows that the %20 in the query was decoded before the name was stored.
    EXPECT_EQ("Login Done,Ann Lee,1,", r->body);
    app.Stop();
}

// Parameterized tests run only where they are instantiated, so without this line none of the tests
// above would run.
SS_ON_BOTH_STORES(CommunityServiceTest);

}  // namespace
}  // namespace ss::server
