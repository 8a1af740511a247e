#pragma once
// One of our server programs run as a separate process on a free loopback port, as a deployment
// runs it: started with --listen and --data, ready once /livez answers, ended by a signal.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"

namespace ss::test {

class ServerProcess {
 public:
    ServerProcess(std::string program, std::string dataDir, std::vector<std::string> extra = {})
        : program_(std::move(program)), dataDir_(std::move(dataDir)), extra_(std::move(extra)) {}
    ~ServerProcess() {
        if (pid_ > 0) Signal(SIGKILL);
    }

    // Starts it and waits (up to 10 s) until /livez answers; false if it never does.
    bool Start() {
        if (port == 0) port = LoopbackServer::ClosedPort();
        std::vector<std::string> args = {program_, "--listen", "127.0.0.1:" + std::to_string(port),
                                         "--quiet"};
        // No data directory: the extra arguments (or the environment) name the database.
        if (!dataDir_.empty()) args.insert(args.end(), {"--data", dataDir_});
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 1000; ++i) {
            httplib::Client c("127.0.0.1", port);
            c.set_connection_timeout(0, 100000);
            if (auto r = c.Get("/livez"); r && r->status == 200) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Sends the signal and returns the exit status (-1: ended by a signal).
    int Signal(int sig) {
        if (pid_ <= 0) return -1;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;

 private:
    std::string program_, dataDir_;
    std::vector<std::string> extra_;
    pid_t pid_ = -1;
};

}  // namespace ss::test
