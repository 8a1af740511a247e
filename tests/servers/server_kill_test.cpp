// Both server programs on SQLite, killed with SIGKILL at random moments while clients write to
// them (uploads to the recording server; accounts, friend requests, acceptances and messages to
// the community server): after each restart, every write the server acknowledged is there, the
// database passes its integrity check and nothing is half-made (a recording is whole, a
// friendship goes both ways and never beside its pending request). SS_SERVER_KILLS sets the
// kills a server (default 8); scripts/server-kill-test runs the long campaign.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/community_answer.h"
#include "support/server_process.h"

namespace ss::test {
namespace {

// Takes a running server process through rounds of concurrent writes, an abrupt kill, an integrity
// check of the database file, a restart and a comparison with what the clients were told. The one
// parameterised test owns that loop, while a Workload supplies the writing and the checking, so
// the servers differ only in their Case. Writer threads share the workload's records under its
// mutex and are joined before Verify reads those records without it. The data directory and the
// port carry over from round to round; the process does not.
constexpr int kWriters = 2;
const std::string kForm = "application/x-www-form-urlencoded";

// Unset, zero, negative and non-numeric values all fall back to 8, since atoi gives 0 for text it
// cannot read.
int Kills() {
    const char* n = std::getenv("SS_SERVER_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 8;
}

// One answer of a query on the file, as text; "" when it fails.
std::string Query(const std::string& dbPath, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    // Opened for writing although the queries only read: after a kill SQLite may have to roll back
    // or recover what the dead process left, which needs write access. Without the create flag a
    // missing file gives "" rather than a new, empty database that would pass the integrity check.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
        // The statement has to go before the connection, as sqlite3_close refuses while one is
        // open. Both calls accept null, so the failure paths need no branch of their own.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// What one server is asked to write and how what it acknowledged is looked for afterwards. A
// writer runs until its first request that gets no answer (the kill), noting every
// acknowledgement under the lock.
class Workload {
 public:
    virtual ~Workload() = default;
    // Runs on several threads at once. Round and writer must go into every name written, because
    // each call counts from 0 again and the database keeps the rows of earlier rounds.
    virtual void Write(int port, int round, int writer) = 0;
    // After the restart: every acknowledged write of this round is there and whole.
    virtual void Verify(int port, const std::string& dbPath) = 0;
    size_t acknowledged = 0;  // writes checked after a kill, over all rounds

 protected:
    // Held only while a record is changed, not across a request, so one writer waiting for its
    // answer does not stall the other.
    std::mutex mutex;
};

// Uploads of one to forty samples under names unique to the upload; results.json serves all.
class Uploads : public Workload {
 public:
    void Write(int port, int round, int writer) override {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0;; ++i) {
            const std::string name =
                "r" + std::to_string(round) + "w" + std::to_string(writer) + "n" + std::to_string(i);
            std::string posRot;
            // The length cycles with i: 1 sample at i = 0, 40 at i = 39, 1 again at i = 40. The
            // first number varies too, so i = 9 sends ten samples starting with 0.2, and a cut or
            // mixed-up recording differs from what was sent.
            for (int k = 0; k <= i % 40; ++k) posRot += "0." + std::to_string(i % 7) + "x2x-3x0x0x0x1x7x";
            {
                // Noted before the request goes out: the kill can fall after the server stored the
                // upload but before its answer arrived, and Verify would otherwise take that row
                // for one nobody sent.
                std::lock_guard lock(mutex);
                sent_[name] = posRot;
            }
            auto r =
                c.Post("/newfile.php",
                       httplib::Params{
                           {"posRot", posRot}, {"level", "3"}, {"PLayerName", name}, {"Country", "English"}});
            if (!r) return;
            // A fatal assertion on this thread ends only this writer; the test loop sees the
            // failure through HasFailure and starts no further round.
            ASSERT_EQ(200, r->status) << r->body;
            std::lock_guard lock(mutex);
            acked_.insert(name);
        }
    }
    void Verify(int port, const std::string&) override {
        httplib::Client c("127.0.0.1", port);
        auto r = c.Get("/results.json");
        ASSERT_TRUE(r);
        // With exceptions off, a broken answer parses to a discarded value, which fails the array
        // check below instead of throwing.
        const nlohmann::json served = nlohmann::json::parse(r->body, nullptr, false);
        ASSERT_TRUE(served.is_array()) << r->body.substr(0, 200);
        std::set<std::string> seen;
        for (const nlohmann::json& rec : served) {
            const std::string name = rec.value("PLayerName", "");
            // Has to come before the lookup with [], which would insert an empty entry for an
            // unknown name.
            ASSERT_TRUE(sent_.count(name)) << "a recording nobody sent: " << name;
            EXPECT_EQ(sent_[name], rec.value("posRot", "")) << "torn: " << name;
            EXPECT_EQ("3", rec.value("level", ""));
            EXPECT_EQ("English", rec.value("Country", ""));
            EXPECT_TRUE(seen.insert(name).second) << "stored twice: " << name;
        }
        for (const std::string& name : acked_)
            EXPECT_TRUE(seen.count(name)) << "acknowledged, then lost: " << name;
        // Assigned, not added: acked_ is kept over all rounds, so its size is already the total,
        // and old uploads are checked again after every kill.
        acknowledged = acked_.size();
    }

 private:
    std::map<std::string, std::string> sent_;
    std::set<std::string> acked_;
};

// Chains of players: each new player asks the one before to be friends, is accepted, and
// leaves a message.
class FriendActions : public Workload {
 public:
    void Write(int port, int round, int writer) override {
        httplib::Client c("127.0.0.1", port);
        struct Made {
            std::string name, secret, id;
        };
        std::vector<Made> chain;
        // False only when no answer came, which ends the writer. A wrong status or body is
        // recorded as a failure but still counts as answered. The id is whatever follows the first
        // comma, so "Login Done,12" gives "12".
        auto ok = [](const httplib::Result& r, std::string& id) {
            if (!r) return false;
            EXPECT_EQ(200, r->status);
            EXPECT_EQ(0u, r->body.rfind("Login Done,", 0)) << r->body;
            id = r->body.substr(r->body.find(',') + 1);
            return true;
        };
        for (int i = 0;; ++i) {
            Made me{"c" + std::to_string(round) + "w" + std::to_string(writer) + "n" + std::to_string(i), "",
                    ""};
            me.secret = "secret-of-" + me.name + "-0123456789";
            std::string id;
            if (!ok(c.Post(("/multi/bl_my_id.php?myname=" + me.name).c_str(),
                           {{protocol::kSecretHeader, me.secret}}, "", kForm),
                    id))
                return;
            // Copied now because the later calls reuse id for their own answers.
            me.id = id;
            Note(&players_, me.name + "," + me.id);
            if (!chain.empty()) {
                const Made& before = chain.back();
                if (!ok(c.Post("/multi/bl_ekle.php", {{protocol::kSecretHeader, me.secret}},
                               "myid=" + me.id + "&name=" + before.name, kForm),
                        id))
                    return;
                Note(&requests_, me.id + "," + me.secret + "," + before.name);
                if (!ok(c.Post("/multi/bl_kabul.php", {{protocol::kSecretHeader, before.secret}},
                               "myid=" + before.id + "&name=" + me.name, kForm),
                        id))
                    return;
                Note(&friends_, me.id + "," + me.secret + "," + before.name);
                // Each acceptance is noted from both sides, each with its own id and secret, so
                // Verify asks both players for their list.
                Note(&friends_, before.id + "," + before.secret + "," + me.name);
            }
            // The plus sign is a space in form encoding, so the stored subject is "from c0w0n0",
            // the text noted below.
            if (!ok(c.Post("/multi/bl_mesaj_gonder.php", {{protocol::kSecretHeader, me.secret}},
                           "myid=" + me.id + "&mail=a%40b.c&subject=from+" + me.name, kForm),
                    id))
                return;
            Note(&messages_, "from " + me.name);
            chain.push_back(me);
        }
    }
    void Verify(int port, const std::string& dbPath) override {
        httplib::Client c("127.0.0.1", port);
        // The added comma closes the last field, so a name can be searched for as ",c0w0n1,"
        // wherever it stands without also matching c0w0n10.
        auto answer = [&](const std::string& path, const std::string& secret) {
            auto r = c.Post(path.c_str(), {{protocol::kSecretHeader, secret}}, "", kForm);
            return r ? r->body + "," : std::string("no answer");
        };
        for (const std::string& p : players_) {
            const std::string id = p.substr(p.find(',') + 1);
            EXPECT_EQ("Login Done," + p + ",", answer("/multi/bl_ark_liste_isim.php?myid=" + id, ""))
                << "acknowledged account lost";
        }
        // Splits "id,secret,name" at its first two commas; the generated secrets contain none.
        auto parts = [](const std::string& s) {
            const size_t a = s.find(','), b = s.find(',', a + 1);
            return std::vector<std::string>{s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)};
        };
        for (const std::string& f : friends_) {
            const auto v = parts(f);
            EXPECT_NE(std::string::npos,
                      answer("/multi/bl_ark_liste.php?myid=" + v[0], v[1]).find("," + v[2] + ","))
                << "acknowledged friendship lost: " << f;
        }
        // A request may have been accepted since, acknowledged or not.
        for (const std::string& q : requests_) {
            const auto v = parts(q);
            const std::string listed = answer("/multi/bl_yolladiklarim.php?myid=" + v[0], v[1]) +
                                       answer("/multi/bl_ark_liste.php?myid=" + v[0], v[1]);
            EXPECT_NE(std::string::npos, listed.find("," + v[2] + ",")) << "acknowledged request lost: " << q;
        }
        // Exactly one row: "0" is a lost message, "2" a doubled one. The subjects are generated
        // without quotes, so they can be pasted into the SQL.
        for (const std::string& m : messages_)
            EXPECT_EQ("1", Query(dbPath, "SELECT count(*) FROM contacts WHERE subject = '" + m + "'")) << m;
        EXPECT_EQ("0", Query(dbPath,
                             "SELECT count(*) FROM friends f WHERE NOT EXISTS (SELECT 1 FROM friends g "
                             "WHERE g.a = f.b AND g.b = f.a)"))
            << "a friendship one way only";
        // One direction is enough here, as the query before has shown that each friendship has its
        // mirror row.
        EXPECT_EQ("0", Query(dbPath,
                             "SELECT count(*) FROM friend_requests r JOIN friends f ON "
                             "(f.a = r.from_id AND f.b = r.to_id)"))
            << "friends with a request still pending";
        // Friendships are halved because each was noted twice. The records are then cleared, so
        // the total is added up round by round and the next Verify looks up only new writes, while
        // the two table-wide queries still cover old rows.
        acknowledged += players_.size() + requests_.size() + friends_.size() / 2 + messages_.size();
        players_.clear();
        requests_.clear();
        friends_.clear();
        messages_.clear();
    }

 private:
    void Note(std::vector<std::string>* to, const std::string& what) {
        std::lock_guard lock(mutex);
        to->push_back(what);
    }
    std::vector<std::string> players_, requests_, friends_, messages_;
};

struct Case {
    std::string name;
    std::string program;
    std::string dbFile;
    nlohmann::json settings;
    // A factory rather than an object, since a Workload holds a mutex and cannot be copied with
    // the Case, and each test needs fresh records.
    std::function<std::unique_ptr<Workload>()> make;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ServerKill : public ::testing::TestWithParam<Case> {};

TEST_P(ServerKill, EveryAcknowledgedWriteSurvivesAKill) {
    const Case& c = GetParam();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ss_kill_" + c.name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string config = (dir / "settings.json").string();
    std::ofstream(config) << c.settings.dump();
    const std::string dbPath = (dir / "data" / c.dbFile).string();
    const unsigned seed = std::random_device{}();
    // The seed repeats the waiting times before the kills, not the interleaving of the threads.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::unique_ptr<Workload> work = c.make();
    // Stays 0 until the first start, then holds the port that server reported, which each later
    // one is given. Writers read it by reference, so it may change only while none is running.
    int port = 0;
    auto start = [&] {
        auto s = std::make_unique<ServerProcess>(c.program, (dir / "data").string(),
                                                 std::vector<std::string>{"--config", config});
        s->port = port;
        // Not a fatal assertion, because those cannot be used in a function that returns a value.
        EXPECT_TRUE(s->Start());
        port = s->port;
        return s;
    };
    std::unique_ptr<ServerProcess> server = start();
    const int kills = Kills();
    for (int round = 0; round < kills && !HasFailure(); ++round) {
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) writers.emplace_back([&, w] { work->Write(port, round, w); });
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(5, 250)(random)));
        server->Signal(SIGKILL);
        for (std::thread& t : writers) t.join();
        // Done before the restart, so the file is examined before a new server has opened it.
        EXPECT_EQ("ok", Query(dbPath, "PRAGMA integrity_check")) << "after kill " << round;
        server = start();
        work->Verify(port, dbPath);
    }
    server->Signal(SIGKILL);
    // A single early kill, 5 ms in, may precede any acknowledgement; over all rounds there must be
    // some, or the checks would have passed on nothing.
    EXPECT_GT(work->acknowledged, 0u) << "nothing was written before the kills";
    std::printf("%s: %d kills, %zu acknowledged writes, each found after the next kill\n", c.name.c_str(),
                kills, work->acknowledged);
    std::filesystem::remove_all(dir);
}

// The writers send without pause and expect every request to succeed, so the rate settings must
// not turn them away. Verify looks for the uploads of all rounds in results.json, so
// servedRecordings has to exceed their number.
INSTANTIATE_TEST_SUITE_P(Servers, ServerKill,
                         ::testing::Values(Case{"recording",
                                                SS_RECORDING_SERVER,
                                                "recordings.sqlite3",
                                                {{"uploadsPerMinute", 0}, {"servedRecordings", 1000000}},
                                                [] { return std::make_unique<Uploads>(); }},
                                           Case{"community",
                                                SS_COMMUNITY_SERVER,
                                                "community.sqlite",
                                                {{"ratePerMinute", 0}},
                                                [] { return std::make_unique<FriendActions>(); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ss::test
