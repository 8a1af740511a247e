#pragma once
// Numbered schema changes, brought up to date when a server starts.
//
// Contract:
// - Each server (a "component": "recording", "community") lists its migrations numbered 1, 2, 3 ...
//   in order. The versions a database has are kept in the table somersault_schema, per component,
//   so both servers may share one database.
// - All missing migrations are applied in one transaction: either the database ends at the last
//   version, or nothing of this start changed it.
// - Two instances starting at once take turns on one advisory lock: the second finds the work
//   done and changes nothing.
// - A database whose schema is newer than the server knows is refused, untouched: an older
//   build must not write into tables it does not understand.
#include <span>
#include <string>

#include "servers/common/pg_connection.h"

namespace ss::server {

struct PgMigration {
    int version;      // 1, 2, 3 ... with no gaps
    const char* sql;  // one or more statements of ours
};

struct PgSchemaResult {
    bool ok = false;
    int before = 0;     // the version found
    int after = 0;      // the version left (== before when nothing was missing or it failed)
    std::string error;  // why it failed or refused
};

PgSchemaResult ApplyPgMigrations(PgConnection& conn, const std::string& component,
                                 std::span<const PgMigration> migrations);

}  // namespace ss::server
