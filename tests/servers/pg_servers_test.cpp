// Both servers on PostgreSQL as a deployment runs them: the real programs riding out a database
// that goes down and comes back (/readyz says so, /livez stays up, SIGTERM still exits 0), and two
// instances on one database, hit at the same moment, applying every upload and every friend
// action exactly once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/community_answer.h"
#include "servers/common/db_target.h"
#include "servers/common/http_app.h"
#include "servers/community/community_service.h"
#include "servers/community/open_community_store.h"
#include "servers/recording/open_recording_store.h"
#include "servers/recording/recording_service.h"
#include "support/server_process.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/scoped_env.h"

namespace ss::server {
namespace {

using namespace std::chrono_literals;

const std::string kSample = "1.5x2x-3x0x0x0x1x7x";

// Polls `path` until it answers `status`, for up to `limit`; how long that took, or -1 s.
std::chrono::duration<double> Await(int port, const char* path, int status, std::chrono::seconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(1);
        c.set_read_timeout(3);
        if (auto r = c.Get(path); r && r->status == status) return std::chrono::steady_clock::now() - start;
        std::this_thread::sleep_for(20ms);
    }
    return std::chrono::seconds(-1);
}

// ---- the programs, on a cluster of the test's own ----

struct Program {
    const char* name;
    const char* path;
    const char* writePath;
    const char* writeBody;
    bool byEnvironment;  // SOMERSAULT_DB instead of --db
};

class PgServerProgram : public ::testing::TestWithParam<Program> {};

TEST_P(PgServerProgram, ReadyFollowsTheDatabaseAndSigtermStillDrains) {
    const Program& p = GetParam();
    std::unique_ptr<test::PgCluster> cluster = test::PgCluster::StartOwn();
    ASSERT_TRUE(cluster->Ok()) << cluster->Error();
    std::optional<test::ScopedEnv> env;
    std::vector<std::string> args;
    if (p.byEnvironment)
        env.emplace(kDbEnvironment, cluster->Url());
    else
        args = {"--db", cluster->Url()};
    test::ServerProcess server(p.path, "", args);
    ASSERT_TRUE(server.Start()) << p.name;
    httplib::Client c("127.0.0.1", server.port);
    auto write = [&] { return c.Post(p.writePath, p.writeBody, "application/x-www-form-urlencoded"); };
    EXPECT_GE(Await(server.port, "/readyz", 200, 5s).count(), 0);
    auto stored = write();
    ASSERT_TRUE(stored);
    EXPECT_EQ(200, stored->status) << stored->body;

    std::string why;
    ASSERT_TRUE(cluster->Halt(&why, "immediate")) << why;
    EXPECT_GE(Await(server.port, "/readyz", 503, 5s).count(), 0) << "/readyz says the database is away";
    auto live = c.Get("/livez");
    ASSERT_TRUE(live);
    EXPECT_EQ(200, live->status);
    auto refused = write();
    ASSERT_TRUE(refused);
    EXPECT_GE(refused->status, 500) << refused->body;

    ASSERT_TRUE(cluster->Resume(&why)) << why;
    EXPECT_GE(Await(server.port, "/readyz", 200, 10s).count(), 0) << "ready again without a restart of ours";
    auto again = write();
    ASSERT_TRUE(again);
    EXPECT_EQ(200, again->status) << again->body;
    EXPECT_EQ(0, server.Signal(SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(
    Pg, PgServerProgram,
    ::testing::Values(Program{"recording", SS_RECORDING_SERVER, "/newfile.php",
                              "posRot=1.5x2x-3x0x0x0x1x7x&level=3&PLayerName=Ada&Country=English", false},
                      Program{"community", SS_COMMUNITY_SERVER, "/multi/bl_mesaj_gonder.php",
                              "mail=a%40b.c&subject=Hello&myid=0", true}),
    [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// ---- two instances in this process, on one database of the shared cluster ----

// One instance of a server: its own store (its own pool), service and port.
template <class Store, class Service>
struct Instance {
    std::unique_ptr<Store> store;
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpApp> app;
    std::string error;

    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", app->Port());
        c.set_read_timeout(30);
        return c;
    }
};

using RecordingInstance = Instance<RecordingStore, RecordingService>;
using CommunityInstance = Instance<CommunityStore, CommunityService>;

ServerOptions OptionsFor(const test::PgTestDatabase& db, nlohmann::json settings) {
    ServerOptions options;
    options.listen.port = 0;
    options.db = db.Url();
    options.dataDir.clear();
    options.settings = std::move(settings);
    return options;
}

bool StartRecording(RecordingInstance& i, const ServerOptions& options) {
    i.store = OpenRecordingStore(options, i.error);
    if (!i.store) return false;
    i.service = std::make_unique<RecordingService>(*i.store, options);
    i.app = std::make_unique<HttpApp>("test-recording", options);
    i.app->SetAccessLog(nullptr);
    i.service->Install(*i.app);
    if (!i.app->Bind(i.error)) return false;
    i.app->Start();
    return true;
}

bool StartCommunity(CommunityInstance& i, const ServerOptions& options) {
    i.store = OpenCommunityStore(options, i.error);
    if (!i.store) return false;
    i.service = std::make_unique<CommunityService>(*i.store, CommunityLimits::FromOptions(options));
    i.app = std::make_unique<HttpApp>("test-community", options);
    i.app->SetAccessLog(nullptr);
    i.service->Install(i.app->Server());
    if (!i.app->Bind(i.error)) return false;
    i.app->Start();
    return true;
}

httplib::Params Upload(const std::string& name) {
    return {{"posRot", kSample}, {"level", "3"}, {"PLayerName", name}, {"Country", "English"}};
}

std::vector<std::string> ServedNames(const RecordingInstance& i) {
    auto r = i.Client().Get("/results.json");
    std::vector<std::string> names;
    if (!r || r->status != 200) return names;
    for (const auto& rec : nlohmann::json::parse(r->body)) names.push_back(rec["PLayerName"]);
    return names;
}

TEST(PgTwoInstances, UploadsThroughBothAreStoredOnceAndServedByEither) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    const ServerOptions options = OptionsFor(db, {{"uploadsPerMinute", 0}, {"servedRecordings", 1000}});
    RecordingInstance a, b;
    ASSERT_TRUE(StartRecording(a, options)) << a.error;
    ASSERT_TRUE(StartRecording(b, options)) << b.error;

    // One served file built on each side first, so both have something cached to go stale.
    ASSERT_TRUE(ServedNames(a).empty());
    ASSERT_TRUE(ServedNames(b).empty());

    constexpr int kThreads = 6, kEach = 15;
    std::atomic<int> acked{0}, other{0};
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const RecordingInstance& via = t % 2 ? a : b;
            httplib::Client c = via.Client();
            go.arrive_and_wait();
            for (int n = 0; n < kEach; ++n) {
                auto r = c.Post("/newfile.php", Upload("t" + std::to_string(t) + "-" + std::to_string(n)));
                (r && r->status == 200 ? acked : other)++;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(kThreads * kEach, acked.load());
    EXPECT_EQ(0, other.load());
    EXPECT_EQ(kThreads * kEach, a.store->Count(RecordingKind::Play));

    // Each side serves every upload, its own and the other's, once, and both serve the same.
    const std::vector<std::string> fromA = ServedNames(a), fromB = ServedNames(b);
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach),
              std::set<std::string>(fromA.begin(), fromA.end()).size());
    EXPECT_EQ(fromA.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(fromA, fromB);

    // An upload through one side shows on the other at once.
    ASSERT_EQ(200, b.Client().Post("/newfile.php", Upload("latest"))->status);
    EXPECT_EQ("latest", ServedNames(a).front());
}

TEST(PgTwoInstances, OneUploadBudgetForAnAddressAcrossBoth) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    const ServerOptions options = OptionsFor(db, {{"uploadsPerMinute", 0.001}, {"uploadBurst", 3}});
    RecordingInstance a, b;
    ASSERT_TRUE(StartRecording(a, options)) << a.error;
    ASSERT_TRUE(StartRecording(b, options)) << b.error;
    const int statuses[] = {a.Client().Post("/newfile.php", Upload("1"))->status,
                            b.Client().Post("/newfile.php", Upload("2"))->status,
                            a.Client().Post("/newfile.php", Upload("3"))->status,
                            b.Client().Post("/newfile.php", Upload("4"))->status,
                            a.Client().Post("/newfile.php", Upload("5"))->status};
    EXPECT_EQ((std::vector<int>{200, 200, 200, 429, 429}),
              std::vector<int>(std::begin(statuses), std::end(statuses)));
    EXPECT_EQ(3, a.store->Count(RecordingKind::Play));
}

// Community answers of two instances, by pair of players: what each said, and the lists after.
class PgCommunityRaces : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(db_.Ok()) << db_.Error();
        const ServerOptions options = OptionsFor(db_, {{"ratePerMinute", 0}});
        ASSERT_TRUE(StartCommunity(a_, options)) << a_.error;
        ASSERT_TRUE(StartCommunity(b_, options)) << b_.error;
    }
    static std::string Secret(int player) {
        return "secret-of-player-" + std::to_string(player) + "-0123456789";
    }
    // Player p is named "p<p>"; returns its id.
    int64_t Register(int player) {
        httplib::Client c = a_.Client();
        auto r =
            c.Post(("/multi/bl_my_id.php?myname=p" + std::to_string(player)).c_str(),
                   {{protocol::kSecretHeader, Secret(player)}}, "name=", "application/x-www-form-urlencoded");
        if (!r || r->body.rfind("Login Done,", 0) != 0) return 0;
        return std::stoll(r->body.substr(11));
    }
    // `from` acts on the player `to` through `via`: the answer's body.
    static std::string Act(const CommunityInstance& via, const char* path, int from, int64_t fromId, int to) {
        httplib::Client c = via.Client();
        auto r = c.Post(path, {{protocol::kSecretHeader, Secret(from)}},
                        "name=p" + std::to_string(to) + "&myid=" + std::to_string(fromId),
                        "application/x-www-form-urlencoded");
        return r ? r->body : "no answer";
    }
    std::vector<Player> Friends(int64_t id) { return a_.store->Friends(id, 100); }
    size_t Requests(int64_t id) {
        return a_.store->RequestsReceived(id, 100).size() + a_.store->RequestsSent(id, 100).size();
    }

    test::PgTestDatabase db_;
    CommunityInstance a_, b_;
};

TEST_F(PgCommunityRaces, TwoPlayersAskingEachOtherAtOnceBecomeFriendsOnce) {
    constexpr int kPairs = 12;
    std::vector<int64_t> ids(2 * kPairs);
    for (int p = 0; p < 2 * kPairs; ++p) ASSERT_GT(ids[static_cast<size_t>(p)] = Register(p), 0);

    std::vector<std::string> answers(2 * kPairs);
    std::latch go(2 * kPairs);
    std::vector<std::thread> threads;
    for (int pair = 0; pair < kPairs; ++pair) {
        for (int side = 0; side < 2; ++side) {
            threads.emplace_back([&, pair, side] {
                const int me = 2 * pair + side, other = 2 * pair + 1 - side;
                go.arrive_and_wait();
                answers[static_cast<size_t>(me)] =
                    Act(side ? b_ : a_, CommunityService::kAdd, me, ids[static_cast<size_t>(me)], other);
            });
        }
    }
    for (std::thread& t : threads) t.join();
    for (int p = 0; p < 2 * kPairs; ++p) {
        const int other = p ^ 1;
        // The one who came second said yes to the first: both asks succeed, once each.
        EXPECT_EQ("Login Done," + std::to_string(ids[static_cast<size_t>(other)]),
                  answers[static_cast<size_t>(p)])
            << "player " << p;
        const std::vector<Player> friends = Friends(ids[static_cast<size_t>(p)]);
        ASSERT_EQ(1u, friends.size()) << "player " << p;
        EXPECT_EQ(ids[static_cast<size_t>(other)], friends[0].id);
        EXPECT_EQ(0u, Requests(ids[static_cast<size_t>(p)])) << "no crossed requests left behind";
    }
}

TEST_F(PgCommunityRaces, ARequestAcceptedThroughBothInstancesAtOnceIsAcceptedOnce) {
    constexpr int kPairs = 12;
    std::vector<int64_t> ids(2 * kPairs);
    for (int p = 0; p < 2 * kPairs; ++p) ASSERT_GT(ids[static_cast<size_t>(p)] = Register(p), 0);
    for (int pair = 0; pair < kPairs; ++pair)
        ASSERT_EQ(Act(a_, CommunityService::kAdd, 2 * pair, ids[static_cast<size_t>(2 * pair)], 2 * pair + 1),
                  "Login Done," + std::to_string(ids[static_cast<size_t>(2 * pair + 1)]));

    std::vector<std::string> answers(2 * kPairs);
    std::latch go(2 * kPairs);
    std::vector<std::thread> threads;
    for (int pair = 0; pair < kPairs; ++pair) {
        for (int side = 0; side < 2; ++side) {
            threads.emplace_back([&, pair, side] {
                const int me = 2 * pair + 1;
                go.arrive_and_wait();
                answers[static_cast<size_t>(2 * pair + side)] = Act(
                    side ? b_ : a_, CommunityService::kAccept, me, ids[static_cast<size_t>(me)], 2 * pair);
            });
        }
    }
    for (std::thread& t : threads) t.join();
    for (int pair = 0; pair < kPairs; ++pair) {
        const std::string& one = answers[static_cast<size_t>(2 * pair)];
        const std::string& two = answers[static_cast<size_t>(2 * pair + 1)];
        const std::string done = "Login Done," + std::to_string(ids[static_cast<size_t>(2 * pair)]);
        EXPECT_TRUE((one == done) != (two == done)) << "pair " << pair << ": " << one << " / " << two;
        EXPECT_TRUE(one == "No request from that player" || two == "No request from that player")
            << "pair " << pair << ": " << one << " / " << two;
        EXPECT_EQ(1u, Friends(ids[static_cast<size_t>(2 * pair)]).size());
        EXPECT_EQ(1u, Friends(ids[static_cast<size_t>(2 * pair + 1)]).size());
    }
}

TEST_F(PgCommunityRaces, ANameClaimedThroughBothAtOnceHasOneOwner) {
    constexpr int kNames = 10;
    std::vector<std::string> answers(2 * kNames);
    std::latch go(2 * kNames);
    std::vector<std::thread> threads;
    for (int n = 0; n < kNames; ++n) {
        for (int side = 0; side < 2; ++side) {
            threads.emplace_back([&, n, side] {
                httplib::Client c = (side ? b_ : a_).Client();
                // Even names: the same install on both sides; odd ones: two installs.
                const std::string secret = Secret(n % 2 ? 100 + side : 100);
                go.arrive_and_wait();
                auto r =
                    c.Post(("/multi/bl_my_id.php?myname=n" + std::to_string(n)).c_str(),
                           {{protocol::kSecretHeader, secret}}, "name=", "application/x-www-form-urlencoded");
                answers[static_cast<size_t>(2 * n + side)] = r ? r->body : "no answer";
            });
        }
    }
    for (std::thread& t : threads) t.join();
    for (int n = 0; n < kNames; ++n) {
        const std::string& one = answers[static_cast<size_t>(2 * n)];
        const std::string& two = answers[static_cast<size_t>(2 * n + 1)];
        const std::optional<Player> owner = a_.store->ByName("n" + std::to_string(n));
        ASSERT_TRUE(owner) << n;
        const std::string done = "Login Done," + std::to_string(owner->id);
        if (n % 2 == 0) {
            EXPECT_EQ(done, one) << n;
            EXPECT_EQ(done, two) << n;
        } else {
            EXPECT_TRUE((one == done && two == "That name belongs to another player") ||
                        (two == done && one == "That name belongs to another player"))
                << n << ": " << one << " / " << two;
        }
    }
    EXPECT_EQ(static_cast<size_t>(kNames), a_.store->Latest(100).size());
}

}  // namespace
}  // namespace ss::server
