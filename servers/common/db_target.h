#pragma once
// Where a server keeps its data: `--db sqlite:PATH` or `--db postgresql://…` (the same text in
// the environment variable SOMERSAULT_DB when the flag is absent).
#include <optional>
#include <string>

namespace ss::server {

struct DbTarget {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    // The SQLite file, or the PostgreSQL connection URL as given (password included).
    std::string location;

    // For the log and error messages: the URL with any password replaced by "***".
    std::string Redacted() const;
};

// The environment variable read when no --db is given.
inline constexpr const char* kDbEnvironment = "SOMERSAULT_DB";

// "sqlite:PATH" (PATH not empty), "postgresql://…" or "postgres://…". Anything else is refused
// with the reason.
std::optional<DbTarget> ParseDbTarget(const std::string& text, std::string* why);

// Where the server's options point: --db (or SOMERSAULT_DB, see ServerOptions), else the SQLite
// file `fileName` in the data directory.
std::optional<DbTarget> ChooseDbTarget(const std::string& db, const std::string& dataDir,
                                       const std::string& fileName, std::string* why);

// A PostgreSQL URL with its password (user:password@ or password=…) hidden.
std::string RedactDbUrl(const std::string& url);

}  // namespace ss::server
