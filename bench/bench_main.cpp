#include <benchmark/benchmark.h>

#include "child_process.h"

int main(int argc, char** argv) {
    // A copy of this program that only starts another one (see child_process.h).
    int status = 0;
    if (ss::bench::RunChildMain(argc, argv, status)) return status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
