/*
 * Turns the server options into one opened store: ChooseDbTarget picks the kind and location, the
 * matching class is built and opened, and a failing step returns null, so the caller gets either a
 * store whose open call succeeded or none.
 */
#include "servers/community/open_community_store.h"

#include "servers/common/db_target.h"
#include "servers/community/pg_community_store.h"
#include "servers/community/sqlite_community_store.h"

namespace ss::server {

std::unique_ptr<CommunityStore> OpenCommunityStore(const ServerOptions& options, std::string& error) {
    std::optional<DbTarget> target =
        ChooseDbTarget(options.db, options.dataDir, SqliteCommunityStore::kFileName, &error);
    if (!target) return nullptr;
    if (target->kind == DbTarget::Kind::Postgres) {
        auto pg = std::make_unique<PgCommunityStore>();
        if (!pg->Open(target->location, PgDatabase::Settings::From(options), error)) return nullptr;
        return pg;
    }
    auto sqlite = std::make_unique<SqliteCommunityStore>();
    if (!sqlite->OpenFile(target->location, error)) return nullptr;
    return sqlite;
}

}  // namespace ss::server
