#pragma once
// The HTTP side every server of ours shares, on cpp-httplib: GET /livez (the process answers)
// and GET /readyz (its storage answers and it is not shutting down), one access-log line per
// request on stderr (time, client address, method, path, status, body bytes, milliseconds; never
// a query string or a body; written out in batches, see AccessLog, and all of it by Stop()), limits on
// request size and time, and a clean stop: SIGTERM or SIGINT stops accepting, lets the requests in flight
// finish and Run() returns 0. Behind a reverse proxy listed in the setting "trustedProxies", a request's
// remote_addr is the client's address from X-Forwarded-For (see ClientAddress).
//
// Each connection is served on a thread of its own, up to the setting "maxConnections" (1024) at
// once (ConnectionThreads); "threads": N fixes a pool of N instead. A connection silent for the
// read timeout ("readTimeoutSeconds", 5) is closed, and one is closed after "keepAliveRequests" (1000).
// Handlers run on those threads; whatever they share must be thread-safe.
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "servers/common/access_log.h"
#include "servers/common/client_address.h"
#include "servers/common/server_options.h"

namespace ss::server {

class HttpApp {
 public:
    explicit HttpApp(std::string program, const ServerOptions& options);
    ~HttpApp();
    HttpApp(const HttpApp&) = delete;
    HttpApp& operator=(const HttpApp&) = delete;

    httplib::Server& Server() { return server_; }
    const std::string& Program() const { return program_; }
    // /readyz answers 200 while this holds; without one, while the app runs.
    void SetReadiness(std::function<bool()> ready) { ready_ = std::move(ready); }
    // Where access-log lines go; null turns the log off. Set before Start().
    void SetAccessLog(std::FILE* out);

    // Binds the listen address; false with the reason.
    bool Bind(std::string& error);
    int Port() const { return port_; }
    // The request body cap ("maxBodyBytes", 1 MiB); a handler that reads its own body keeps to it.
    size_t MaxBodyBytes() const { return maxBodyBytes_; }
    // Serves until SIGTERM or SIGINT arrives or Stop() is called, then drains; returns 0.
    int Run();
    // Serves on a thread of its own (tests); Stop() ends it.
    void Start();
    void Stop();
    bool Draining() const { return draining_; }

    // One line for a rejected request: status and reason as plain text.
    static void Reject(httplib::Response& res, int status, const std::string& reason);

 private:
    void Log(const httplib::Request& req, const httplib::Response& res);

    std::string program_;
    ServerOptions options_;
    httplib::Server server_;
    ClientAddress clients_{{}};
    std::function<bool()> ready_;
    std::unique_ptr<AccessLog> accessLog_;
    int port_ = 0;
    socket_t listenSocket_ = INVALID_SOCKET;
    size_t maxBodyBytes_ = 0;
    std::atomic<bool> draining_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> listenerDone_{false};
    std::thread listener_;
};

// main() of a server: parses the command line, lets `setup` open storage and add routes, binds
// and runs. Exit status 2 for bad flags, 1 when storage or the address cannot be had, else 0.
int ServeMain(int argc, char** argv, const std::string& program, int defaultPort,
              const std::function<bool(HttpApp&, const ServerOptions&, std::string& error)>& setup);

}  // namespace ss::server
