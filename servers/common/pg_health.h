#pragma once
// Is the database there? For /readyz: a connection of its own (so a busy pool never makes a
// server look down) that runs a trivial query, reconnecting whenever the last check failed.
// Answers within the connect timeout. Thread-safe: checks take turns.
#include <mutex>
#include <string>
#include <utility>

#include "servers/common/pg_connection.h"

namespace ss::server {

class PgHealth {
 public:
    explicit PgHealth(std::string conninfo) : conn_(std::move(conninfo)) {}

    // True when the database answered now; false with the reason otherwise.
    bool Check(std::string* why);

 private:
    std::mutex mutex_;
    PgConnection conn_;
};

}  // namespace ss::server
