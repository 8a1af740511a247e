/*
 * Wraps one prepared statement from compilation through binding and stepping to finalizing. Errors
 * are collected in failed_ rather than returned by each call: a failed prepare or bind sets it,
 * and Step then refuses to run. That lets bindings be chained and checked once, through Run or
 * Failed. Column reads belong after a Step that returned true.
 */
#include "servers/common/sqlite_statement.h"

#include <sqlite3.h>

namespace ss::server {

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
    if (!db ||
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        // A failed prepare leaves stmt_ null, which makes the binds and Reset do nothing.
        stmt_ = nullptr;
        failed_ = true;
    }
}

SqliteStatement::SqliteStatement(SqliteStatement&& o) noexcept
    : db_(o.db_), stmt_(o.stmt_), failed_(o.failed_) {
    // Leaves one owner; the moved-from destructor then finalizes null, which is a no-op.
    o.stmt_ = nullptr;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be passed.
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::BindInPlace(int index, const std::string& text) {
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) !=
                     SQLITE_OK)
        failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::BindBlobInPlace(int index, const std::string& bytes) {
    // data() is never null, so an empty string is stored as a zero-length blob, not as NULL.
    if (stmt_ && sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                   SQLITE_STATIC) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    if (stmt_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

bool SqliteStatement::Step() {
    if (!stmt_ || failed_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // ROW and DONE are the two normal results; anything else is remembered, so the false returned
    // here can be told from a plain end of rows.
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool SqliteStatement::Run() {
    while (Step()) {
    }
    return !failed_;
}

void SqliteStatement::Reset() {
    if (!stmt_) return;
    // sqlite3_reset keeps the old bindings, so they are cleared separately; a parameter not bound
    // again is then NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

std::string SqliteStatement::Text(int column) const {
    // The text is fetched before its length, since that call may convert the value and change its
    // byte count. NULL reads as an empty string; IsNull tells the two apart.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::string SqliteStatement::Blob(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqliteStatement::Number(int column) const { return sqlite3_column_double(stmt_, column); }
std::string SqliteStatement::Error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

}  // namespace ss::server
