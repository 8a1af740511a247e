#pragma once
// A real HTTP server on a free loopback port, run on its own thread for the length of a test.
// Register handlers on `server` before Start().
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace ss::test {

class LoopbackServer {
 public:
    LoopbackServer() = default;
    // An HTTPS server with the given certificate and key (the server takes both over).
    LoopbackServer(X509* cert, EVP_PKEY* key) : owned_(new httplib::SSLServer(cert, key)), server(*owned_) {}
    ~LoopbackServer() { Stop(); }

    // Binds 127.0.0.1 on a free port and returns once the server accepts connections.
    bool Start() {
        // One request a connection, so stopping never waits for a kept-alive one to time out.
        server.set_keep_alive_max_count(1);
        signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer must not end the tests
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    void Stop() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    // A loopback port that nothing listens on (it was free a moment ago).
    static int ClosedPort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int p = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            p = ntohs(a.sin_port);
        close(fd);
        return p;
    }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

 private:
    std::unique_ptr<httplib::Server> owned_ = std::make_unique<httplib::Server>();

 public:
    httplib::Server& server = *owned_;
    int port = 0;

 private:
    std::thread thread_;
};

}  // namespace ss::test
