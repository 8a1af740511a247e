#pragma once
// Requests per client address, counted in PostgreSQL so that every instance of a server draws on
// the same budget: a token bucket per (scope, address), `burst` requests at once, refilled at
// `perMinute`, on the database's clock. The same rule as the in-memory RateLimiter, which serves
// a single SQLite-backed instance.
//
// Contract:
// - perMinute <= 0 turns the limiter off.
// - When the database cannot be asked, the request is let through: the storage work behind it
//   then fails on its own, and a read must not be refused because the limiter is down.
// - Buckets that have filled up again are deleted now and then, so the table stays small.
// - Thread-safe (it works through the pool).
#include <atomic>
#include <chrono>
#include <span>
#include <string>

#include "servers/common/pg_migrations.h"
#include "servers/common/pg_pool.h"
#include "servers/common/request_limiter.h"

namespace ss::server {

class PgRateLimiter : public RequestLimiter {
 public:
    // `scope` keeps apart the limits of one database's different users ("recording.upload").
    PgRateLimiter(PgPool& pool, std::string scope, double perMinute, double burst);

    // Takes one token for the address; false when its bucket is empty.
    bool Allow(const std::string& address) override;

    // The table the limiter needs: apply under the component "rate_limits" at start.
    static std::span<const PgMigration> Migrations();

 private:
    void SweepNowAndThen();

    PgPool& pool_;
    const std::string scope_;
    const double perSecond_;
    const double burst_;
    std::atomic<int64_t> nextSweep_{0};  // steady-clock seconds
};

}  // namespace ss::server
