#pragma once
// Recordings in PostgreSQL, for several server instances on one database: the schema brought up
// to date at open (numbered migrations, refused when newer than this build), a pool of
// connections with statements prepared once on each, every upload its own transaction.
#include <string>

#include "servers/common/pg_database.h"
#include "servers/recording/recording_store.h"

namespace ss::server {

class PgRecordingStore : public RecordingStore {
 public:
    // Connects (waiting for a database that is still coming up) and migrates; false with the
    // reason.
    bool Open(const std::string& url, const PgDatabase::Settings& settings, std::string& error);

    bool Add(const Recording& recording, RecordingKind kind, std::string& error) override;
    bool Recent(RecordingKind kind, int limit, std::vector<Recording>& out, std::string& error) override;
    int Count(RecordingKind kind) override;
    bool Ping() override;
    int64_t Version(RecordingKind kind) override;
    std::unique_ptr<RequestLimiter> Limiter(const std::string& scope, double perMinute,
                                            double burst) override;

    PgDatabase& Database() { return db_; }

 private:
    PgDatabase db_;
};

}  // namespace ss::server
