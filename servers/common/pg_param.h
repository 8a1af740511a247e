#pragma once
// One parameter of a prepared statement: a text value or SQL NULL. Numbers are sent as their
// decimal text; PostgreSQL converts them to the column's type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ss::server {

class PgParam {
 public:
    PgParam(std::nullptr_t) : null_(true) {}
    PgParam(std::string_view text) : text_(text) {}
    PgParam(const std::string& text) : text_(text) {}
    PgParam(const char* text) : text_(text ? text : ""), null_(text == nullptr) {}
    PgParam(int value) : text_(std::to_string(value)) {}
    PgParam(int64_t value) : text_(std::to_string(value)) {}

    bool IsNull() const { return null_; }
    // Zero-terminated text for libpq; null for SQL NULL.
    const char* CStr() const { return null_ ? nullptr : text_.c_str(); }

 private:
    std::string text_;
    bool null_ = false;
};

}  // namespace ss::server
