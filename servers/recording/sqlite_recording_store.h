#pragma once
// Recordings in one SQLite file (WAL) in the server's data directory.
#include <memory>
#include <string>

#include "servers/common/sqlite_db.h"
#include "servers/recording/recording_store.h"

namespace ss::server {

class SqliteRecordingStore : public RecordingStore {
 public:
    static constexpr const char* kFileName = "recordings.sqlite3";

    // Opens or creates <dataDir>/recordings.sqlite3 with its schema; false with the reason.
    bool Open(const std::string& dataDir, std::string& error);
    // The same for a file named outright (--db sqlite:PATH).
    bool OpenFile(const std::string& path, std::string& error);

    bool Add(const Recording& recording, RecordingKind kind, std::string& error) override;
    bool Recent(RecordingKind kind, int limit, std::vector<Recording>& out, std::string& error) override;
    int Count(RecordingKind kind) override;
    bool Ping() override;
    int64_t Version(RecordingKind kind) override;
    std::unique_ptr<RequestLimiter> Limiter(const std::string& scope, double perMinute,
                                            double burst) override;

 private:
    SqliteDb db_;
    std::unique_ptr<SqliteStatement> insert_;  // prepared once, used under the database's lock
};

}  // namespace ss::server
