/*
 * Spawns programs with posix_spawnp and reaps them with waitpid. Start keeps the child's pid in
 * pid_, which Running, Stop and the destructor share; -1 there means no child is left to signal or
 * wait for. Capture stands apart: it touches no member, drains the child's output through a pipe
 * and blocks until the child ends.
 */
#include "bench/server_load/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace ss::load {

namespace {

// The pointers lead into the strings of `args`, so that vector must stay alive and unchanged until
// the spawn call returns. The closing null marks the end of the list.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Stop(SIGKILL, 5);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logFile) {
    std::vector<std::string> args = argv;
    std::vector<char*> raw = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = logFile.empty() ? "/dev/null" : logFile.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Comes after descriptor 1 is opened, so that 2 copies the log and both streams share one
    // file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawnp(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

bool ChildProcess::Capture(const std::vector<std::string>& argv, std::string& output) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> raw = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must be closed before the loop below, or read would never report
    // end of file.
    close(fds[1]);
    output.clear();
    if (rc == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG gives 0 while the child still runs. Once the child is reaped its pid may be reused,
    // so pid_ is cleared and a later Stop signals nobody.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

int ChildProcess::Stop(int signal, double waitSeconds) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    int status = 0;
    // Polls every 10 ms; past the deadline it sends SIGKILL and waits without a limit, so no
    // zombie stays behind.
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ss::load
