#include "servers/common/pg_transaction.h"

#include <chrono>
#include <random>
#include <thread>

namespace ss::server {

namespace {

// PostgreSQL's "try the transaction again": serialization_failure, deadlock_detected.
bool WorthRepeating(const std::string& sqlState) { return sqlState == "40001" || sqlState == "40P01"; }

// Repeats after a conflict wait a little, at random, so two writers do not collide again in step.
void Pause(int attempt) {
    thread_local std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> ms(1, 5 * attempt);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(random)));
}

}  // namespace

PgRunResult RunPgTransaction(PgPool& pool, const std::function<bool(PgConnection&)>& body, int attempts) {
    PgRunResult result;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        PgPool::Lease conn = pool.Acquire(&result.why);
        if (!conn) return result;
        if (!conn->Run("BEGIN").Ok()) {
            result.why = conn->LastError();
            if (!conn->Healthy()) continue;  // an idle connection the server dropped: try a fresh one
            return result;
        }
        if (!body(*conn)) {
            result.why = conn->LastError().empty() ? "rolled back" : conn->LastError();
            const std::string state = conn->LastSqlState();
            if (!conn->Healthy()) continue;  // the server rolled it back when the link went
            conn->Run("ROLLBACK");
            if (WorthRepeating(state)) {
                Pause(attempt);
                continue;
            }
            return result;
        }
        if (conn->TransactionFailed()) {
            // A statement failed and `body` carried on: COMMIT would quietly roll back.
            result.why =
                conn->LastError().empty() ? "a statement of the transaction failed" : conn->LastError();
            conn->Run("ROLLBACK");
            return result;
        }
        PgResult commit = conn->Run("COMMIT");
        if (commit.Ok()) {
            result.outcome = PgOutcome::Done;
            result.why.clear();
            return result;
        }
        result.why = conn->LastError();
        if (!conn->Healthy()) {
            result.outcome = PgOutcome::Unknown;
            return result;
        }
        // COMMIT itself refused (a deferred check, a serialization failure at commit time).
        if (WorthRepeating(conn->LastSqlState())) {
            Pause(attempt);
            continue;
        }
        return result;
    }
    return result;
}

PgRunResult RunPgRead(PgPool& pool, const std::function<bool(PgConnection&)>& body) {
    PgRunResult result;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        PgPool::Lease conn = pool.Acquire(&result.why);
        if (!conn) return result;
        if (body(*conn)) {
            result.outcome = PgOutcome::Done;
            result.why.clear();
            return result;
        }
        result.why = conn->LastError();
        if (conn->Healthy()) return result;
    }
    return result;
}

}  // namespace ss::server
