// Writes in one transaction on a real PostgreSQL: what is stored, what is repeated after a
// conflict or a broken link, and what is never repeated.
#include "servers/common/pg_transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/pg_cluster.h"

namespace ss::server {
namespace {

using namespace std::chrono_literals;

constexpr PgStatement kInsert{"test_insert", "INSERT INTO t (n) VALUES ($1)"};
constexpr PgStatement kBadInsert{"test_bad_insert", "INSERT INTO t (n) VALUES ('not a number')"};
constexpr PgStatement kReadCounter{"test_read_counter", "SELECT n FROM counter"};
constexpr PgStatement kSetCounter{"test_set_counter", "UPDATE counter SET n = $1"};
constexpr PgStatement kTerminate{"test_terminate", "SELECT pg_terminate_backend($1)"};

class PgTransaction : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(db_.Ok()) << db_.Error();
        PgConnection setup(db_.Url());
        std::string why;
        ASSERT_TRUE(setup.Connect(&why)) << why;
        ASSERT_TRUE(setup
                        .Run("CREATE TABLE t (n int NOT NULL);"
                             "CREATE TABLE counter (n int NOT NULL); INSERT INTO counter VALUES (0)")
                        .Ok())
            << setup.LastError();
    }
    int64_t Count(const char* sql) {
        PgConnection conn(db_.Url());
        std::string why;
        EXPECT_TRUE(conn.Connect(&why)) << why;
        return conn.Run(sql).Int(0, 0);
    }
    // Ends the server process behind `pid`, as a database restart or a network cut would.
    void Terminate(int pid) {
        PgConnection admin(db_.Url());
        std::string why;
        ASSERT_TRUE(admin.Connect(&why)) << why;
        ASSERT_TRUE(admin.Exec(kTerminate, {pid}).Ok()) << admin.LastError();
        // Termination is a signal: wait until the process is gone.
        for (int i = 0; i < 200; ++i) {
            PgResult r =
                admin.Run("SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid));
            if (r.Int(0, 0) == 0) return;
            std::this_thread::sleep_for(5ms);
        }
        FAIL() << "backend " << pid << " did not go";
    }

    test::PgTestDatabase db_;
};

TEST_F(PgTransaction, StoresAllOrNothing) {
    PgPool pool(db_.Url(), 2);
    struct Case {
        const char* what;
        std::function<bool(PgConnection&)> body;
        PgOutcome outcome;
        int64_t rowsAfter;
    };
    const Case cases[] = {
        {"commit", [](PgConnection& c) { return c.Exec(kInsert, {1}).Ok() && c.Exec(kInsert, {2}).Ok(); },
         PgOutcome::Done, 2},
        {"body says no",
         [](PgConnection& c) {
             c.Exec(kInsert, {3});
             return false;
         },
         PgOutcome::NotStored, 2},
        {"second statement fails",
         [](PgConnection& c) { return c.Exec(kInsert, {4}).Ok() && c.Exec(kBadInsert).Ok(); },
         PgOutcome::NotStored, 2},
        {"failure ignored by the body",
         [](PgConnection& c) {
             c.Exec(kInsert, {5});
             c.Exec(kBadInsert);
             return true;
         },
         PgOutcome::NotStored, 2},
    };
    for (const Case& c : cases) {
        PgRunResult r = RunPgTransaction(pool, c.body);
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.why;
        EXPECT_EQ(Count("SELECT count(*) FROM t"), c.rowsAfter) << c.what;
        if (c.outcome != PgOutcome::Done) {
            EXPECT_FALSE(r.why.empty()) << c.what;
        }
    }
}

TEST_F(PgTransaction, RepeatsAfterASerializationFailure) {
    PgPool pool(db_.Url(), 2);
    int runs = 0;
    PgRunResult r = RunPgTransaction(pool, [&](PgConnection& c) {
        ++runs;
        if (!c.Run("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE").Ok()) return false;
        PgResult read = c.Exec(kReadCounter);
        if (!read.Ok()) return false;
        if (runs == 1) {
            // Another writer gets in between our read and our write.
            PgConnection other(db_.Url());
            std::string why;
            if (!other.Connect(&why) || !other.Exec(kSetCounter, {100}).Ok()) return false;
        }
        return c.Exec(kSetCounter, {read.Int(0, 0) + 1}).Ok();
    });
    EXPECT_TRUE(r.Done()) << r.why;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Count("SELECT n FROM counter"), 101);  // built on the other writer's value, not lost
}

TEST_F(PgTransaction, StartsOverOnAFreshConnectionWhenTheLinkBreaksBeforeCommit) {
    PgPool pool(db_.Url(), 1);
    int runs = 0;
    PgRunResult r = RunPgTransaction(pool, [&](PgConnection& c) {
        ++runs;
        if (!c.Exec(kInsert, {runs}).Ok()) return false;
        if (runs == 1) Terminate(c.BackendPid());
        return c.Exec(kInsert, {runs * 10}).Ok();
    });
    EXPECT_TRUE(r.Done()) << r.why;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Count("SELECT count(*) FROM t"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM t WHERE n IN (2, 20)"), 2);
}

TEST_F(PgTransaction, ALinkLostAtCommitIsUnknownAndNotRepeated) {
    PgPool pool(db_.Url(), 1);
    int runs = 0;
    PgRunResult r = RunPgTransaction(pool, [&](PgConnection& c) {
        ++runs;
        if (!c.Exec(kInsert, {1}).Ok()) return false;
        Terminate(c.BackendPid());
        return true;
    });
    EXPECT_EQ(r.outcome, PgOutcome::Unknown) << r.why;
    EXPECT_EQ(runs, 1);
    // The pool is sound again for the next request.
    EXPECT_TRUE(RunPgTransaction(pool, [](PgConnection& c) { return c.Exec(kInsert, {2}).Ok(); }).Done());
    EXPECT_EQ(Count("SELECT count(*) FROM t"), 1);
}

TEST_F(PgTransaction, AReadIsAskedAgainAfterTheLinkBroke) {
    PgPool pool(db_.Url(), 1);
    int pid = 0;
    {
        std::string why;
        PgPool::Lease conn = pool.Acquire(&why);
        ASSERT_TRUE(conn) << why;
        pid = conn->BackendPid();
    }
    Terminate(pid);  // the idle pooled connection dies unnoticed
    int64_t n = -1;
    PgRunResult r = RunPgRead(pool, [&](PgConnection& c) {
        PgResult read = c.Exec(kReadCounter);
        n = read.Int(0, 0);
        return read.Ok();
    });
    EXPECT_TRUE(r.Done()) << r.why;
    EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace ss::server
