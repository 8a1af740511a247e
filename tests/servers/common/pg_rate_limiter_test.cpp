// Rate limits kept in PostgreSQL: one budget per address for every instance of a server.
#include "servers/common/pg_rate_limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/pg_cluster.h"

namespace ss::server {
namespace {

class PgRateLimits : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(db_.Ok()) << db_.Error();
        std::string why;
        ASSERT_TRUE(admin_.Connect(&why)) << why;
        PgSchemaResult r = ApplyPgMigrations(admin_, "rate_limits", PgRateLimiter::Migrations());
        ASSERT_TRUE(r.ok) << r.error;
    }
    // As if `seconds` had passed for every bucket.
    void Age(double seconds) {
        ASSERT_TRUE(admin_
                        .Run("UPDATE somersault_rate SET at = at - interval '" + std::to_string(seconds) +
                             " seconds'")
                        .Ok())
            << admin_.LastError();
    }

    test::PgTestDatabase db_;
    PgConnection admin_{db_.Url()};
};

TEST_F(PgRateLimits, ABurstThenOneMoreForEachRefill) {
    PgPool pool(db_.Url(), 2);
    PgRateLimiter limiter(pool, "recording.upload", 6, 3);  // one token every 10 s
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1")) << i;
    EXPECT_FALSE(limiter.Allow("10.0.0.1"));
    EXPECT_TRUE(limiter.Allow("10.0.0.2")) << "every address has its own bucket";

    Age(10.5);
    EXPECT_TRUE(limiter.Allow("10.0.0.1"));
    EXPECT_FALSE(limiter.Allow("10.0.0.1")) << "a refused request does not take the next token early";
    Age(3600);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limiter.Allow("10.0.0.1")) << "refill is capped at the burst: " << i;
    EXPECT_FALSE(limiter.Allow("10.0.0.1"));
}

TEST_F(PgRateLimits, TwoInstancesShareOneBudget) {
    // Two servers, each with its own pool and limiter, hammered at once from one address.
    PgPool poolA(db_.Url(), 3), poolB(db_.Url(), 3);
    PgRateLimiter a(poolA, "community.write", 1e-6, 10), b(poolB, "community.write", 1e-6, 10);
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            PgRateLimiter& mine = t % 2 ? a : b;
            for (int i = 0; i < 8; ++i)
                if (mine.Allow("203.0.113.9")) ++granted;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(granted.load(), 10);
}

TEST_F(PgRateLimits, ScopesAreSeparateAndOffMeansOff) {
    PgPool pool(db_.Url(), 1);
    PgRateLimiter uploads(pool, "recording.upload", 1e-6, 1), reads(pool, "recording.read", 1e-6, 1),
        off(pool, "recording.other", 0, 0);
    EXPECT_TRUE(uploads.Allow("::1"));
    EXPECT_FALSE(uploads.Allow("::1"));
    EXPECT_TRUE(reads.Allow("::1"));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(off.Allow("::1"));
}

TEST_F(PgRateLimits, LetsRequestsThroughWhenTheDatabaseCannotBeAsked) {
    PgPool pool(db_.Url(), 1);
    PgRateLimiter limiter(pool, "recording.upload", 1e-6, 1);
    EXPECT_TRUE(limiter.Allow("10.0.0.1"));
    EXPECT_FALSE(limiter.Allow("10.0.0.1"));
    ASSERT_TRUE(admin_.Run("DROP TABLE somersault_rate").Ok());
    EXPECT_TRUE(limiter.Allow("10.0.0.1"));
}

TEST_F(PgRateLimits, FullBucketsAreSweptAway) {
    PgPool pool(db_.Url(), 1);
    {
        PgRateLimiter limiter(pool, "recording.upload", 60, 2);
        for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) limiter.Allow(address);
    }
    ASSERT_EQ(admin_.Run("SELECT count(*) FROM somersault_rate").Int(0, 0), 3);
    Age(0.5);                                              // half a token back: not yet full
    PgRateLimiter later(pool, "recording.upload", 60, 2);  // sweeps on its first request
    later.Allow("10.0.0.9");
    EXPECT_EQ(admin_.Run("SELECT count(*) FROM somersault_rate").Int(0, 0), 4);
    Age(5);
    PgRateLimiter muchLater(pool, "recording.upload", 60, 2);
    muchLater.Allow("10.0.0.9");
    EXPECT_EQ(admin_.Run("SELECT client FROM somersault_rate").Text(0, 0), "10.0.0.9");
    EXPECT_EQ(admin_.Run("SELECT count(*) FROM somersault_rate").Int(0, 0), 1);
}

}  // namespace
}  // namespace ss::server
