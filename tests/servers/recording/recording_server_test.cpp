// The recording server over real HTTP, on SQLite and PostgreSQL alike: every upload validated before it is
// stored (one table of accepted and refused forms), rate limits, first-game uploads kept apart, results.json
// as the game reads it, and the real program: storage that survives a kill, a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servers/common/http_app.h"
#include "servers/recording/open_recording_store.h"
#include "servers/recording/recording_service.h"
#include "servers/recording/sqlite_recording_store.h"
#include "support/server_process.h"
#include "tests/support/store_backend.h"

namespace ss::server {
namespace {

// Drives the recording service through HTTP and reads back what it stored, either from
// /results.json or from the store itself. LocalRecordingServer runs store, service and HTTP app
// inside the test process for the tests that take a backend parameter. The SQLite file test works
// on two store objects directly, and the last test starts the real program, because only a
// separate process can be killed and started again on the same data. Most uploads are built by
// Form from the one-sample text below, with single fields changed to provoke a particular answer.
const std::string kSample = "1.5x2x-3x0x0x0x1x7x";

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Clears what an earlier run may have left under the same process id and returns the path without
// creating it; the program test creates the directory itself before writing its config there.
std::filesystem::path FreshDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ss_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// The service in this process, on a free loopback port, with a store of its own (SQLite or
// PostgreSQL, as the test's parameter says).
class LocalRecordingServer {
 public:
    // Builds the parts in the order they depend on each other and returns at the first failure
    // with the reason in error_. A test must therefore check Ok() before it uses the other
    // methods, since store_ and app_ may still be null.
    explicit LocalRecordingServer(test::StoreBackend backend,
                                  nlohmann::json settings = nlohmann::json::object())
        : place_(backend) {
        if (!place_.Ok()) {
            error_ = place_.Error();
            return;
        }
        // Port 0 lets the system pick a free port; Client() asks app_ for the real one.
        options_.listen.port = 0;
        options_.settings = std::move(settings);
        // Must come before the store is opened, because OpenRecordingStore takes its target from
        // these options.
        place_.Apply(options_);
        store_ = OpenRecordingStore(options_, error_);
        if (!store_) return;
        service_ = std::make_unique<RecordingService>(*store_, options_);
        app_ = std::make_unique<HttpApp>("test-recording-server", options_);
        app_->SetAccessLog(nullptr);
        // Routes are installed before Bind and Start, so no request can arrive while the handlers
        // are still absent.
        service_->Install(*app_);
        if (!app_->Bind(error_)) return;
        app_->Start();
    }
    ~LocalRecordingServer() {
        // app_ is null when the constructor gave up early. Stopping here ends the serving while
        // service_ and store_ still exist.
        if (app_) app_->Stop();
    }
    // Serving; else why not.
    bool Ok() const { return app_ && app_->Port() > 0; }
    const std::string& Error() const { return error_; }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", app_->Port());
        c.set_keep_alive(false);
        return c;
    }
    httplib::Result Upload(const httplib::Params& form, const std::string& path = "/newfile.php") {
        return Client().Post(path.c_str(), form);
    }
    // Returns null when the request fails or is not answered 200, and nlohmann's discarded value
    // when the body is not JSON, as exceptions are switched off. Neither is an array, so
    // is_array() tells both from a real answer.
    nlohmann::json Results() {
        auto r = Client().Get("/results.json");
        if (!r || r->status != 200) return nullptr;
        EXPECT_EQ("application/json", r->get_header_value("Content-Type"));
        return nlohmann::json::parse(r->body, nullptr, false);
    }
    RecordingStore& Store() { return *store_; }

