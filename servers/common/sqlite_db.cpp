#include "servers/common/sqlite_db.h"

#include <sqlite3.h>

#include <filesystem>

namespace ss::server {

namespace {
constexpr int kBusyMilliseconds = 5000;
}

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
        error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    if (!Exec("PRAGMA journal_mode=WAL", &error) || !Exec("PRAGMA synchronous=NORMAL", &error) ||
        !Exec("PRAGMA foreign_keys=ON", &error)) {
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
    SqliteStatement s = Prepare("SELECT 1");
    return s.Step() && s.Int(0) == 1;
}

std::string SqliteDb::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

}  // namespace ss::server
