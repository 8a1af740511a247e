#include "platform/prefs/pref_store.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace ss {
namespace {

// Long enough to ride out another process's brief commit, short enough that a held lock costs
// at most a hitch before we give up on the write. Once saving has failed, retries do not wait.
constexpr int kBusyTimeoutMs = 100;
// Names tried for a damaged file: prefs.sqlite.damaged, prefs.sqlite.damaged-2, ...
constexpr int kAsideNames = 100;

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

// Errors that say the file itself is bad, as opposed to our access to it.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

// A stored integer as the 32-bit value the game reads: out-of-range numbers are held to the
// range, texts give their leading number (0 when none), NULL gives 0.
int32_t ColumnInt32(sqlite3_stmt* s, int column) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    if (sqlite3_column_type(s, column) == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(s, column);
        if (std::isnan(d)) return 0;
        if (d >= static_cast<double>(kMax)) return static_cast<int32_t>(kMax);
        if (d <= static_cast<double>(kMin)) return static_cast<int32_t>(kMin);
        return static_cast<int32_t>(d);
    }
    const int64_t v = sqlite3_column_int64(s, column);
    return static_cast<int32_t>(v > kMax ? kMax : v < kMin ? kMin : v);
}

// Runs a statement that yields at most one interesting text in its first row ("" when none).
// Returns the SQLite result code: SQLITE_OK when it ran.
int QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s);
    out->clear();
    if (rc == SQLITE_ROW) *out = ColumnText(s, 0);
    sqlite3_finalize(s);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// file: URI for SQLite, every byte outside the plain set percent-encoded.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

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

}  // namespace

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() {
    batchDepth_ = 0;
    Flush();
    CloseFile();
}

void PrefStore::OpenInMemory() {
    batchDepth_ = 0;
    Flush();
    CloseFile();
    values_.clear();
    pending_.clear();
    path_.clear();
    movedAside_.clear();
    writable_ = false;
    tableReady_ = false;
    unsavedWarned_ = false;
    transactions_ = 0;
}

bool PrefStore::Open(const std::string& path) {
    OpenInMemory();
    path_ = path;
    std::string why;
    switch (ReadFile(&why)) {
        case Probe::Read:
            break;
        case Probe::Unreadable:
            Log::Warn("prefs: cannot read '", path_, "' (", why,
                      "); it is left as it is and progress is kept in memory for this session");
            return false;
        case Probe::Damaged: {
            values_.clear();
            tableReady_ = false;
            std::string damage = why;
            for (char& c : damage)
                if (c == '\n') c = ' ';  // the integrity report comes in lines
            if (!MoveAside(&why)) {
                Log::Warn("prefs: '", path_, "' is damaged (", damage, ") and cannot be moved aside (", why,
                          "); it is left as it is and progress is kept in memory for this session");
                return false;
            }
            Log::Warn("prefs: '", path_, "' is damaged (", damage, "); it is kept as '", movedAside_,
                      "' and a new store is started");
            break;
        }
    }
    writable_ = true;
    if (OpenForWriting(&why)) return true;
    Log::Warn("prefs: progress cannot be saved to '", path_, "' (", why,
              "); the game goes on with what it holds and tries again at every save");
    unsavedWarned_ = true;
    return false;
}

PrefStore::Probe PrefStore::ReadFile(std::string* why) {
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT) return Probe::Read;  // a fresh install
        *why = std::strerror(errno);
        return Probe::Unreadable;
    }
    if (S_ISDIR(st.st_mode)) {
        *why = "it is a directory";
        return Probe::Unreadable;
    }
    // A read-only connection: it never writes, so a file that turns out bad stays as it was.
    // Without write access to the directory (or room on the disk) SQLite cannot make the index a
    // WAL file needs; a cleanly closed store has an empty WAL, and then reading the file as an
    // unchanging one is exact.
    // (Reading makes an empty log file where there was none, so look before.)
    struct stat wal;
    const bool walEmpty = stat((path_ + "-wal").c_str(), &wal) != 0 || wal.st_size == 0;
    Probe verdict = ReadWith(path_, 0, why);
    if (verdict == Probe::Unreadable && walEmpty) {
        std::string again;
        Probe immutable = ReadWith(FileUri(path_, "immutable=1"), SQLITE_OPEN_URI, &again);
        if (immutable != Probe::Unreadable) {
            verdict = immutable;
            *why = again;
        }
    }
    return verdict;
}

