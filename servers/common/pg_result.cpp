/*
 * Owns a libpq result and turns its fields into C++ values. A null result counts as a failure
 * without rows, and the value readers go through the NULL and range check first, so they return
 * empty or zero instead of reading outside the result.
 */
#include "servers/common/pg_result.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <utility>

namespace ss::server {

PgResult::PgResult(pg_result* result) : result_(result) {}

PgResult::~PgResult() {
    if (result_) PQclear(result_);
}

// The source is left null, so PQclear runs once per result.
PgResult::PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        if (result_) PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

bool PgResult::Ok() const {
    if (!result_) return false;
    const ExecStatusType s = PQresultStatus(result_);
    // Rows come back as TUPLES_OK, even when there are none; a command that returns no rows gives
    // COMMAND_OK.
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

int PgResult::Rows() const { return result_ ? PQntuples(result_) : 0; }

bool PgResult::IsNull(int row, int column) const {
    if (!result_ || row < 0 || row >= PQntuples(result_) || column < 0 || column >= PQnfields(result_))
        return true;
    return PQgetisnull(result_, row, column) != 0;
}

std::string PgResult::Text(int row, int column) const {
    if (IsNull(row, column)) return {};
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<size_t>(PQgetlength(result_, row, column)));
}

int64_t PgResult::Int(int row, int column) const {
    if (IsNull(row, column)) return 0;
    const char* text = PQgetvalue(result_, row, column);
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text must be a number: "42" gives 42, while "42.5" and "" give 0.
    return (end && *end == '\0' && end != text) ? static_cast<int64_t>(v) : 0;
}

int64_t PgResult::Affected() const {
    if (!result_) return 0;
    // libpq gives an empty string for commands that count no rows, such as CREATE TABLE.
    const char* n = PQcmdTuples(result_);
    return (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
}

std::string PgResult::SqlState() const {
    if (!result_) return {};
    const char* s = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    return s ? s : "";
}

std::string PgResult::Error() const {
    if (!result_) return "no answer from the database";
    std::string m = PQresultErrorMessage(result_);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    for (char& c : m)
        if (c == '\n') c = ' ';
    return m;
}

}  // namespace ss::server
