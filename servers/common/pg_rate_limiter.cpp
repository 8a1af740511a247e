/*
 * Decides each request with one upsert on the address's row, so the row lock in PostgreSQL orders
 * competing instances. Now and then a call first deletes the scope's refilled rows. The only state
 * shared between threads here is the time of the next sweep.
 */
#include "servers/common/pg_rate_limiter.h"

#include <cstdio>

#include "servers/common/pg_transaction.h"

namespace ss::server {

namespace {

// A database that has recorded a version does not run it again, so a table change needs a new
// entry at the end, not an edit. The upsert's ON CONFLICT relies on this primary key.
const PgMigration kMigrations[] = {
    {1,
     "CREATE TABLE somersault_rate ("
     " scope text NOT NULL,"
     " client text NOT NULL,"
     " tokens double precision NOT NULL,"
     " at timestamptz NOT NULL,"
     " granted boolean NOT NULL,"
     " PRIMARY KEY (scope, client))"},
};

// One statement, so two instances asking for the same address queue on its row: the refill
// since the last request, capped at the burst, and one token taken when there is one.
// $1 scope, $2 address, $3 burst, $4 tokens per second.
constexpr PgStatement kTake{
    "rate_take",
    "INSERT INTO somersault_rate AS r (scope, client, tokens, at, granted)"
    " VALUES ($1, $2, CASE WHEN $3::float8 >= 1 THEN $3::float8 - 1 ELSE $3::float8 END, now(), $3::float8 "
    ">= 1)"
    " ON CONFLICT (scope, client) DO UPDATE SET"
    "  tokens = least($3::float8, r.tokens + greatest(0, extract(epoch FROM now() - r.at)::float8) * "
    "$4::float8)"
    "   - CASE WHEN least($3::float8, r.tokens + greatest(0, extract(epoch FROM now() - r.at)::float8)"
    "     * $4::float8) >= 1 THEN 1 ELSE 0 END,"
    "  granted = least($3::float8, r.tokens + greatest(0, extract(epoch FROM now() - r.at)::float8)"
    "     * $4::float8) >= 1,"
    "  at = greatest(r.at, now())"
    " RETURNING granted"};

// A bucket that has refilled completely says nothing a fresh one would not.
constexpr PgStatement kSweep{
    "rate_sweep",
    "DELETE FROM somersault_rate WHERE scope = $1"
    " AND tokens + greatest(0, extract(epoch FROM now() - at)::float8) * $3::float8 >= $2::float8"};

constexpr int64_t kSweepEverySeconds = 60;

// Seventeen significant digits bring a double back exactly; std::to_string would turn 1/60 into
// 0.016667.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PgRateLimiter::PgRateLimiter(PgPool& pool, std::string scope, double perMinute, double burst)
    : pool_(pool), scope_(std::move(scope)), perSecond_(perMinute / 60.0), burst_(burst) {}

std::span<const PgMigration> PgRateLimiter::Migrations() { return kMigrations; }

// Granted stays true unless the database answers otherwise, which is how a failed query lets the
// request through.
bool PgRateLimiter::Allow(const std::string& address) {
    if (perSecond_ <= 0) return true;
    SweepNowAndThen();
    bool granted = true;
    RunPgRead(pool_, [&](PgConnection& c) {
        granted = true;
        // With burst 5 and 0.5 tokens per second, a row holding 0.2 tokens from 4 seconds ago
        // refills to 2.2, is granted and keeps 1.2.
        PgResult r = c.Exec(kTake, {scope_, address, Number(burst_), Number(perSecond_)});
        if (!r.Ok() || r.Rows() != 1) return false;
        granted = r.Text(0, 0) == "t";
        return true;
    });
    return granted;
}

void PgRateLimiter::SweepNowAndThen() {
    const int64_t now = SteadySeconds();
    int64_t due = nextSweep_.load();
    // Of several threads that find the sweep due, the exchange lets one through; the others go on
    // to their own request. The outcome is ignored, so a failed sweep waits for the next turn.
    if (now < due || !nextSweep_.compare_exchange_strong(due, now + kSweepEverySeconds)) return;
    RunPgRead(pool_, [&](PgConnection& c) {
        return c.Exec(kSweep, {scope_, Number(burst_), Number(perSecond_)}).Ok();
    });
}

}  // namespace ss::server
