/*
 * Starts programs with fork and exec and measures them by the resource figures wait4 returns for
 * that child. Run measures its child directly. RunForPeakMemory puts a fresh copy of the benchmark
 * program in between: RunChildMain in that copy starts the real program and writes its peak memory
 * and exit status as one line into a pipe, which the first process reads.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace ss::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The pointers lead into the strings of args, which must outlive the result and stay unchanged.
// execv needs the null at the end.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Forks and execs with stdin and stderr on /dev/null and stdout on `out`; -1 when it failed.
pid_t Start(std::vector<std::string> args, int out) {
    // Built before the fork, so the child allocates nothing between fork and exec.
    std::vector<char*> argv = Argv(args);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(out >= 0 ? out : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails, so such a program reports status 127. _exit skips the exit
    // handlers and leaves stdio buffers copied from the parent unwritten.
    _exit(127);
}

}  // namespace

std::string Sibling(const std::string& name) {
    std::error_code ec;
    // If the link can't be read, its path is empty and the bare name comes back.
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name).string();
}

ChildRun Run(const std::vector<std::string>& args) {
    ChildRun run;
    const auto start = Clock::now();
    const pid_t pid = Start(args, -1);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // A child ended by a signal reports -1, with its times still filled in.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ChildRun RunForPeakMemory(const std::vector<std::string>& args) {
    ChildRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    std::vector<std::string> helper = {Sibling("somersault_bench"), "--run-child"};
    helper.insert(helper.end(), args.begin(), args.end());
    const auto start = Clock::now();
    const pid_t pid = Start(helper, pipeFds[1]);
    // The read loop ends only when every write end is closed, so this process has to drop its own
    // first or it would wait forever.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return run;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The helper's rusage includes the child it waited for.
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    long peakKb = 0;
    int childStatus = -1;
    if (WIFEXITED(status) && std::sscanf(text.c_str(), "%ld %d", &peakKb, &childStatus) == 2) {
        run.status = childStatus;
        // The peak comes in units of 1024 bytes: 50000 becomes 51.2.
        run.peakRssMb = static_cast<double>(peakKb) * 1024.0 / 1e6;
    }
    return run;
}

bool RunChildMain(int argc, char** argv, int& status) {
    if (argc < 3 || std::strcmp(argv[1], "--run-child") != 0) return false;
    std::vector<std::string> args(argv + 2, argv + argc);
    const pid_t pid = Start(args, -1);
    int childStatus = 0;
    rusage usage{};
    // Stands if the program can't be started or waited for. The function returns true even then,
    // so main exits without running benchmarks.
    status = 1;
    if (pid < 0 || wait4(pid, &childStatus, 0, &usage) != pid) return true;
    // RunForPeakMemory parses this line, so both formats must change together. The program's own
    // status travels here, while the helper itself exits with 0.
    std::printf("%ld %d\n", usage.ru_maxrss, WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : -1);
    status = 0;
    return true;
}

}  // namespace ss::bench
