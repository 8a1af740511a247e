#pragma once
// The command line every server of ours takes:
//   --listen HOST:PORT   where to listen (default 127.0.0.1 and the server's own port)
//   --data DIR           the data directory (SQLite database in WAL mode); created if missing
//   --db TARGET          instead of --data: sqlite:PATH, or postgresql://... for several
//                        instances on one database; without either flag, the environment's
//                        SOMERSAULT_DB, else --data .
//   --config FILE        the server's settings, a JSON object (limits, sizes, rates)
//   --quiet              no access log
// Bad flags: one line of error, the caller exits with status 2.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "servers/common/listen_address.h"

namespace ss::server {

struct ServerOptions {
    ListenAddress listen;
    std::string dataDir;
    std::string db;
    nlohmann::json settings = nlohmann::json::object();
    bool accessLog = true;

    static std::optional<ServerOptions> Parse(int argc, char** argv, int defaultPort, std::string& error);
    static std::string Usage(const std::string& program);

    // A setting by key, or the fallback when it is missing or of another type.
    int Int(const std::string& key, int fallback) const;
    double Number(const std::string& key, double fallback) const;
};

}  // namespace ss::server
