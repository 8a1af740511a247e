// Schema migrations on a real PostgreSQL: applied once, in one transaction, one instance at a
// time, and never onto a schema newer than the server knows.
#include "servers/common/pg_migrations.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/pg_cluster.h"

namespace ss::server {
namespace {

const PgMigration kThree[] = {
    {1, "CREATE TABLE uploads (id bigserial PRIMARY KEY, body text NOT NULL)"},
    {2, "CREATE TABLE notes (n int); INSERT INTO notes VALUES (2)"},
    {3, "ALTER TABLE uploads ADD COLUMN name text NOT NULL DEFAULT ''"},
};

class PgMigrations : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(db_.Ok()) << db_.Error();
        std::string why;
        ASSERT_TRUE(conn_.Connect(&why)) << why;
    }
    int64_t Scalar(const char* sql) { return conn_.Run(sql).Int(0, 0); }
    bool TableExists(const char* name) {
        return !conn_.Run(std::string("SELECT to_regclass('") + name + "')").IsNull(0, 0);
    }

    test::PgTestDatabase db_;
    PgConnection conn_{db_.Url()};
};

TEST_F(PgMigrations, BringsAFreshDatabaseUpAndLaterOnlyAddsWhatIsNew) {
    PgSchemaResult first = ApplyPgMigrations(conn_, "recording", std::span(kThree).first(2));
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.before, 0);
    EXPECT_EQ(first.after, 2);

    PgSchemaResult again = ApplyPgMigrations(conn_, "recording", std::span(kThree).first(2));
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.before, 2);
    EXPECT_EQ(again.after, 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM notes"), 1);

    PgSchemaResult newer = ApplyPgMigrations(conn_, "recording", kThree);
    ASSERT_TRUE(newer.ok) << newer.error;
    EXPECT_EQ(newer.before, 2);
    EXPECT_EQ(newer.after, 3);
    EXPECT_EQ(Scalar("SELECT count(*) FROM notes"), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'uploads'"), 3);
    EXPECT_FALSE(conn_.InTransaction());
}

TEST_F(PgMigrations, RefusesASchemaNewerThanItKnows) {
    ASSERT_TRUE(ApplyPgMigrations(conn_, "recording", kThree).ok);
    PgSchemaResult old = ApplyPgMigrations(conn_, "recording", std::span(kThree).first(2));
    EXPECT_FALSE(old.ok);
    EXPECT_EQ(old.before, 3);
    EXPECT_EQ(old.after, 3);
    EXPECT_NE(old.error.find("newer"), std::string::npos) << old.error;
    EXPECT_EQ(Scalar("SELECT max(version) FROM somersault_schema"), 3);
    EXPECT_FALSE(conn_.InTransaction());
}

TEST_F(PgMigrations, AFailedMigrationLeavesNothingBehind) {
    const PgMigration broken[] = {
        {1, "CREATE TABLE uploads (id bigserial PRIMARY KEY)"},
        {2, "ALTER TABLE no_such_table ADD COLUMN x int"},
    };
    PgSchemaResult r = ApplyPgMigrations(conn_, "recording", broken);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.after, 0);
    EXPECT_NE(r.error.find("migration 2"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("no_such_table"), std::string::npos) << r.error;
    EXPECT_FALSE(TableExists("uploads"));
    EXPECT_EQ(Scalar("SELECT count(*) FROM somersault_schema"), 0);
    // Fixed, it goes through on the same connection.
    EXPECT_TRUE(ApplyPgMigrations(conn_, "recording", std::span(kThree).first(1)).ok);
    EXPECT_TRUE(TableExists("uploads"));
}

TEST_F(PgMigrations, TwoInstancesStartingAtOnceApplyItOnce) {
    // The first migration is slow, so the second instance arrives while the first is at work.
    const PgMigration slow[] = {
        {1, "SELECT pg_sleep(0.3); CREATE TABLE uploads (id bigserial PRIMARY KEY)"},
        {2, "CREATE TABLE notes (n int); INSERT INTO notes VALUES (2)"},
    };
    PgSchemaResult results[2];
    std::thread instances[2];
    for (int i = 0; i < 2; ++i) {
        instances[i] = std::thread([&, i] {
            PgConnection conn(db_.Url());
            std::string why;
            if (!conn.Connect(&why)) {
                results[i].error = why;
                return;
            }
            results[i] = ApplyPgMigrations(conn, "recording", slow);
        });
    }
    for (std::thread& t : instances) t.join();
    ASSERT_TRUE(results[0].ok) << results[0].error;
    ASSERT_TRUE(results[1].ok) << results[1].error;
    EXPECT_EQ(results[0].before + results[1].before, 2) << "one applied, the other found it done";
    EXPECT_EQ(Scalar("SELECT count(*) FROM notes"), 1);
}

TEST_F(PgMigrations, EachServerKeepsItsOwnVersionInOneDatabase) {
    const PgMigration community[] = {{1, "CREATE TABLE friends (a text, b text)"}};
    ASSERT_TRUE(ApplyPgMigrations(conn_, "recording", kThree).ok);
    PgSchemaResult c = ApplyPgMigrations(conn_, "community", community);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.before, 0);
    EXPECT_EQ(c.after, 1);
    EXPECT_TRUE(ApplyPgMigrations(conn_, "recording", kThree).ok);
}

}  // namespace
}  // namespace ss::server