 private:
    // Declared first and so destroyed last: app_ goes before service_, service_ before store_, and
    // the place that holds the data after them.
    test::StorePlace place_;
    std::string error_;
    ServerOptions options_;
    std::unique_ptr<RecordingStore> store_;
    std::unique_ptr<RecordingService> service_;
    std::unique_ptr<HttpApp> app_;
};

// The defaults make an acceptable upload, so a case that changes one argument is refused for that
// field alone. The odd capitals of PLayerName are part of the form: the server names the field
// that way when it is missing.
httplib::Params Form(std::string posRot = kSample, std::string level = "3", std::string name = "Ada",
                     std::string country = "English") {
    return {{"posRot", posRot}, {"level", level}, {"PLayerName", name}, {"Country", country}};
}

// Adds nothing of its own; it only carries the backend that each test hands to
// LocalRecordingServer.
class RecordingServer : public ::testing::TestWithParam<test::StoreBackend> {};

TEST_P(RecordingServer, EveryUploadIsValidatedBeforeItIsStored) {
    // A rate of 0 lifts the upload limit. The table sends dozens of forms from one address, and a
    // limit would mix 429 into the expected answers.
    LocalRecordingServer server(GetParam(), nlohmann::json{{"uploadsPerMinute", 0}});
    ASSERT_TRUE(server.Ok()) << server.Error();
    struct Case {
        std::string what;
        httplib::Params form;
        int status;
        std::string reason;  // part of the one-line answer
    };
    httplib::Params withoutName = Form();
    withoutName.erase("PLayerName");
    httplib::Params twice = Form();
    // Params is a multimap, so this adds a second level beside the first instead of replacing it.
    twice.emplace("level", "4");
    httplib::Params extra = Form();
    extra.emplace("score", "12");
    // Eight values: position 0, 1, 0, a rotation of length 1 (0.7071068 squared, twice, is about
    // 1) and status 4. Coming after the sample at 1.5, 2, -3 it is a move of 3.5, which is
    // accepted, while the jump case below goes from -3 to 17, a move of 20, and is refused.
    const std::string turned = "0x1x0x0x0.7071068x0x0.7071068x4x";
    const std::vector<Case> cases = {
        {"one sample", Form(), 200, ""},
        {"two samples, a quarter turn, a far level", Form(kSample + turned, "999"), 200, ""},
        {"an empty name", Form(kSample, "0", ""), 200, ""},
        {"a name in other scripts", Form(kSample, "1", "Çağla 李"), 200, ""},
        {"another field beside the form", extra, 200, ""},
        {"the most samples", Form(Repeat(kSample, 6000)), 200, ""},
        {"no samples", Form(""), 400, "no samples"},
        {"a partial sample", Form(kSample + "1x2x"), 400, "whole samples"},
        {"seventeen values", Form(kSample + kSample + "5x"), 400, "whole samples"},
        {"no closing x", Form("1.5x2x-3x0x0x0x1x7"), 400, "followed by 'x'"},
        {"a NaN", Form("1.5x2xNaNx0x0x0x1x7x"), 400, "finite"},
        {"an infinity", Form("1.5x2xinfx0x0x0x1x7x"), 400, "finite"},
        {"text in a number", Form("1.5abcx2x-3x0x0x0x1x7x"), 400, "finite"},
        {"status 12", Form("1.5x2x-3x0x0x0x1x12x"), 400, "status"},
        {"status 3.5", Form("1.5x2x-3x0x0x0x1x3.5x"), 400, "status"},
        {"a rotation of length 2", Form("1.5x2x-3x0x0x0x2x7x"), 400, "rotation"},
        {"a zero rotation", Form("1.5x2x-3x0x0x0x0x7x"), 400, "rotation"},
        {"hips far outside the field", Form("1.5x2x-300x0x0x0x1x7x"), 400, "play field"},
        {"hips under the ground", Form("0x-50x0x0x0x0x1x7x"), 400, "play field"},
        {"a jump of 20 m in a tenth", Form(kSample + "1.5x2x17x0x0x0x1x7x"), 400, "faster"},
        {"too many samples", Form(Repeat(kSample, 6001)), 400, "more than 6000"},
        {"a negative level", Form(kSample, "-1"), 400, "level"},
        {"a level too high", Form(kSample, "1000"), 400, "level"},
        {"a level with text", Form(kSample, "3; DROP TABLE recordings"), 400, "level"},
        {"an empty level", Form(kSample, ""), 400, "level"},
        {"a control character in the name", Form(kSample, "3", "Ada\nBo"), 400, "printable"},
        {"a broken UTF-8 name", Form(kSample, "3", "Ada\xc3"), 400, "printable"},
        {"a name too long", Form(kSample, "3", std::string(33, 'n')), 400, "longer than 32"},
        {"an unknown country", Form(kSample, "3", "Ada", "Atlantis"), 400, "Country"},
        {"a country in lower case", Form(kSample, "3", "Ada", "english"), 400, "Country"},
        {"no name field", withoutName, 400, "missing field PLayerName"},
        {"a field twice", twice, 400, "more than once"},
    };
    // Counted from the table, so a new accepted row needs no change to the size check on the
    // results.
    int accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = server.Upload(c.form);
        // Stops if no reply came at all; the lines after it dereference r.
        ASSERT_TRUE(r);
        EXPECT_EQ(c.status, r->status) << r->body;
        if (c.status == 200) {
            ++accepted;
        } else {
            EXPECT_NE(std::string::npos, r->body.find(c.reason)) << r->body;
            EXPECT_EQ(1, std::count(r->body.begin(), r->body.end(), '\n')) << "one line: " << r->body;
        }
    }
    // A body that is not a form, and one over the size cap.
    auto notForm = server.Client().Post("/newfile.php", "{\"posRot\": \"1x\"}", "application/json");
    ASSERT_TRUE(notForm);
    EXPECT_EQ(400, notForm->status);
    // 60000 copies of a 19-character sample make 1140000 characters, over the body cap, so the
    // answer is 413. The 6001 samples in the table are about 114000 characters and get as far as
    // the sample count check.
    auto huge = server.Upload(Form(Repeat(kSample, 60000)));
    ASSERT_TRUE(huge);
    EXPECT_EQ(413, huge->status);

