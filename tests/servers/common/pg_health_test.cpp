// A database that goes away and comes back, on a cluster of the test's own: the health check
// says so within moments, and the pool serves again without a restart of ours.
#include "servers/common/pg_health.h"

#include <gtest/gtest.h>

#include <chrono>

#include "servers/common/pg_transaction.h"
#include "tests/support/pg_cluster.h"

namespace ss::server {
namespace {

using namespace std::chrono_literals;

constexpr PgStatement kInsert{"test_insert", "INSERT INTO t (n) VALUES ($1)"};

TEST(PgHealth, FollowsTheDatabaseDownAndBackUp) {
    std::unique_ptr<test::PgCluster> cluster = test::PgCluster::StartOwn();
    ASSERT_TRUE(cluster->Ok()) << cluster->Error();
    {
        PgConnection setup(cluster->Url());
        std::string why;
        ASSERT_TRUE(setup.Connect(&why)) << why;
        ASSERT_TRUE(setup.Run("CREATE TABLE t (n int)").Ok()) << setup.LastError();
    }
    PgHealth health(cluster->Url());
    PgPool pool(cluster->Url(), 2, 500ms);
    auto write = [&](int n) {
        return RunPgTransaction(pool, [n](PgConnection& c) { return c.Exec(kInsert, {n}).Ok(); });
    };

    std::string why;
    ASSERT_TRUE(health.Check(&why)) << why;
    ASSERT_TRUE(write(1).Done());

    // A clean stop, then one like a crash.
    int n = 1;
    for (const char* mode : {"fast", "immediate"}) {
        ASSERT_TRUE(cluster->Halt(&why, mode)) << why;
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(health.Check(&why)) << mode;
        EXPECT_FALSE(why.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << "a refused connection answers at once";
        PgHealth fresh(cluster->Url());  // one that never saw the database
        EXPECT_FALSE(fresh.Check(&why));
        EXPECT_NE(why.find("refused"), std::string::npos) << why;
        PgRunResult down = write(100);
        EXPECT_EQ(down.outcome, PgOutcome::NotStored) << mode << ": " << down.why;

        ASSERT_TRUE(cluster->Resume(&why)) << why;
        EXPECT_TRUE(health.Check(&why)) << mode << ": " << why;
        PgRunResult back = write(++n);
        EXPECT_TRUE(back.Done()) << mode << ": the first write after the restart: " << back.why;
    }
    PgConnection check(cluster->Url());
    ASSERT_TRUE(check.Connect(&why)) << why;
    EXPECT_EQ(check.Run("SELECT count(*) FROM t").Int(0, 0), 3);
    EXPECT_EQ(check.Run("SELECT count(*) FROM t WHERE n = 100").Int(0, 0), 0);
}

TEST(PgCluster, AClusterThatCannotStartSaysWhy) {
    const std::string command =
        std::string("'") + SS_SOURCE_DIR + "/scripts/pg-cluster' run -c shared_buffers=nonsense -- true 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    EXPECT_NE(pclose(pipe), 0);
    EXPECT_NE(output.find("invalid value for parameter \"shared_buffers\""), std::string::npos) << output;
}

}  // namespace
}  // namespace ss::server
