#pragma once
// Runs other programs from the benchmarks (the game binary, the clear-only floor) and reports
// what the system counted for that one process: wall time, CPU time of all its threads, peak
// resident memory. Output is dropped.
#include <string>
#include <vector>

namespace ss::bench {

struct ChildRun {
    int status = -1;  // exit status, or -1 when it could not be started or did not exit
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system, every thread
    double peakRssMb = 0;   // 10^6 bytes; only from RunForPeakMemory
};

// Runs args[0] with the arguments that follow and waits for it.
ChildRun Run(const std::vector<std::string>& args);
// The same, with the child's peak resident memory. A child's peak starts at its parent's (the
// address space it was forked from counts until it execs), so the command is started by a fresh
// copy of this program, which is small (see RunChildMain); its start-up is in the wall time.
ChildRun RunForPeakMemory(const std::vector<std::string>& args);

// The program next to this one in the build tree (the game, the floor).
std::string Sibling(const std::string& name);

// main()'s first step: `somersault_bench --run-child PROGRAM ARGS...` runs the program, prints
// its peak resident memory in kB and its exit status, and returns true; else returns false.
bool RunChildMain(int argc, char** argv, int& status);

}  // namespace ss::bench