    const nlohmann::json results = server.Results();
    ASSERT_TRUE(results.is_array());
    // Also proves that the JSON body and the huge form above left nothing behind, as neither was
    // counted.
    EXPECT_EQ(static_cast<size_t>(accepted), results.size()) << "refused uploads are never served";
    for (const auto& r : results) {
        ASSERT_TRUE(r.is_object());
        for (const char* member : {"posRot", "PLayerName", "level", "Country"})
            EXPECT_TRUE(r[member].is_string());
    }
    // The name in other scripts is the fourth accepted row. With six accepted and the newest first
    // it stands at 6 - 4 = 2, so accepted rows added before it in the table would shift this
    // index.
    EXPECT_EQ("Çağla 李", results[static_cast<size_t>(accepted) - 4]["PLayerName"]) << "newest first";
}

TEST_P(RecordingServer, ServesTheMostRecentFirstWithNamesEscaped) {
    LocalRecordingServer server(GetParam(), nlohmann::json{{"uploadsPerMinute", 0}, {"servedRecordings", 3}});
    ASSERT_TRUE(server.Ok()) << server.Error();
    // The awkward name is third of five: with three recordings served it is the oldest one still
    // shown, at index 2. Its quotes and backslash would break the JSON if they were written
    // unescaped.
    const std::vector<std::string> names = {"one", "two", "Bo \"the\" \\ <b>x</b>", "four", "five"};
    for (const std::string& n : names) ASSERT_EQ(200, server.Upload(Form(kSample, "3", n))->status);
    const nlohmann::json results = server.Results();
    ASSERT_EQ(3u, results.size());
    EXPECT_EQ("five", results[0]["PLayerName"]);
    EXPECT_EQ("four", results[1]["PLayerName"]);
    EXPECT_EQ(names[2], results[2]["PLayerName"]);
    EXPECT_EQ(kSample, results[0]["posRot"]);
    // The level comes back as the string the form held, not as a number.
    EXPECT_EQ("3", results[0]["level"]);
    EXPECT_EQ("English", results[0]["Country"]);
}

