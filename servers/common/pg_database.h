#pragma once
// A server's PostgreSQL database, opened at start: the connection pool, the health check for
// /readyz, and the schema brought up to date (the server's own migrations and the rate-limit
// table) before the first request.
//
// A database that is not there yet at start (both coming up after a reboot) is waited for, up
// to a bound, then the server gives up and exits; once running, it rides out the database
// going away and coming back (the pool reconnects, /readyz says 503 meanwhile).
#include <memory>
#include <span>
#include <string>

#include "servers/common/pg_health.h"
#include "servers/common/pg_migrations.h"
#include "servers/common/pg_pool.h"
#include "servers/common/server_options.h"

namespace ss::server {

class PgDatabase {
 public:
    struct Settings {
        int poolSize = 8;
        int startWaitSeconds = 30;

        // From the server's settings: "dbPoolSize" and "dbStartWaitSeconds".
        static Settings From(const ServerOptions& options);
    };

    // False with the reason: unreachable for the whole wait, a schema newer than this build,
    // a migration that failed.
    bool Open(const std::string& url, const Settings& settings, const std::string& component,
              std::span<const PgMigration> migrations, std::string& error);

    PgPool& Pool() { return *pool_; }
    // The database answers now.
    bool Ping();

 private:
    std::unique_ptr<PgPool> pool_;
    std::unique_ptr<PgHealth> health_;
};

}  // namespace ss::server
