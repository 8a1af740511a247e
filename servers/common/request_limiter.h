#pragma once
// Admits or refuses one request of a client address. A server's store hands out the limiter that
// fits it: in memory for one instance on SQLite (RateLimiter), in the database for several
// instances on PostgreSQL (PgRateLimiter), so a limit holds across all of them. Thread-safe.
#include <string>

namespace ss::server {

class RequestLimiter {
 public:
    virtual ~RequestLimiter() = default;
    // Takes one request's worth of the address's budget; false when it is spent.
    virtual bool Allow(const std::string& address) = 0;
};

}  // namespace ss::server
