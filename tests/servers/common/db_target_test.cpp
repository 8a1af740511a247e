// Choosing the database from --db / SOMERSAULT_DB, and keeping its password out of the log.
#include "servers/common/db_target.h"

#include <gtest/gtest.h>

namespace ss::server {
namespace {

TEST(DbTarget, ReadsBothKindsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        DbTarget::Kind kind;
        const char* location;
    };
    const Case cases[] = {
        {"sqlite:/var/lib/somersault/recording.db", true, DbTarget::Kind::Sqlite,
         "/var/lib/somersault/recording.db"},
        {"sqlite:relative.db", true, DbTarget::Kind::Sqlite, "relative.db"},
        {"postgresql://app@db.internal:5432/somersault", true, DbTarget::Kind::Postgres,
         "postgresql://app@db.internal:5432/somersault"},
        {"postgres:///somersault?host=/run/postgresql", true, DbTarget::Kind::Postgres,
         "postgres:///somersault?host=/run/postgresql"},
        {"sqlite:", false, DbTarget::Kind::Sqlite, ""},
        {"", false, DbTarget::Kind::Sqlite, ""},
        {"/var/lib/somersault/recording.db", false, DbTarget::Kind::Sqlite, ""},
        {"mysql://app@db/somersault", false, DbTarget::Kind::Sqlite, ""},
        {"host=db user=app", false, DbTarget::Kind::Sqlite, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        std::optional<DbTarget> t = ParseDbTarget(c.text, &why);
        ASSERT_EQ(t.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(t->kind, c.kind) << c.text;
        EXPECT_EQ(t->location, c.location) << c.text;
    }
}

TEST(DbTarget, HidesThePasswordWhereverTheUrlCarriesIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://app:s3cr@t@db:5432/somersault", "postgresql://app:***@db:5432/somersault"},
        {"postgresql://app:pw@db/x?sslmode=require&password=pw2",
         "postgresql://app:***@db/x?sslmode=require&password=***"},
        {"postgresql://app@db/x", "postgresql://app@db/x"},
        {"postgresql://db:5432/x", "postgresql://db:5432/x"},
        {"postgresql:///x?password=pw&user=app", "postgresql:///x?password=***&user=app"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(RedactDbUrl(url), shown) << url;

    std::string why;
    EXPECT_FALSE(ParseDbTarget("pg://app:secret@db/x", &why));
    EXPECT_EQ(why.find("secret"), std::string::npos) << why;
    EXPECT_EQ(ParseDbTarget("postgresql://app:secret@db/x", &why)->Redacted(), "postgresql://app:***@db/x");
}

}  // namespace
}  // namespace ss::server
