// Both servers on PostgreSQL as a deployment runs them: the real programs riding out a database
// that goes down and comes back (/readyz says so, /livez stays up, SIGTERM still exits 0), and two
// recording instances on one database sharing one upload budget for an address (uploads and
// friend actions through two server processes are tested on both stores beside their servers).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "servers/common/db_target.h"
#include "servers/common/http_app.h"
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

httplib::Params Upload(const std::string& name) {
    return {{"posRot", kSample}, {"level", "3"}, {"PLayerName", name}, {"Country", "English"}};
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

}  // namespace
}  // namespace ss::server
