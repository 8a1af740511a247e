#include "servers/common/db_target.h"

namespace ss::server {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string DbTarget::Redacted() const {
    return kind == Kind::Postgres ? RedactDbUrl(location) : "sqlite:" + location;
}

std::optional<DbTarget> ParseDbTarget(const std::string& text, std::string* why) {
    if (StartsWith(text, "sqlite:")) {
        DbTarget t{DbTarget::Kind::Sqlite, text.substr(7)};
        if (!t.location.empty()) return t;
        if (why) *why = "sqlite: needs a file path (sqlite:/var/lib/somersault/recording.db)";
        return std::nullopt;
    }
    if (StartsWith(text, "postgresql://") || StartsWith(text, "postgres://"))
        return DbTarget{DbTarget::Kind::Postgres, text};
    if (why)
        *why = "the database must be sqlite:PATH or a postgresql:// URL, not \"" +
               (text.find('@') == std::string::npos ? text : RedactDbUrl(text)) + "\"";
    return std::nullopt;
}

std::optional<DbTarget> ChooseDbTarget(const std::string& db, const std::string& dataDir,
                                       const std::string& fileName, std::string* why) {
    if (!db.empty()) return ParseDbTarget(db, why);
    const std::string dir = dataDir.empty() ? "." : dataDir;
    return DbTarget{DbTarget::Kind::Sqlite, dir.back() == '/' ? dir + fileName : dir + "/" + fileName};
}

std::string RedactDbUrl(const std::string& url) {
    std::string out = url;
    // postgresql://user:password@host/...: the password sits between the first ':' after the
    // scheme and the last '@' before the path.
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const size_t authorityStart = scheme + 3;
        size_t authorityEnd = out.find_first_of("/?", authorityStart);
        if (authorityEnd == std::string::npos) authorityEnd = out.size();
        const size_t at = out.rfind('@', authorityEnd);
        if (at != std::string::npos && at >= authorityStart) {
            const size_t colon = out.find(':', authorityStart);
            if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // ...?password=secret&...
    for (size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        const size_t valueStart = p + 9;
        size_t valueEnd = out.find('&', valueStart);
        if (valueEnd == std::string::npos) valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "***");
    }
    return out;
}

}  // namespace ss::server
