// Two community server processes on one store, as a deployment runs them, hit at the same moment:
// every friend action and every name claim takes exactly once, whether the store is one SQLite
// file or one PostgreSQL database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/community_answer.h"
#include "servers/common/server_options.h"
#include "servers/community/community_service.h"
#include "servers/community/open_community_store.h"
#include "support/server_process.h"
#include "tests/support/store_backend.h"

namespace ss::server {
namespace {

class CommunityRaces : public ::testing::TestWithParam<test::StoreBackend> {
 protected:
    void SetUp() override {
        place_ = std::make_unique<test::StorePlace>(GetParam());
        ASSERT_TRUE(place_->Ok()) << place_->Error();
        static int serial = 0;
        config_ = std::filesystem::temp_directory_path() /
                  ("ss-races-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".json");
        // No rate limit (one address sends everything); small pools on the shared cluster.
        std::ofstream(config_) << R"({"ratePerMinute": 0, "dbPoolSize": 3})";
        std::vector<std::string> args = place_->Arguments();
        args.insert(args.end(), {"--config", config_.string()});
        for (auto& s : servers_) {
            s = std::make_unique<test::ServerProcess>(SS_COMMUNITY_SERVER, "", args);
            ASSERT_TRUE(s->Start());
        }
        // A third party on the same store, to look at what the two left behind.
        ServerOptions options;
        place_->Apply(options);
        std::string error;
        store_ = OpenCommunityStore(options, error);
        ASSERT_TRUE(store_) << error;
    }
    void TearDown() override {
        for (auto& s : servers_) {
            if (s) {
                EXPECT_EQ(0, s->Signal(SIGTERM));
            }
        }
        std::filesystem::remove(config_);
    }

    static std::string Secret(int player) {
        return "secret-of-player-" + std::to_string(player) + "-0123456789";
    }
    std::string Post(int side, const std::string& path, const std::string& secret, const std::string& body) {
        httplib::Client c("127.0.0.1", servers_[static_cast<size_t>(side)]->port);
        c.set_read_timeout(30);
        auto r = c.Post(path, {{protocol::kSecretHeader, secret}}, body, "application/x-www-form-urlencoded");
        return r ? r->body : "no answer";
    }
    std::string Claim(int side, const std::string& name, const std::string& secret) {
        return Post(side, "/multi/bl_my_id.php?myname=" + name, secret, "name=");
    }
    // Players p<first> .. p<first + n - 1> through the first server; their ids.
    std::vector<int64_t> Register(int n, int first = 0) {
        std::vector<int64_t> ids;
        for (int p = first; p < first + n; ++p) {
            const std::string answer = Claim(0, "p" + std::to_string(p), Secret(p));
            EXPECT_EQ(0u, answer.rfind("Login Done,", 0)) << answer;
            ids.push_back(answer.rfind("Login Done,", 0) == 0 ? std::stoll(answer.substr(11)) : 0);
        }
        return ids;
    }
    // Player `from` acts on player `to` through one of the servers: the answer.
    std::string Act(int side, const char* path, int from, int64_t fromId, int to) {
        return Post(side, path, Secret(from),
                    "name=p" + std::to_string(to) + "&myid=" + std::to_string(fromId));
    }
    // Runs act(round, side) for `rounds` rounds on both servers, every call let go at once;
    // answers[2 * round + side].
    static std::vector<std::string> AtOnce(int rounds, const std::function<std::string(int, int)>& act) {
        std::vector<std::string> answers(static_cast<size_t>(2 * rounds));
        std::latch go(2 * rounds);
        std::vector<std::thread> threads;
        for (int r = 0; r < rounds; ++r)
            for (int side = 0; side < 2; ++side)
                threads.emplace_back([&, r, side] {
                    go.arrive_and_wait();
                    answers[static_cast<size_t>(2 * r + side)] = act(r, side);
                });
        for (std::thread& t : threads) t.join();
        return answers;
    }
    size_t Friends(int64_t id) { return store_->Friends(id, 100).size(); }
    size_t Requests(int64_t id) {
        return store_->RequestsReceived(id, 100).size() + store_->RequestsSent(id, 100).size();
    }
    static std::string Done(int64_t id) { return "Login Done," + std::to_string(id); }

    std::unique_ptr<test::StorePlace> place_;
    std::filesystem::path config_;
    std::array<std::unique_ptr<test::ServerProcess>, 2> servers_;
    std::unique_ptr<CommunityStore> store_;
};

constexpr int kPairs = 10;

TEST_P(CommunityRaces, TwoPlayersAskingEachOtherAtOnceBecomeFriendsOnce) {
    const std::vector<int64_t> ids = Register(2 * kPairs);
    const std::vector<std::string> answers = AtOnce(kPairs, [&](int pair, int side) {
        const int me = 2 * pair + side;
        return Act(side, CommunityService::kAdd, me, ids[static_cast<size_t>(me)], me ^ 1);
    });
    for (size_t p = 0; p < ids.size(); ++p) {
        // The one who came second said yes to the first: both asks succeed, once each.
        EXPECT_EQ(Done(ids[p ^ 1]), answers[p]) << "player " << p;
        const std::vector<Player> friends = store_->Friends(ids[p], 100);
        ASSERT_EQ(1u, friends.size()) << "player " << p;
        EXPECT_EQ(ids[p ^ 1], friends[0].id);
        EXPECT_EQ(0u, Requests(ids[p])) << "no crossed requests left behind";
    }
}

// One player's action sent through both servers at once: one takes, the other is refused.
struct SameAction {
    const char* name;
    const char* path;
    bool asked;  // the second player of the pair has asked the first already
    const char* refusal;
};

TEST_P(CommunityRaces, OneActionThroughBothServersAtOnceTakesOnce) {
    const SameAction cases[] = {
        {"ask", CommunityService::kAdd, false, "Request already sent"},
        {"accept", CommunityService::kAccept, true, "No request from that player"},
    };
    int base = 0;  // every case has players of its own
    for (const SameAction& a : cases) {
        SCOPED_TRACE(a.name);
        const std::vector<int64_t> ids = Register(2 * kPairs, base);
        auto id = [&](int i) { return ids[static_cast<size_t>(i)]; };
        for (int i = 0; a.asked && i < 2 * kPairs; i += 2)
            ASSERT_EQ(Done(id(i)), Act(0, CommunityService::kAdd, base + i + 1, id(i + 1), base + i));
        const std::vector<std::string> answers = AtOnce(kPairs, [&](int pair, int side) {
            return Act(side, a.path, base + 2 * pair, id(2 * pair), base + 2 * pair + 1);
        });
        for (int pair = 0; pair < kPairs; ++pair) {
            const std::string& one = answers[static_cast<size_t>(2 * pair)];
            const std::string& two = answers[static_cast<size_t>(2 * pair + 1)];
            const std::string done = Done(id(2 * pair + 1));
            EXPECT_TRUE((one == done && two == a.refusal) || (two == done && one == a.refusal))
                << "pair " << pair << ": " << one << " / " << two;
            EXPECT_EQ(a.asked ? 1u : 0u, Friends(id(2 * pair))) << "pair " << pair;
            EXPECT_EQ(a.asked ? 1u : 0u, Friends(id(2 * pair + 1))) << "pair " << pair;
            EXPECT_EQ(a.asked ? 0u : 1u, Requests(id(2 * pair))) << "pair " << pair;
        }
        base += 2 * kPairs;
    }
}

TEST_P(CommunityRaces, ANameClaimedThroughBothAtOnceHasOneOwner) {
    constexpr int kNames = 10;
    const std::vector<std::string> answers = AtOnce(kNames, [&](int n, int side) {
        // Even names: the same install on both sides; odd ones: two installs.
        return Claim(side, "n" + std::to_string(n), Secret(n % 2 ? 100 + side : 100));
    });
    for (int n = 0; n < kNames; ++n) {
        const std::string& one = answers[static_cast<size_t>(2 * n)];
        const std::string& two = answers[static_cast<size_t>(2 * n + 1)];
        const std::optional<Player> owner = store_->ByName("n" + std::to_string(n));
        ASSERT_TRUE(owner) << n;
        const std::string done = Done(owner->id);
        if (n % 2 == 0) {
            EXPECT_EQ(done, one) << n;
            EXPECT_EQ(done, two) << n;
        } else {
            EXPECT_TRUE((one == done && two == "That name belongs to another player") ||
                        (two == done && one == "That name belongs to another player"))
                << n << ": " << one << " / " << two;
        }
    }
    EXPECT_EQ(static_cast<size_t>(kNames), store_->Latest(100).size());
}

SS_ON_BOTH_STORES(CommunityRaces);

}  // namespace
}  // namespace ss::server
