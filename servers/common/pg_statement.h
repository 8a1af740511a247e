#pragma once
// A statement of ours with a name of its own. Each connection prepares it the first time it runs
// there and reuses the prepared form afterwards; parameters ($1, $2, ...) are always sent apart
// from the text, so nothing from outside ever becomes part of the SQL.
namespace ss::server {

struct PgStatement {
    const char* name;  // unique among the program's statements
    const char* sql;
};

}  // namespace ss::server
