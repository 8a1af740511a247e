// Opening a server's database at start: migrated, refused when newer, waited for when late.
#include "servers/common/pg_database.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/pg_cluster.h"

namespace ss::server {
namespace {

const PgMigration kRecording[] = {{1, "CREATE TABLE recordings (id bigserial PRIMARY KEY)"}};

TEST(PgDatabase, OpensMigratedAndRefusesASchemaFromANewerBuild) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    PgDatabase first;
    std::string error;
    ASSERT_TRUE(first.Open(db.Url(), {2, 0}, "recording", kRecording, error)) << error;
    EXPECT_TRUE(first.Ping());
    std::string why;
    PgPool::Lease conn = first.Pool().Acquire(&why);
    ASSERT_TRUE(conn) << why;
    EXPECT_EQ(conn->Run("SELECT count(*) FROM somersault_schema").Int(0, 0), 2)
        << "recording 1 and rate_limits 1";
    ASSERT_TRUE(conn->Run("INSERT INTO somersault_schema (component, version) VALUES ('recording', 2)").Ok());
    conn.Release();

    PgDatabase older;
    EXPECT_FALSE(older.Open(db.Url(), {2, 0}, "recording", kRecording, error));
    EXPECT_NE(error.find("newer than this server knows"), std::string::npos) << error;
}

TEST(PgDatabase, WaitsForADatabaseStillComingUpAndGivesUpInTime) {
    std::unique_ptr<test::PgCluster> cluster = test::PgCluster::StartOwn();
    ASSERT_TRUE(cluster->Ok()) << cluster->Error();
    std::string why;
    ASSERT_TRUE(cluster->Halt(&why)) << why;

    PgDatabase never;
    std::string error;
    EXPECT_FALSE(never.Open(cluster->Url(), {1, 0}, "recording", kRecording, error));
    EXPECT_NE(error.find("cannot reach the database"), std::string::npos) << error;
    const std::string& url = cluster->Url();  // postgresql://user:password@host:port/db
    const size_t from = url.find(':', url.find("://") + 3) + 1;
    const std::string password = url.substr(from, url.find('@') - from);
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(error.find(password), std::string::npos) << "no password in the message: " << error;

    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cluster->Resume(&why);
    });
    PgDatabase waited;
    const bool opened = waited.Open(cluster->Url(), {1, 20}, "recording", kRecording, error);
    late.join();
    EXPECT_TRUE(opened) << error;
    EXPECT_TRUE(waited.Ping());
}

}  // namespace
}  // namespace ss::server
