#pragma once
// One answer from PostgreSQL, owned: freed when the PgResult goes. Values come as text, the way
// every statement of ours asks for them.
#include <cstdint>
#include <string>

struct pg_result;

namespace ss::server {

class PgResult {
 public:
    PgResult() = default;
    // Takes ownership of `result` (may be null: no answer at all, the connection broke).
    explicit PgResult(pg_result* result);
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    // True when the statement ran (with or without rows).
    bool Ok() const;
    int Rows() const;
    bool IsNull(int row, int column) const;
    // The value as text ("" for NULL or out of range).
    std::string Text(int row, int column) const;
    // The value as an integer (0 for NULL, out of range or not a number).
    int64_t Int(int row, int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    int64_t Affected() const;
    // The five-character SQLSTATE of a failure ("" when it ran or there was no answer).
    std::string SqlState() const;
    // PostgreSQL's message for a failure, on one line.
    std::string Error() const;

 private:
    pg_result* result_ = nullptr;
};

}  // namespace ss::server
