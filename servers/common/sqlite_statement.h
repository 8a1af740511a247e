#pragma once
// A prepared statement: values are bound by position (1-based), never spliced into the SQL.
//   SqliteStatement s = db.Prepare("INSERT INTO t (name, level) VALUES (?, ?)");
//   s.Bind(1, name).Bind(2, level);
//   if (!s.Run()) ...
// Step() walks result rows; Reset() makes it ready for the next binding. Not thread-safe: the
// database's lock is held while one is used.
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ss::server {

class SqliteStatement {
 public:
    SqliteStatement(sqlite3* db, const std::string& sql);
    SqliteStatement(SqliteStatement&& o) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    ~SqliteStatement();

    bool Valid() const { return stmt_ != nullptr; }
    SqliteStatement& Bind(int index, const std::string& text);
    // Binds the text where it lies, without a copy: it must stay as it is until Reset().
    SqliteStatement& BindInPlace(int index, const std::string& text);
    // The same for bytes, stored as a blob.
    SqliteStatement& BindBlobInPlace(int index, const std::string& bytes);
    SqliteStatement& BindNull(int index);
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, double value);
    // One row further: true with a row to read, false when done or on an error (see Error()).
    bool Step();
    // Runs to completion (for statements without rows); false on an error.
    bool Run();
    void Reset();

    std::string Text(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    double Number(int column) const;
    bool Failed() const { return failed_; }
    std::string Error() const;

 private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

}  // namespace ss::server
