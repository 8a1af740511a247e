#include "servers/common/pg_database.h"

#include <chrono>
#include <thread>

#include "servers/common/db_target.h"
#include "servers/common/pg_rate_limiter.h"

namespace ss::server {

PgDatabase::Settings PgDatabase::Settings::From(const ServerOptions& options) {
    Settings s;
    s.poolSize = std::max(1, options.Int("dbPoolSize", s.poolSize));
    s.startWaitSeconds = std::max(0, options.Int("dbStartWaitSeconds", s.startWaitSeconds));
    return s;
}

bool PgDatabase::Open(const std::string& url, const Settings& settings, const std::string& component,
                      std::span<const PgMigration> migrations, std::string& error) {
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(0, settings.startWaitSeconds));
    PgConnection conn(url);
    std::string why;
    while (!conn.Connect(&why)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            error = "cannot reach the database " + RedactDbUrl(url) + ": " + why;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    for (const auto& [name, steps] : {std::pair{component, migrations},
                                      std::pair{std::string("rate_limits"), PgRateLimiter::Migrations()}}) {
        PgSchemaResult schema = ApplyPgMigrations(conn, name, steps);
        if (!schema.ok) {
            error = schema.error;
            return false;
        }
    }
    pool_ = std::make_unique<PgPool>(url, settings.poolSize);
    health_ = std::make_unique<PgHealth>(url);
    return true;
}

bool PgDatabase::Ping() { return health_ && health_->Check(nullptr); }

}  // namespace ss::server
