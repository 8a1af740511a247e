#include "platform/prefs/pref_store.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <iterator>

#include "platform/log/log.h"

namespace ss {
namespace {

// Long enough to ride out another process's brief commit, short enough that a held lock costs
// at most a hitch before we give up on the file.
constexpr int kBusyTimeoutMs = 100;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT,"
    " PRIMARY KEY (key, kind)"
    ") WITHOUT ROWID";

struct Column {
    const char* name;
    const char* type;
    int pk;  // position in the primary key, 0 when not part of it
};
constexpr Column kColumns[] = {
    {"key", "TEXT", 1}, {"kind", "INTEGER", 2}, {"int_value", "INTEGER", 0}, {"text_value", "TEXT", 0}};

// Resets the statement and drops its bindings when a call is done, whichever way it leaves.
class StatementUse {
 public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

 private:
    sqlite3_stmt* s_;
};

void BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

// Runs a statement that yields at most one interesting text in its first row ("" when none).
bool QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(s);
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    out->clear();
    if (rc == SQLITE_ROW) *out = ColumnText(s, 0);
    sqlite3_finalize(s);
    return ok;
}

}  // namespace

PrefStore::PrefStore() { OpenInMemory(); }

PrefStore::~PrefStore() { Close(); }

bool PrefStore::Open(const std::string& path) {
    Close();
    path_ = path;
    std::string why;
    if (OpenFile(path, &why)) {
        persistent_ = true;
        return true;
    }
    std::replace(why.begin(), why.end(), '\n', ' ');  // the integrity report comes in lines
    Log::Warn("prefs: cannot use '", path, "' (", why,
              "); the file is left as it is and progress is kept in memory for this session");
    Close();
    OpenMemoryDb();
    return false;
}

void PrefStore::OpenInMemory() {
    Close();
    path_.clear();
    OpenMemoryDb();
}

bool PrefStore::OpenFile(const std::string& path, std::string* why) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return false;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        *why = "the file is read-only";
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The checks only read: the file must prove to be ours before anything is written to it.
    if (!CheckFile(why)) return false;

    std::string mode;
    if (!QueryText(db_, "PRAGMA journal_mode=WAL", &mode)) {
        *why = sqlite3_errmsg(db_);
        return false;
    }
    if (strcasecmp(mode.c_str(), "wal") != 0)
        Log::Warn("prefs: '", path, "' runs in journal mode '", mode, "' instead of WAL");
    if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db_);
        return false;
    }
    return CreateSchema(why) && PrepareStatements(why);
}

bool PrefStore::CheckFile(std::string* why) {
    // A file of garbage fails already here, with "file is not a database".
    std::string verdict;
    if (!QueryText(db_, "PRAGMA quick_check(1)", &verdict)) {
        *why = sqlite3_errmsg(db_);
        return false;
    }
    if (verdict != "ok") {
        *why = "integrity check failed: " + verdict;
        return false;
    }

    bool hasPrefs = false;
    bool hasOthers = false;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"
                           " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &s, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db_);
        return false;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (ColumnText(s, 0) == "prefs")
            hasPrefs = true;
        else
            hasOthers = true;
    }
    sqlite3_finalize(s);
    if (!hasPrefs) {
        // An empty file is a fresh install; anything else belongs to some other program.
        if (hasOthers) {
            *why = "it is a database of something else, with no prefs table";
            return false;
        }
        return true;
    }

    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &s, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db_);
        return false;
    }
    size_t n = 0;
    bool shapeOk = true;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (n >= std::size(kColumns)) {
            shapeOk = false;
            break;
        }
        const Column& c = kColumns[n++];
        if (ColumnText(s, 1) != c.name || strcasecmp(ColumnText(s, 2).c_str(), c.type) != 0 ||
            sqlite3_column_int(s, 5) != c.pk)
            shapeOk = false;
    }
    sqlite3_finalize(s);
    if (!shapeOk || n != std::size(kColumns)) {
        *why = "its prefs table has an unexpected shape";
        return false;
    }
    return true;
}

bool PrefStore::OpenMemoryDb() {
    persistent_ = false;
    std::string why;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        CreateSchema(&why) && PrepareStatements(&why))
        return true;
    // Only out of memory gets here; every call then quietly reads defaults.
    Log::Error("prefs: cannot even start an in-memory store (", db_ ? sqlite3_errmsg(db_) : "no memory", ")");
    Close();
    return false;
}