PrefStore::Probe PrefStore::ReadWith(const std::string& uri, int flags, std::string* why) {
    values_.clear();
    tableReady_ = false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr);
    Probe verdict = Probe::Unreadable;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        verdict = ReadRows(db, why);
    } else {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_close(db);
    if (verdict != Probe::Read) values_.clear();
    return verdict;
}

// Checks that the file is a store of ours and reads every value.
PrefStore::Probe PrefStore::ReadRows(sqlite3* db, std::string* why) {
    // A failing call: the file is at fault when SQLite says so, else our access to it.
    auto failed = [&] {
        *why = sqlite3_errmsg(db);
        return IsDamage(sqlite3_extended_errcode(db)) ? Probe::Damaged : Probe::Unreadable;
    };
    auto damaged = [&](std::string message) {
        *why = std::move(message);
        return Probe::Damaged;
    };
    // A file of garbage fails already here, with "file is not a database".
    std::string verdict;
    if (QueryText(db, "PRAGMA quick_check(1)", &verdict) != SQLITE_OK) return failed();
    if (verdict != "ok") return damaged("integrity check failed: " + verdict);

    bool hasPrefs = false;
    bool hasOthers = false;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"
                           " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &s, nullptr) != SQLITE_OK)
        return failed();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (ColumnText(s, 0) == "prefs")
            hasPrefs = true;
        else
            hasOthers = true;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return failed();
    if (!hasPrefs) {
        // An empty file is a fresh install; anything else belongs to some other program.
        if (!hasOthers) return Probe::Read;
        return damaged("it is a database of something else, with no prefs table");
    }

    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &s, nullptr) != SQLITE_OK) return failed();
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
    if (!shapeOk || n != std::size(kColumns)) return damaged("its prefs table has an unexpected shape");

    if (sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM prefs", -1, &s, nullptr) !=
        SQLITE_OK)
        return failed();
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Rows of a kind we never write are someone's experiment: skipped, and left in the file.
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) continue;
        const int64_t kind = sqlite3_column_int64(s, 1);
        if (kind != 0 && kind != 1) continue;
        Entry e;
        e.key = ColumnText(s, 0);
        e.kind = kind == 0 ? Kind::Int : Kind::Text;
        if (e.kind == Kind::Int)
            e.intValue = ColumnInt32(s, 2);
        else
            e.text = ColumnText(s, 3);
        Slot slot{e.key, e.kind};
        values_[slot] = std::move(e);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return failed();
    tableReady_ = true;
    return Probe::Read;
}

bool PrefStore::MoveAside(std::string* why) {
    for (int n = 1; n <= kAsideNames; ++n) {
        const std::string aside = path_ + ".damaged" + (n > 1 ? "-" + std::to_string(n) : "");
        if (Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm")) continue;
        if (std::rename(path_.c_str(), aside.c_str()) != 0) {
            *why = std::strerror(errno);
            return false;
        }
        // The log and index go with their file: a stale log next to a new file could be replayed
        // into it.
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string from = path_ + suffix;
            if (!Exists(from) || std::rename(from.c_str(), (aside + suffix).c_str()) == 0) continue;
            *why = std::string("cannot move ") + suffix + ": " + std::strerror(errno);
            std::rename(aside.c_str(), path_.c_str());
            return false;
        }
        movedAside_ = aside;
        return true;
    }
    *why = "every name for it is taken";
    return false;
}

