// The connection pool on a real PostgreSQL: its size bound, prepared statements, and what a
// connection carries over from one holder to the next.
#include "servers/common/pg_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/pg_cluster.h"

namespace ss::server {
namespace {

using namespace std::chrono_literals;

constexpr PgStatement kPid{"test_pid", "SELECT pg_backend_pid()"};
constexpr PgStatement kCountPrepared{"test_count_prepared",
                                     "SELECT count(*) FROM pg_prepared_statements WHERE name = $1"};
constexpr PgStatement kEcho{"test_echo", "SELECT $1::text, $2::bigint, $3::text IS NULL"};

TEST(PgPool, HandsOutAtMostItsSizeAndWaitsForAFreeConnection) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    PgPool pool(db.Url(), 2, 200ms);
    std::string why;
    PgPool::Lease a = pool.Acquire(&why);
    ASSERT_TRUE(a) << why;
    PgPool::Lease b = pool.Acquire(&why);
    ASSERT_TRUE(b) << why;
    EXPECT_NE(a->BackendPid(), b->BackendPid());

    PgPool::Lease refused = pool.Acquire(&why);
    EXPECT_FALSE(refused);
    EXPECT_NE(why.find("busy"), std::string::npos) << why;

    // A request waiting for a connection gets the one handed back, not a third.
    const int pidOfA = a->BackendPid();
    std::thread giveBack([&] {
        std::this_thread::sleep_for(50ms);
        a.Release();
    });
    PgPool::Lease c = pool.Acquire(&why);
    giveBack.join();
    ASSERT_TRUE(c) << why;
    EXPECT_EQ(c->BackendPid(), pidOfA);
    EXPECT_EQ(pool.Created(), 2);
}

TEST(PgPool, PreparesEachStatementOncePerConnection) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    PgPool pool(db.Url(), 1);
    std::string why;
    for (int i = 0; i < 3; ++i) {
        PgPool::Lease conn = pool.Acquire(&why);
        ASSERT_TRUE(conn) << why;
        PgResult r = conn->Exec(kEcho, {"it's; DROP TABLE x --", int64_t{-42}, nullptr});
        ASSERT_TRUE(r.Ok()) << r.Error();
        EXPECT_EQ(r.Text(0, 0), "it's; DROP TABLE x --");  // a parameter is data, never SQL
        EXPECT_EQ(r.Int(0, 1), -42);
        EXPECT_EQ(r.Text(0, 2), "t");
        PgResult count = conn->Exec(kCountPrepared, {kEcho.name});
        ASSERT_TRUE(count.Ok()) << count.Error();
        EXPECT_EQ(count.Int(0, 0), 1);
    }
    // A reconnected connection prepares afresh.
    PgPool::Lease conn = pool.Acquire(&why);
    ASSERT_TRUE(conn->Connect(&why)) << why;
    EXPECT_EQ(conn->Exec(kCountPrepared, {kEcho.name}).Int(0, 0), 0);
    EXPECT_TRUE(conn->Exec(kEcho, {"a", 1, "b"}).Ok());
    EXPECT_EQ(conn->Exec(kCountPrepared, {kEcho.name}).Int(0, 0), 1);
}

TEST(PgPool, AConnectionLeftInsideATransactionIsNotHandedOn) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    PgPool pool(db.Url(), 1);
    std::string why;
    int firstPid = 0;
    {
        PgPool::Lease conn = pool.Acquire(&why);
        ASSERT_TRUE(conn) << why;
        ASSERT_TRUE(conn->Run("CREATE TABLE t (n int)").Ok());
        ASSERT_TRUE(conn->Run("BEGIN; INSERT INTO t VALUES (1)").Ok());
        firstPid = conn->BackendPid();
    }  // given back half-way
    PgPool::Lease next = pool.Acquire(&why);
    ASSERT_TRUE(next) << why;
    EXPECT_FALSE(next->InTransaction());
    EXPECT_NE(next->BackendPid(), firstPid);
    EXPECT_EQ(next->Run("SELECT count(*) FROM t").Int(0, 0), 0);
}

TEST(PgPool, AWrongPasswordIsReportedNotRetriedForever) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    std::string url = db.Url();
    const size_t colon = url.find(':', url.find("://") + 3);
    const size_t at = url.find('@');
    ASSERT_NE(at, std::string::npos);
    url.replace(colon + 1, at - colon - 1, "wrong");
    PgPool pool(url, 1);
    std::string why;
    EXPECT_FALSE(pool.Acquire(&why));
    EXPECT_NE(why.find("password authentication failed"), std::string::npos) << why;
    EXPECT_EQ(why.find("wrong"), std::string::npos) << "the password must not reach the log: " << why;
    // The failed slot is free again for the next try.
    EXPECT_FALSE(pool.Acquire(&why));
    EXPECT_EQ(pool.Created(), 1);
}

TEST(PgPool, AFailedStatementLeavesTheConnectionUsable) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    PgConnection conn(db.Url());
    std::string why;
    ASSERT_TRUE(conn.Connect(&why)) << why;
    PgResult bad = conn.Exec(PgStatement{"test_bad", "SELECT * FROM no_such_table"});
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(conn.LastSqlState(), "42P01");
    EXPECT_TRUE(conn.Healthy());
    EXPECT_EQ(conn.Exec(kPid).Int(0, 0), conn.BackendPid());
    EXPECT_TRUE(conn.LastSqlState().empty());
}

TEST(PgPool, SessionSettingsHoldOnEveryConnectionItOpens) {
    test::PgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    PgPool counting(db.Url(), 1, std::chrono::milliseconds(5000), "SET synchronous_commit = off");
    std::string why;
    for (int round = 0; round < 2; ++round) {
        PgPool::Lease conn = counting.Acquire(&why);
        ASSERT_TRUE(conn) << why;
        EXPECT_EQ(conn->Run("SHOW synchronous_commit").Text(0, 0), "off") << "round " << round;
        conn->Disconnect();  // the next round opens it afresh
    }
    PgPool broken(db.Url(), 1, std::chrono::milliseconds(5000), "SET no_such_setting = 1");
    EXPECT_FALSE(broken.Acquire(&why));
    EXPECT_NE(why.find("no_such_setting"), std::string::npos) << why;
}

}  // namespace
}  // namespace ss::server
