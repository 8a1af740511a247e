/*
 * Opens one SQLite connection, sets its journal, sync and foreign-key modes, and runs plain SQL
 * over it. Open has to succeed before Exec or a prepared statement can do useful work. When a step
 * of Open fails once a handle exists, the handle is closed and db_ returns to null, so IsOpen
 * stays accurate. The methods here don't take the mutex themselves; callers hold Lock() around
 * them.
 */
#include "servers/common/sqlite_db.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ss::server {

namespace {
constexpr int kBusyMilliseconds = 5000;
constexpr int kRetryMilliseconds = 10;
}  // namespace

// close_v2 accepts null, and if statements are still unfinalized it delays the real close until
// the last one is gone.
SqliteDb::~SqliteDb() { sqlite3_close_v2(db_); }

bool SqliteDb::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
        error = "cannot create " + parent.string() + ": " + ec.message();
        return false;
    }
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so the reason is read from
        // it before it is closed.
        error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    // Two processes switching one new file to WAL at once: one of them is told "locked" at once,
    // without the busy time-out (its wait could deadlock), and tries again within the same bound.
    bool wal = false;
    // The error code is read straight after Exec, before another call can replace it. With 5000
    // and 10 this sleeps at most 500 times, so makes at most 501 tries; errors other than BUSY end
    // it at once.
    for (int waited = 0; !(wal = Exec("PRAGMA journal_mode=WAL", &error)) &&
                         sqlite3_errcode(db_) == SQLITE_BUSY && waited < kBusyMilliseconds;
         waited += kRetryMilliseconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMilliseconds));
    if (!wal || !Exec("PRAGMA synchronous=NORMAL", &error) || !Exec("PRAGMA foreign_keys=ON", &error)) {
        error = path + ": " + error;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool SqliteDb::Exec(const std::string& sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : "database error";
    sqlite3_free(message);
    return false;
}

bool SqliteDb::Ping() {
    // With no open database the statement starts out failed, so Step returns false and the answer
    // is simply false.
    SqliteStatement s = Prepare("SELECT 1");
    return s.Step() && s.Int(0) == 1;
}

std::string SqliteDb::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

}  // namespace ss::server
