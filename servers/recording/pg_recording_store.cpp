/*
 * Keeps recordings as rows of one PostgreSQL table, told apart by a kind column. Open hands the
 * migrations to db_, whose pool the other calls then use, so it comes first. Add runs its insert
 * through RunPgTransaction, while the reads go through RunPgRead; in both, the lambda's result
 * says whether the statement succeeded. A failure reaches the caller as false with a reason, or as
 * -1 from the calls that return a number.
 */
#include "servers/recording/pg_recording_store.h"

#include "servers/common/pg_rate_limiter.h"
#include "servers/common/pg_transaction.h"

namespace ss::server {

namespace {

// Append only: a migration once released is never edited, the next change is the next number.
const PgMigration kMigrations[] = {
    {1,
     "CREATE TABLE recordings ("
     " id bigserial PRIMARY KEY,"
     " kind smallint NOT NULL,"
     " pos_rot text NOT NULL,"
     " level text NOT NULL,"
     " player_name text NOT NULL,"
     " country text NOT NULL,"
     " samples integer NOT NULL,"
     " received timestamptz NOT NULL DEFAULT now());"
     "CREATE INDEX recordings_by_kind ON recordings (kind, id)"},
};

// The parameters follow the order of the list in Add; id and received are left to the column
// defaults.
constexpr PgStatement kAdd{"recording_add",
                           "INSERT INTO recordings (kind, pos_rot, level, player_name, country, samples)"
                           " VALUES ($1, $2, $3, $4, $5, $6)"};
// Recent reads these columns by position, 0 to 4, so a change of order here must be made there
// too.
constexpr PgStatement kRecent{"recording_recent",
                              "SELECT pos_rot, level, player_name, country, samples FROM recordings"
                              " WHERE kind = $1 ORDER BY id DESC LIMIT $2"};
constexpr PgStatement kCount{"recording_count", "SELECT count(*) FROM recordings WHERE kind = $1"};
// With no rows of the kind max(id) is null and becomes 0, which keeps an empty table apart from
// the -1 of a failed read.
constexpr PgStatement kVersion{"recording_version",
                               "SELECT coalesce(max(id), 0) FROM recordings WHERE kind = $1"};

}  // namespace

bool PgRecordingStore::Open(const std::string& url, const PgDatabase::Settings& settings,
                            std::string& error) {
    return db_.Open(url, settings, "recording", kMigrations, error);
}

bool PgRecordingStore::Add(const Recording& r, RecordingKind kind, std::string& error) {
    PgRunResult result = RunPgTransaction(db_.Pool(), [&](PgConnection& c) {
        return c.Exec(kAdd, {static_cast<int>(kind), r.posRot, r.level, r.playerName, r.country, r.samples})
            .Ok();
    });
    if (result.Done()) return true;
    // Either outcome returns false; only the wording of the reason differs.
    error = result.outcome == PgOutcome::Unknown ? "the database went away while storing: " + result.why
                                                 : result.why;
    return false;
}

bool PgRecordingStore::Recent(RecordingKind kind, int limit, std::vector<Recording>& out,
                              std::string& error) {
    PgRunResult result = RunPgRead(db_.Pool(), [&](PgConnection& c) {
        // Cleared inside the lambda, so each run of it starts empty and a failed query leaves no
        // older rows behind.
        out.clear();
        PgResult rows = c.Exec(kRecent, {static_cast<int>(kind), limit});
        if (!rows.Ok()) return false;
        out.reserve(static_cast<size_t>(rows.Rows()));
        for (int i = 0; i < rows.Rows(); ++i)
            out.push_back(Recording{rows.Text(i, 0), rows.Text(i, 1), rows.Text(i, 2), rows.Text(i, 3),
                                    static_cast<int>(rows.Int(i, 4))});
        return true;
    });
    if (!result.Done()) error = result.why;
    return result.Done();
}

int PgRecordingStore::Count(RecordingKind kind) {
    int64_t n = -1;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        PgResult r = c.Exec(kCount, {static_cast<int>(kind)});
        if (r.Ok()) n = r.Int(0, 0);
        return r.Ok();
    });
    return static_cast<int>(n);
}

bool PgRecordingStore::Ping() { return db_.Ping(); }

int64_t PgRecordingStore::Version(RecordingKind kind) {
    // Stays -1 unless the query succeeds, and RecordingService::Results takes a negative version
    // as a store it cannot read. Ids are drawn at insert, not at commit: if 6 commits before 5,
    // the version is 6 both before and after 5 appears.
    int64_t v = -1;
    RunPgRead(db_.Pool(), [&](PgConnection& c) {
        PgResult r = c.Exec(kVersion, {static_cast<int>(kind)});
        if (r.Ok()) v = r.Int(0, 0);
        return r.Ok();
    });
    return v;
}

std::unique_ptr<RequestLimiter> PgRecordingStore::Limiter(const std::string& scope, double perMinute,
                                                          double burst) {
    return std::make_unique<PgRateLimiter>(db_.Pool(), scope, perMinute, burst);
}

}  // namespace ss::server
