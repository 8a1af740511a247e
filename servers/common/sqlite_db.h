#pragma once
// One SQLite database file for a server: WAL journal with synchronous=NORMAL (a killed server
// loses at most the transaction in flight), a busy time-out, foreign keys on. One connection
// shared by the request threads behind one lock: take Lock() around every use.
#include <memory>
#include <mutex>
#include <string>

#include "servers/common/sqlite_statement.h"

struct sqlite3;

namespace ss::server {

class SqliteDb {
 public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens (creating) the file, its directory included; false with the reason in error.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return db_ != nullptr; }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

    // Statements without parameters (schema, pragmas); false on an error, with the reason.
    bool Exec(const std::string& sql, std::string* error = nullptr);
    SqliteStatement Prepare(const std::string& sql) { return SqliteStatement(db_, sql); }
    // True while the database answers a trivial query.
    bool Ping();
    std::string LastError() const;

 private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace ss::server
