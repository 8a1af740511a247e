#pragma once
// Running work on a pooled connection: writes inside one transaction, reads on their own, both
// started over when the database says "try again" or the link broke before anything could have
// been stored.
#include <functional>
#include <string>

#include "servers/common/pg_pool.h"

namespace ss::server {

enum class PgOutcome {
    Done,       // committed (or, for a read, answered)
    NotStored,  // nothing of it is in the database: failed, refused, rolled back or unreachable
    Unknown,    // the link broke while COMMIT was on its way: it may or may not be stored
};

struct PgRunResult {
    PgOutcome outcome = PgOutcome::NotStored;
    std::string why;  // what went wrong, for the log
    bool Done() const { return outcome == PgOutcome::Done; }
};

// Runs `body` between BEGIN and COMMIT on a connection from `pool`. `body` returns false to roll
// back (a statement failed, or it decided against the write). The whole of it runs again, at most
// `attempts` times in all, after a serialization failure or a deadlock, and after a link that
// broke before COMMIT was sent, on a fresh connection. So `body` must start from nothing each
// time (clear what it collects). A link lost during COMMIT is Unknown and is never repeated:
// repeating could store the write twice.
PgRunResult RunPgTransaction(PgPool& pool, const std::function<bool(PgConnection&)>& body, int attempts = 3);

// Runs `body` (reads, or one statement that is safe to repeat) outside a transaction, once more
// on a fresh connection when the link broke under it.
PgRunResult RunPgRead(PgPool& pool, const std::function<bool(PgConnection&)>& body);

}  // namespace ss::server
