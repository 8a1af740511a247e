#pragma once
// Runs the real game executable as a user would and collects its exit status and output.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ss::test {

struct GameRun {
    int status = -1;
    std::string out;
};

enum class Stderr { Merge, Drop };

// launcher, when given, goes in front of the executable (a command that runs it, e.g. setpriv).
inline GameRun RunGame(const std::string& args, Stderr err = Stderr::Merge,
                       const std::string& launcher = "") {
    // The display libraries keep a little memory to the end; the leak checker is told so.
    const std::string env =
        std::getenv("LSAN_OPTIONS") ? "" : "LSAN_OPTIONS=suppressions=" SS_SOURCE_DIR "/tests/lsan.supp ";
    const std::string cmd = env + launcher + std::string(SS_BINARY) + " " + args +
                            (err == Stderr::Merge ? " 2>&1" : " 2>/dev/null");
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

}  // namespace ss::test