TEST_P(RecordingServer, FirstGameUploadsAreKeptApartAndUploadsAreRateLimited) {
    // A burst of 2 with a refill of one a minute: two uploads pass at once and a third right after
    // them finds the budget empty.
    LocalRecordingServer server(GetParam(), nlohmann::json{{"uploadsPerMinute", 1}, {"uploadBurst", 2}});
    ASSERT_TRUE(server.Ok()) << server.Error();
    EXPECT_EQ(200, server.Upload(Form(kSample, "0", "first"), "/recorder.php")->status);
    EXPECT_EQ(200, server.Upload(Form(kSample, "1", "play"))->status);
    auto limited = server.Upload(Form(kSample, "2", "third"));
    ASSERT_TRUE(limited);
    EXPECT_EQ(429, limited->status);
    EXPECT_EQ(1, server.Store().Count(RecordingKind::FirstGame));
    EXPECT_EQ(1, server.Store().Count(RecordingKind::Play));
    const nlohmann::json results = server.Results();
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("play", results[0]["PLayerName"]);
    // An address that has used up its uploads does not make the server unready.
    auto ready = server.Client().Get("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(200, ready->status);
}

SS_ON_BOTH_STORES(RecordingServer);

TEST(SqliteRecordingFile, AFileFromBeforePackedTextsServesItsTextsAndSeesEveryWriter) {
    const std::filesystem::path dir = FreshDir("recording_old_file");
    const std::string path = (dir / SqliteRecordingStore::kFileName).string();
    {
        std::string error;
        // Closed at the end of this block, before the stores open the same file.
        SqliteDb old;
        ASSERT_TRUE(old.Open(path, error)) << error;
        ASSERT_TRUE(
            old.Exec("CREATE TABLE recordings (id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, "
                     "pos_rot TEXT NOT NULL, level TEXT NOT NULL, player_name TEXT NOT NULL, country TEXT "
                     "NOT NULL, samples INTEGER NOT NULL, received TEXT NOT NULL DEFAULT '');"
                     "INSERT INTO recordings (kind, pos_rot, level, player_name, country, samples) VALUES "
                     "(0, '1.5x2x-3x0x0x0x1x7x', '3', 'Old', 'English', 1)",
                     &error))
            << error;
    }
    // Opened twice on the file, as two server processes would: each one's change check sees
    // the other's upload, and both serve the old text and the new one.
    SqliteRecordingStore store, other;
    std::string error;
    ASSERT_TRUE(store.OpenFile(path, error)) << error;
    ASSERT_TRUE(other.OpenFile(path, error)) << error;
    // Read through store before other writes, so the difference checked below can only come from
    // seeing a change made on another connection.
    const int64_t before = store.Version(RecordingKind::Play);
    // The lower-case exponent is a spelling the digit form refuses, yet the text has to come back
    // exactly as it was given.
    ASSERT_TRUE(
        other.Add(Recording{"1e-05x0x0x0x0x0x1x0x", "4", "New", "English", 1}, RecordingKind::Play, error))
        << error;
    EXPECT_NE(before, store.Version(RecordingKind::Play));
    for (SqliteRecordingStore* s : {&store, &other}) {
        std::vector<Recording> recent;
        ASSERT_TRUE(s->Recent(RecordingKind::Play, 10, recent, error)) << error;
        ASSERT_EQ(2u, recent.size());
        EXPECT_EQ("New", recent[0].playerName);
        EXPECT_EQ("1e-05x0x0x0x0x0x1x0x", recent[0].posRot);
        EXPECT_EQ("1.5x2x-3x0x0x0x1x7x", recent[1].posRot);
    }
    std::filesystem::remove_all(dir);
}

TEST(RecordingServerProgram, KeepsEveryAnsweredUploadThroughAKillAndStopsCleanlyOnSigterm) {
    const std::filesystem::path dir = FreshDir("recording_program");
    std::filesystem::create_directories(dir);
    const std::string config = (dir / "server.json").string();
    // servedRecordings is set far above what the test sends, because results.json is the only view
    // of the store here and a lower cap would make older uploads look lost.
    std::ofstream(config) << R"({"uploadsPerMinute": 0, "servedRecordings": 100000})";
    test::ServerProcess server(SS_RECORDING_SERVER, (dir / "data").string(), {"--config", config});
    ASSERT_TRUE(server.Start());

    // Uploads from several clients at once, so that they are stored together, and the kill lands
    // while some are in flight: each one answered before it must be there after, once.
    constexpr int kClients = 4, kAnsweredBeforeKill = 40;
    // Guards both sets, which the client threads fill while the main thread reads the size of
    // answered.
    std::mutex mutex;
    std::set<std::string> answered, sent;
    std::atomic<bool> failed{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", server.port);
            for (int n = 0; !failed; ++n) {
                // Names such as "c2-7" are unique across clients and rounds, so a name found twice
                // later means an upload stored twice.
                const std::string name = "c" + std::to_string(t) + "-" + std::to_string(n);
                {
                    std::lock_guard lock(mutex);
                    // Noted before the request goes out: an upload can be stored and the server
                    // killed before it replies, and its name must be known then as well.
                    sent.insert(name);
                }
                auto r = c.Post("/newfile.php", Form(kSample, "5", name));
                if (!r || r->status != 200) {
                    // Also ends the other clients and the waiting loop below, so a server that
                    // fails early makes the test fail instead of hang.
                    failed = true;
                    break;
                }
                std::lock_guard lock(mutex);
                // Reached only after a 200, so a name in this set is a promise the server has
                // made.
                answered.insert(name);
            }
        });
    while (!failed) {
        {
            std::lock_guard lock(mutex);
            if (answered.size() >= kAnsweredBeforeKill) break;
        }
        std::this_thread::yield();
    }
    // SIGKILL cannot be caught, so the program gets no chance to flush or close anything; what
    // survives was already in the store.
    server.Signal(SIGKILL);
    failed = true;
    for (std::thread& t : clients) t.join();
    // Fails if the loop ended because a request went wrong before 40 answers were in.
    ASSERT_GE(answered.size(), static_cast<size_t>(kAnsweredBeforeKill));

    // Same data directory, config and port as the killed server, so it has to recover from
    // whatever state the kill left.
    test::ServerProcess again(SS_RECORDING_SERVER, (dir / "data").string(), {"--config", config});
    again.port = server.port;
    ASSERT_TRUE(again.Start());
    httplib::Client c2("127.0.0.1", again.port);
    auto results = c2.Get("/results.json");
    ASSERT_TRUE(results);
    // A multiset keeps duplicates, so an upload stored twice counts 2 and fails the check for
    // exactly one; a set would hide it.
    std::multiset<std::string> stored;
    for (const auto& r : nlohmann::json::parse(results->body))
        stored.insert(r["PLayerName"].get<std::string>());
    for (const std::string& name : answered) EXPECT_EQ(1u, stored.count(name)) << name;
    for (const std::string& name : stored) EXPECT_EQ(1u, sent.count(name)) << name << " was never sent";
    // Each client waits for one reply before it sends the next, so at most one upload per client
    // can be stored without an answer: with 40 answered, no more than 44 stored.
    EXPECT_LE(stored.size(), answered.size() + kClients) << "at most the uploads in flight beyond";
    EXPECT_EQ(0, again.Signal(SIGTERM)) << "SIGTERM drains and exits 0";

    // A listen address that cannot be used must keep the program from starting.
    test::ServerProcess bad(SS_RECORDING_SERVER, dir.string(), {"--listen", "nowhere"});
    EXPECT_FALSE(bad.Start());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ss::server
