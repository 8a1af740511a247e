/*
 * Picks the recording store that the server options ask for, PostgreSQL or an SQLite file, and
 * hands it back already open.
 */
#include "servers/recording/open_recording_store.h"

#include "servers/common/db_target.h"
#include "servers/recording/pg_recording_store.h"
#include "servers/recording/sqlite_recording_store.h"

namespace ss::server {

std::unique_ptr<RecordingStore> OpenRecordingStore(const ServerOptions& options, std::string& error) {
    // The SQLite file name is passed along for a target built from the data directory. A null
    // result means no usable store, and a store that fails to open is destroyed on return.
    std::optional<DbTarget> target =
        ChooseDbTarget(options.db, options.dataDir, SqliteRecordingStore::kFileName, &error);
    if (!target) return nullptr;
    if (target->kind == DbTarget::Kind::Postgres) {
        auto pg = std::make_unique<PgRecordingStore>();
        if (!pg->Open(target->location, PgDatabase::Settings::From(options), error)) return nullptr;
        return pg;
    }
    auto sqlite = std::make_unique<SqliteRecordingStore>();
    if (!sqlite->OpenFile(target->location, error)) return nullptr;
    return sqlite;
}

}  // namespace ss::server
