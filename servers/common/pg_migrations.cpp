/*
 * Brings one component's tables up to date inside a single transaction: take the advisory lock,
 * read the highest recorded version, run the missing scripts in order, record each one, commit.
 * The steps share one connection and one result, and errors leave through a common exit that rolls
 * back.
 */
#include "servers/common/pg_migrations.h"

#include <cassert>

namespace ss::server {

namespace {

// One key for every component: migrations are rare and short, so one queue is plenty.
constexpr const char* kLockAndTable =
    "SELECT pg_advisory_xact_lock(hashtext('somersault_schema'));"
    "CREATE TABLE IF NOT EXISTS somersault_schema ("
    " component text NOT NULL,"
    " version integer NOT NULL,"
    " applied_at timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (component, version))";

// max over no rows is NULL, so a component new to this database reads as version 0 and starts at
// migration 1.
constexpr PgStatement kCurrent{
    "somersault_schema_current",
    "SELECT coalesce(max(version), 0) FROM somersault_schema WHERE component = $1"};
constexpr PgStatement kRecord{"somersault_schema_record",
                              "INSERT INTO somersault_schema (component, version) VALUES ($1, $2)"};

}  // namespace

PgSchemaResult ApplyPgMigrations(PgConnection& conn, const std::string& component,
                                 std::span<const PgMigration> migrations) {
    // The loop below finds version v at index v - 1, which holds only with this numbering.
    for (size_t i = 0; i < migrations.size(); ++i)
        assert(migrations[i].version == static_cast<int>(i) + 1 &&
               "migrations are numbered 1, 2, 3 ... in order");
    const int known = static_cast<int>(migrations.size());

    PgSchemaResult result;
    // The message is put together before ROLLBACK, which is itself another command on the
    // connection.
    auto fail = [&](const std::string& what) {
        result.error = what + (conn.LastError().empty() ? "" : ": " + conn.LastError());
        if (conn.InTransaction()) conn.Run("ROLLBACK");
        result.after = result.before;
        return result;
    };

    if (!conn.Run("BEGIN").Ok()) return fail("cannot begin the schema update");
    // Must follow BEGIN: the lock lasts until the transaction ends. The version is read only after
    // it is held.
    if (!conn.Run(kLockAndTable).Ok()) return fail("cannot lock the schema table");
    PgResult current = conn.Exec(kCurrent, {component});
    if (!current.Ok()) return fail("cannot read the schema version");
    result.before = static_cast<int>(current.Int(0, 0));
    if (result.before > known) {
        conn.Run("ROLLBACK");
        result.after = result.before;
        result.error = "the database holds " + component + " schema version " +
                       std::to_string(result.before) + ", newer than this server knows (" +
                       std::to_string(known) + ")";
        return result;
    }
    // With before = 2 and known = 4, this runs and records versions 3 and 4; with before = 4,
    // nothing.
    for (int v = result.before + 1; v <= known; ++v) {
        if (!conn.Run(migrations[static_cast<size_t>(v - 1)].sql).Ok())
            return fail(component + " schema migration " + std::to_string(v) + " failed");
        if (!conn.Exec(kRecord, {component, v}).Ok())
            return fail("cannot record schema version " + std::to_string(v));
    }
    if (!conn.Run("COMMIT").Ok()) return fail("cannot commit the schema update");
    result.ok = true;
    result.after = known;
    return result;
}

}  // namespace ss::server
