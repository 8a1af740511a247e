#include "servers/common/http_app.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "servers/common/connection_threads.h"

namespace ss::server {

namespace {

using Clock = std::chrono::steady_clock;
thread_local Clock::time_point t_requestStart{};

constexpr int kDefaultMaxBodyBytes = 1 << 20;
constexpr int kDefaultIoSeconds = 5;
constexpr int kDefaultMaxConnections = 1024;
// The library closes a kept-alive connection after 5 requests, and each new one costs the client
// a handshake and us a thread: a game or proxy that keeps its connection goes on using it.
constexpr int kDefaultKeepAliveRequests = 1000;

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

HttpApp::HttpApp(std::string program, const ServerOptions& options)
    : program_(std::move(program)), options_(options) {
    if (options.accessLog) accessLog_ = std::make_unique<AccessLog>(stderr);
    const int threads = options.Int("threads", 0);
    const size_t connections =
        static_cast<size_t>(std::max(1, options.Int("maxConnections", kDefaultMaxConnections)));
    if (threads > 0)
        server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    else
        server_.new_task_queue = [connections] { return new ConnectionThreads(connections); };
    maxBodyBytes_ = static_cast<size_t>(std::max(0, options.Int("maxBodyBytes", kDefaultMaxBodyBytes)));
    server_.set_payload_max_length(maxBodyBytes_);
    // Small answers go out at once; otherwise a kept-alive client waits on delayed acknowledgements.
    server_.set_tcp_nodelay(true);
    server_.set_read_timeout(options.Int("readTimeoutSeconds", kDefaultIoSeconds));
    // A connection that sends nothing, first request or next, is closed after the same time.
    server_.set_keep_alive_timeout(options.Int("readTimeoutSeconds", kDefaultIoSeconds));
    server_.set_keep_alive_max_count(
        static_cast<size_t>(std::max(1, options.Int("keepAliveRequests", kDefaultKeepAliveRequests))));
    server_.set_write_timeout(options.Int("writeTimeoutSeconds", kDefaultIoSeconds));
    std::vector<std::string> proxies;
    if (auto it = options.settings.find("trustedProxies"); it != options.settings.end() && it->is_array())
        for (const auto& p : *it)
            if (p.is_string()) proxies.push_back(p.get<std::string>());
    clients_ = ClientAddress(std::move(proxies));
    // The library listens with a backlog of 5, so a burst of new connections past that waits a
    // second for a retried handshake; Bind() listens again on the socket with the system's most.
    server_.set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        t_requestStart = Clock::now();
        // Behind our reverse proxy the peer is the proxy: from here on (limits, the log) the
        // request's address is the player's. The request object is the library's own, not const.
        auto& mutableRequest = const_cast<httplib::Request&>(req);
        mutableRequest.remote_addr = clients_.Of(req.remote_addr, req.get_header_value("X-Forwarded-For"));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Reject(res, 500, "internal error");
    });
    server_.Get("/livez", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok\n", "text/plain");
    });
    server_.Get("/readyz", [this](const httplib::Request&, httplib::Response& res) {
        const bool ready = !draining_ && (!ready_ || ready_());
        if (ready)
            res.set_content("ready\n", "text/plain");
        else
            Reject(res, 503, "not ready");
    });
}

HttpApp::~HttpApp() { Stop(); }

void HttpApp::SetAccessLog(std::FILE* out) { accessLog_ = out ? std::make_unique<AccessLog>(out) : nullptr; }

void HttpApp::Reject(httplib::Response& res, int status, const std::string& reason) {
    res.status = status;
    res.set_content(reason + "\n", "text/plain");
}

void HttpApp::Log(const httplib::Request& req, const httplib::Response& res) {
    if (!accessLog_) return;
    const Clock::time_point start = t_requestStart;
    t_requestStart = {};
    const double ms = start == Clock::time_point{}
                          ? 0.0
                          : std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    char line[512];
    const int n =
        std::snprintf(line, sizeof line, "%s %s %s %.200s %d %zu %.2fms\n", when, req.remote_addr.c_str(),
                      req.method.c_str(), req.path.c_str(), res.status, res.body.size(), ms);
    if (n <= 0) return;
    accessLog_->Add(std::string_view(line, std::min(static_cast<size_t>(n), sizeof line - 1)));
}

bool HttpApp::Bind(std::string& error) {
    const ListenAddress& a = options_.listen;
    port_ =
        a.port == 0 ? server_.bind_to_any_port(a.host) : (server_.bind_to_port(a.host, a.port) ? a.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + a.ToString();
        return false;
    }
    if (listenSocket_ != INVALID_SOCKET) ::listen(listenSocket_, SOMAXCONN);
    return true;
}

void HttpApp::Start() {
    if (port_ <= 0 || listener_.joinable()) return;
    // A client that goes away mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);
    listenerDone_ = false;
    listener_ = std::thread([this] {
        server_.listen_after_bind();
        listenerDone_ = true;
    });
    while (!server_.is_running() && !listenerDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpApp::Stop() {
    draining_ = true;
    stopRequested_ = true;
    // Stop only takes effect on a running server, so wait for it to have started.
    if (listener_.joinable()) {
        while (!server_.is_running() && !listenerDone_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
        listener_.join();
    }
    if (accessLog_) accessLog_->Flush();
}

int HttpApp::Run() {
    // The workers inherit a mask with the stop signals blocked; this thread takes them.
    const sigset_t stops = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    Start();
    ListenAddress shown = options_.listen;
    shown.port = port_;
    std::fprintf(stderr, "%s: listening on %s\n", program_.c_str(), shown.ToString().c_str());
    const timespec tick{0, 200 * 1000 * 1000};
    while (!stopRequested_) {
        if (sigtimedwait(&stops, nullptr, &tick) > 0) break;
    }
    std::fprintf(stderr, "%s: stopping\n", program_.c_str());
    Stop();
    return 0;
}

int ServeMain(int argc, char** argv, const std::string& program, int defaultPort,
              const std::function<bool(HttpApp&, const ServerOptions&, std::string& error)>& setup) {
    std::string error;
    std::optional<ServerOptions> options = ServerOptions::Parse(argc, argv, defaultPort, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(),
                     ServerOptions::Usage(program).c_str());
        return 2;
    }
    HttpApp app(program, *options);
    if (!setup(app, *options, error) || !app.Bind(error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    return app.Run();
}

}  // namespace ss::server
