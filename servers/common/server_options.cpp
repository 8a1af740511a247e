/*
 * Turns the command line into options in one pass, then settles where the data lives, with the
 * environment as a fallback. Each failure fills the error text and returns no options. The
 * settings file is only checked for being a JSON object; its values are checked by type when they
 * are looked up.
 */
#include "servers/common/server_options.h"

#include <cstdlib>
#include <fstream>

#include "servers/common/db_target.h"

namespace ss::server {

std::optional<ServerOptions> ServerOptions::Parse(int argc, char** argv, int defaultPort,
                                                  std::string& error) {
    ServerOptions o;
    o.listen.port = defaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Moves the loop's own index past the value, so the value is not read as a flag. It takes
        // the next argument whatever it looks like.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--listen") {
            if (!value(v)) return std::nullopt;
            auto a = ListenAddress::Parse(v);
            if (!a) {
                error = "--listen: expected HOST:PORT, got " + v;
                return std::nullopt;
            }
            // Replaces the whole address, the default port included. A flag given twice keeps the
            // last value.
            o.listen = *a;
        } else if (flag == "--data") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (flag == "--db") {
            if (!value(o.db)) return std::nullopt;
        } else if (flag == "--config") {
            if (!value(v)) return std::nullopt;
            std::ifstream in(v);
            if (!in) {
                error = "--config: cannot read " + v;
                return std::nullopt;
            }
            // With exceptions off, a syntax error yields a discarded value, which is not an object
            // and so fails the same check.
            o.settings = nlohmann::json::parse(in, nullptr, false);
            if (!o.settings.is_object()) {
                error = "--config: " + v + " is not a JSON object";
                return std::nullopt;
            }
        } else if (flag == "--quiet") {
            o.accessLog = false;
        } else {
            error = "unknown flag " + flag;
            return std::nullopt;
        }
    }
    if (!o.dataDir.empty() && !o.db.empty()) {
        error = "--data and --db name two places for the data; give one";
        return std::nullopt;
    }
    // The environment is consulted only when neither flag gave a value, and an empty variable
    // counts as unset.
    if (o.dataDir.empty() && o.db.empty()) {
        const char* env = std::getenv(kDbEnvironment);
        if (env && *env)
            o.db = env;
        else
            o.dataDir = ".";
    }
    return o;
}

std::string ServerOptions::Usage(const std::string& program) {
    return "usage: " + program +
           " [--listen HOST:PORT] [--data DIR | --db sqlite:PATH | --db postgresql://...] [--config FILE]"
           " [--quiet]\n";
}

// Only JSON integers count: 20 is taken, while 20.0 and "20" give the fallback.
int ServerOptions::Int(const std::string& key, int fallback) const {
    auto it = settings.find(key);
    return it != settings.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Integers are accepted too, so 30 reads as 30.0.
double ServerOptions::Number(const std::string& key, double fallback) const {
    auto it = settings.find(key);
    return it != settings.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace ss::server
