/*
 * Runs the wrk load generator as a child process and turns its printed report into a WrkResult.
 * Start joins a Lua script with the shared report script, spawns wrk with its output going into a
 * pipe, and keeps the process id and the pipe's read end. Wait then drains that pipe, reaps the
 * child and parses the one line beginning with "ss ". Each successful Start needs a Wait, which
 * closes the pipe and collects the process.
 */
#include "bench/server_load/wrk_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace ss::load {

std::string WrkScriptDir() { return std::string(SS_SOURCE_DIR) + "/bench/server_load/wrk"; }

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool WrkRun::Start() {
    // The script and the shared report become one file, as wrk takes one script.
    static int serial = 0;
    const std::string combined =
        "/tmp/somersault-wrk-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".lua";
    {
        // The inner scope closes the stream, so the text is flushed to disk before wrk opens the
        // file.
        std::ofstream out(combined);
        out << ReadFile(WrkScriptDir() + "/" + script) << "\n" << ReadFile(WrkScriptDir() + "/report.lua");
    }
    // Connections equal threads, so each wrk thread drives one connection. The duration is rounded
    // to whole seconds: 2.4 becomes 2s and 2.5 becomes 3s.
    std::vector<std::string> args = {"wrk",
                                     "-t",
                                     std::to_string(threads),
                                     "-c",
                                     std::to_string(threads),
                                     "-d",
                                     std::to_string(static_cast<int>(seconds + 0.5)) + "s",
                                     "--timeout",
                                     "10s",
                                     "-s",
                                     combined,
                                     url};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const auto& [k, v] : environment) env.push_back(k + "=" + v);
    // These arrays point into the strings of args and env, so both must be complete first: a later
    // push_back could move the strings and leave dangling pointers.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);  // a Lua error shows in the result
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "wrk", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop in Wait would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    pid_ = pid;
    out_ = fds[0];
    return true;
}

WrkResult WrkRun::Wait() {
    WrkResult r;
    if (pid_ <= 0) {
        r.error = "wrk did not start (is it installed? scripts/bootstrap)";
        return r;
    }
    // Reading to end of file comes before waitpid, since a child blocked on a full pipe would
    // never exit.
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    const size_t at = output.find("\nss ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        r.error = "wrk failed: " + output;
        return r;
    }
    // With the newline at 10 and the next at 40, this takes 26 characters from 14, just past "ss
    // ". If no newline follows, substr stops at the end of the output.
    std::istringstream line(output.substr(at + 4, output.find('\n', at + 1) - at - 4));
    std::string field;
    std::map<std::string, double> values;
    while (line >> field) {
        const size_t eq = field.find('=');
        if (eq != std::string::npos) values[field.substr(0, eq)] = std::atof(field.c_str() + eq + 1);
    }
    r.ok = true;
    // A key absent from the report reads as 0 through operator[].
    r.seconds = values["seconds"];
    r.requests = static_cast<long>(values["requests"]);
    r.p50Ms = values["p50_us"] / 1000.0;
    r.p99Ms = values["p99_us"] / 1000.0;
    r.socketErrors =
        static_cast<long>(values["connect"] + values["read"] + values["write"] + values["timeout"]);
    r.badStatus = static_cast<long>(values["status"]);
    // Keys with the c_ prefix become counters without it, so c_hits=3 is stored as hits = 3.
    for (const auto& [k, v] : values)
        if (k.rfind("c_", 0) == 0) r.counters[k.substr(2)] = static_cast<long>(v);
    return r;
}

}  // namespace ss::load