bool PrefStore::CreateSchema(std::string* why) {
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *why = sqlite3_errmsg(db_);
    return false;
}

bool PrefStore::PrepareStatements(std::string* why) {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } const statements[] = {
        {&getInt_, "SELECT int_value FROM prefs WHERE key = ?1 AND kind = 0"},
        {&getText_, "SELECT text_value FROM prefs WHERE key = ?1 AND kind = 1"},
        {&setInt_,
         "INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value) VALUES (?1, 0, ?2, NULL)"},
        {&setText_,
         "INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value) VALUES (?1, 1, NULL, ?2)"},
        {&all_, "SELECT key, kind, int_value, text_value FROM prefs ORDER BY key, kind"},
    };
    for (const auto& st : statements) {
        if (sqlite3_prepare_v3(db_, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr) != SQLITE_OK) {
            *why = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void PrefStore::Close() {
    for (sqlite3_stmt** s : {&getInt_, &getText_, &setInt_, &setText_, &all_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    persistent_ = false;
    readWarned_ = false;
}

int32_t PrefStore::GetInt(const std::string& key) const {
    if (!getInt_) return 0;
    StatementUse use(getInt_);
    BindKey(getInt_, key);
    int rc = sqlite3_step(getInt_);
    if (rc == SQLITE_ROW) return static_cast<int32_t>(sqlite3_column_int64(getInt_, 0));
    if (rc != SQLITE_DONE) WarnReadFailure();
    return 0;
}

std::string PrefStore::GetString(const std::string& key) const {
    if (!getText_) return {};
    StatementUse use(getText_);
    BindKey(getText_, key);
    int rc = sqlite3_step(getText_);
    if (rc == SQLITE_ROW) return ColumnText(getText_, 0);
    if (rc != SQLITE_DONE) WarnReadFailure();
    return {};
}

void PrefStore::SetInt(const std::string& key, int32_t value) {
    if (WriteInt(key, value) || !persistent_) return;
    FallBackToMemory("a write");
    WriteInt(key, value);
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    if (WriteText(key, value) || !persistent_) return;
    FallBackToMemory("a write");
    WriteText(key, value);
}

bool PrefStore::WriteInt(const std::string& key, int32_t value) {
    if (!setInt_) return false;
    StatementUse use(setInt_);
    BindKey(setInt_, key);
    sqlite3_bind_int(setInt_, 2, value);
    return sqlite3_step(setInt_) == SQLITE_DONE;
}

bool PrefStore::WriteText(const std::string& key, const std::string& value) {
    if (!setText_) return false;
    StatementUse use(setText_);
    BindKey(setText_, key);
    sqlite3_bind_text(setText_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    return sqlite3_step(setText_) == SQLITE_DONE;
}

std::vector<PrefStore::Entry> PrefStore::All() const {
    std::vector<Entry> out;
    if (!all_) return out;
    StatementUse use(all_);
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        Entry e;
        e.key = ColumnText(all_, 0);
        e.kind = sqlite3_column_int(all_, 1) == 0 ? Kind::Int : Kind::Text;
        if (e.kind == Kind::Int)
            e.intValue = static_cast<int32_t>(sqlite3_column_int64(all_, 2));
        else
            e.text = ColumnText(all_, 3);
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) WarnReadFailure();
    return out;
}

void PrefStore::FallBackToMemory(const char* during) {
    Log::Warn("prefs: ", during, " to '", path_, "' failed (", sqlite3_errmsg(db_),
              "); progress is kept in memory for the rest of this session");
    std::vector<Entry> carried = All();
    std::string path = path_;
    Close();
    if (!OpenMemoryDb()) return;
    path_ = path;
    for (const Entry& e : carried) {
        if (e.kind == Kind::Int)
            WriteInt(e.key, e.intValue);
        else
            WriteText(e.key, e.text);
    }
}

void PrefStore::WarnReadFailure() const {
    // Once per store: a failing file would otherwise flood the log every frame.
    if (readWarned_) return;
    readWarned_ = true;
    Log::Warn("prefs: reading '", path_.empty() ? ":memory:" : path_, "' failed (", sqlite3_errmsg(db_),
              "); missing values read as 0 or \"\"");
}

}  // namespace ss
