#pragma once
// A program of ours or a tool (a server, wrk) run as a child process for the load runs.
#include <sys/types.h>

#include <string>
#include <vector>

namespace ss::load {

class ChildProcess {
 public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (searched on PATH) with its output into `logFile` ("" throws it away).
    bool Start(const std::vector<std::string>& argv, const std::string& logFile = "");
    // Runs to its end and gives its standard output; false when it could not run or failed.
    static bool Capture(const std::vector<std::string>& argv, std::string& output);

    bool Running();
    // Sends the signal and waits up to `waitSeconds`; the exit status, or -1 when it ended by a
    // signal or had to be killed.
    int Stop(int signal, double waitSeconds = 30);
    pid_t Pid() const { return pid_; }

 private:
    pid_t pid_ = -1;
};

}  // namespace ss::load