bool PrefStore::OpenForWriting(std::string* why) {
    CloseFile();
    int rc = sqlite3_open_v2(path_.c_str(), &file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](std::string message) {
        *why = std::move(message);
        CloseFile();
        return false;
    };
    if (rc != SQLITE_OK) return fail(file_ ? sqlite3_errmsg(file_) : sqlite3_errstr(rc));
    if (sqlite3_db_readonly(file_, "main") == 1) return fail("the file is read-only");
    sqlite3_busy_timeout(file_, unsavedWarned_ ? 0 : kBusyTimeoutMs);

    std::string mode;
    if (QueryText(file_, "PRAGMA journal_mode", &mode) != SQLITE_OK) return fail(sqlite3_errmsg(file_));
    if (strcasecmp(mode.c_str(), "wal") != 0) {
        if (QueryText(file_, "PRAGMA journal_mode=WAL", &mode) != SQLITE_OK)
            return fail(sqlite3_errmsg(file_));
        if (strcasecmp(mode.c_str(), "wal") != 0)
            Log::Warn("prefs: '", path_, "' runs in journal mode '", mode, "' instead of WAL");
    }
    if (sqlite3_exec(file_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(file_));
    if (!tableReady_) {
        if (sqlite3_exec(file_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(sqlite3_errmsg(file_));
        tableReady_ = true;
    }
    const char* setInt =
        "INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value) VALUES (?1, 0, ?2, NULL)";
    const char* setText =
        "INSERT OR REPLACE INTO prefs (key, kind, int_value, text_value) VALUES (?1, 1, NULL, ?2)";
    if (sqlite3_prepare_v3(file_, setInt, -1, SQLITE_PREPARE_PERSISTENT, &setInt_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(file_, setText, -1, SQLITE_PREPARE_PERSISTENT, &setText_, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(file_));
    return true;
}

void PrefStore::CloseFile() {
    sqlite3_finalize(setInt_);
    sqlite3_finalize(setText_);
    setInt_ = setText_ = nullptr;
    if (file_) sqlite3_close(file_);
    file_ = nullptr;
}

bool PrefStore::IsPersistent() const { return writable_ && file_ && pending_.empty(); }

int32_t PrefStore::GetInt(const std::string& key) const {
    auto it = values_.find(Slot{key, Kind::Int});
    return it == values_.end() ? 0 : it->second.intValue;
}

std::string PrefStore::GetString(const std::string& key) const {
    auto it = values_.find(Slot{key, Kind::Text});
    return it == values_.end() ? std::string() : it->second.text;
}

void PrefStore::SetInt(const std::string& key, int32_t value) {
    Entry e;
    e.key = key;
    e.intValue = value;
    Put(std::move(e));
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    Entry e;
    e.key = key;
    e.kind = Kind::Text;
    e.text = value;
    Put(std::move(e));
}

void PrefStore::Put(Entry e) {
    Slot slot{e.key, e.kind};
    if (!path_.empty()) pending_[slot] = e;
    values_[slot] = std::move(e);
    if (batchDepth_ == 0) Flush();
}

void PrefStore::BeginBatch() { ++batchDepth_; }

void PrefStore::CommitBatch() {
    if (batchDepth_ == 0) return;
    if (--batchDepth_ == 0) Flush();
}

bool PrefStore::Flush() {
    if (pending_.empty()) return true;
    if (!writable_) return false;  // what the file holds is unknown: it is never written
    std::string why;
    if (!(file_ || OpenForWriting(&why)) || !WritePending(&why)) {
        if (!unsavedWarned_) {
            Log::Warn("prefs: progress cannot be saved to '", path_, "' (", why,
                      "); the game goes on with what it holds and tries again at every save");
            unsavedWarned_ = true;
        }
        if (file_) sqlite3_busy_timeout(file_, 0);
        return false;
    }
    if (Log::Level() <= LogLevel::Debug) {
        // What each save committed, for the kill tests to rebuild every state the file went through.
        nlohmann::json saved = nlohmann::json::array();
        for (const auto& [slot, e] : pending_)
            saved.push_back({e.key, static_cast<int>(e.kind),
                             e.kind == Kind::Int ? nlohmann::json(e.intValue) : nlohmann::json(e.text)});
        Log::Debug("prefs: saved ", saved.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    pending_.clear();
    ++transactions_;
    if (unsavedWarned_) {
        Log::Info("prefs: progress is saved to '", path_, "' again");
        unsavedWarned_ = false;
        sqlite3_busy_timeout(file_, kBusyTimeoutMs);
    }
    return true;
}

// One transaction: all of the held-back writes, or none of them.
bool PrefStore::WritePending(std::string* why) {
    const bool single = pending_.size() == 1;  // a lone statement commits by itself
    if (!single && sqlite3_exec(file_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(file_);
        return false;
    }
    bool ok = true;
    for (const auto& [slot, e] : pending_) {
        sqlite3_stmt* s = e.kind == Kind::Int ? setInt_ : setText_;
        StatementUse use(s);
        sqlite3_bind_text(s, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
        if (e.kind == Kind::Int)
            sqlite3_bind_int(s, 2, e.intValue);
        else
            sqlite3_bind_text(s, 2, e.text.data(), static_cast<int>(e.text.size()), SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) {
            ok = false;
            break;
        }
    }
    if (ok && (single || sqlite3_exec(file_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)) return true;
    *why = sqlite3_errmsg(file_);
    if (!single && !sqlite3_get_autocommit(file_)) sqlite3_exec(file_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::vector<PrefStore::Entry> PrefStore::All() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [slot, e] : values_) out.push_back(e);
    return out;
}

}  // namespace ss
