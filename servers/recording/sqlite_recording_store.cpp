#include "servers/recording/sqlite_recording_store.h"

#include "servers/common/rate_limiter.h"

namespace ss::server {

namespace {
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS recordings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kind INTEGER NOT NULL,
    pos_rot TEXT NOT NULL,
    level TEXT NOT NULL,
    player_name TEXT NOT NULL,
    country TEXT NOT NULL,
    samples INTEGER NOT NULL,
    received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))
);
CREATE INDEX IF NOT EXISTS recordings_by_kind ON recordings (kind, id);
)";
}  // namespace

bool SqliteRecordingStore::Open(const std::string& dataDir, std::string& error) {
    return OpenFile(dataDir + "/" + kFileName, error);
}

bool SqliteRecordingStore::OpenFile(const std::string& path, std::string& error) {
    if (!db_.Open(path, error)) return false;
    auto lock = db_.Lock();
    if (!db_.Exec(kSchema, &error)) {
        error = "cannot create the recordings table: " + error;
        return false;
    }
    insert_ = std::make_unique<SqliteStatement>(
        db_.Prepare("INSERT INTO recordings (kind, pos_rot, level, player_name, country, samples) VALUES (?, "
                    "?, ?, ?, ?, ?)"));
    if (insert_->Valid()) return true;
    error = "cannot prepare the insert: " + db_.LastError();
    return false;
}

bool SqliteRecordingStore::Add(const Recording& r, RecordingKind kind, std::string& error) {
    auto lock = db_.Lock();
    SqliteStatement s = db_.Prepare(
        "INSERT INTO recordings (kind, pos_rot, level, player_name, country, samples) VALUES (?, ?, ?, ?, ?, "
        "?)");
    s.Bind(1, static_cast<int64_t>(kind))
        .Bind(2, r.posRot)
        .Bind(3, r.level)
        .Bind(4, r.playerName)
        .Bind(5, r.country)
        .Bind(6, static_cast<int64_t>(r.samples));
    const bool stored = s.Run();
    if (!stored) error = s.Error();
    s.Reset();  // lets go of the bound texts
    return stored;
}

bool SqliteRecordingStore::Recent(RecordingKind kind, int limit, std::vector<Recording>& out,
                                  std::string& error) {
    out.clear();
    auto lock = db_.Lock();
    SqliteStatement s = db_.Prepare(
        "SELECT pos_rot, level, player_name, country, samples FROM recordings WHERE kind = ? ORDER BY id "
        "DESC "
        "LIMIT ?");
    s.Bind(1, static_cast<int64_t>(kind)).Bind(2, static_cast<int64_t>(limit));
    while (s.Step())
        out.push_back(Recording{s.Text(0), s.Text(1), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))});
    if (!s.Failed()) return true;
    error = s.Error();
    return false;
}

int SqliteRecordingStore::Count(RecordingKind kind) {
    auto lock = db_.Lock();
    SqliteStatement s = db_.Prepare("SELECT COUNT(*) FROM recordings WHERE kind = ?");
    s.Bind(1, static_cast<int64_t>(kind));
    return s.Step() ? static_cast<int>(s.Int(0)) : -1;
}

bool SqliteRecordingStore::Ping() {
    auto lock = db_.Lock();
    return db_.IsOpen() && db_.Ping();
}

int64_t SqliteRecordingStore::Version(RecordingKind kind) {
    auto lock = db_.Lock();
    SqliteStatement s = db_.Prepare("SELECT coalesce(max(id), 0) FROM recordings WHERE kind = ?");
    s.Bind(1, static_cast<int64_t>(kind));
    return s.Step() ? s.Int(0) : -1;
}

// Counted in this process's memory: server processes sharing one file count apart.
std::unique_ptr<RequestLimiter> SqliteRecordingStore::Limiter(const std::string&, double perMinute,
                                                              double burst) {
    return std::make_unique<RateLimiter>(perMinute, burst);
}

}  // namespace ss::server
