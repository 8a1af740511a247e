// The windowed game as a whole process, started the way a player starts it, against the floor:
// somersault_clear_window, an SDL2 + GLES 3 program that opens the same window and only clears
// and presents (bench/floor). Both need a display (xvfb-run under CI).
//   BM_WindowedStart          process start to the first frame shown (and the exit right
//                             after it, --seconds 0), the game against the floor, in turn;
//                             counters game_ms, floor_ms (medians), x_floor; goal: at most 1.3.
//   BM_WindowedCores/menu     CPU cores kept busy by the game paced at its 60 frames a second:
//   BM_WindowedCores/play     the CPU time of all its threads over the wall time, between a short
//                             and a long run so start-up drops out; counters cores, fps, and the
//                             floor's cores for reference; goal: cores at most 2.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/prefs/pref_store.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

// A data directory of a player who has started the game before, on `level`.
class DataDir {
 public:
    explicit DataDir(int level) {
        char pattern[] = "/tmp/somersault-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        path_ = pattern;
        const bench::ChildRun first =
            bench::Run({bench::Sibling("somersault"), "--headless", "--seconds", "0", "--data-dir", path_});
        if (first.status != 0) return;
        PrefStore store;
        if (!store.Open(path_ + "/prefs.sqlite")) return;
        store.SetInt("level", level);
        ready_ = true;
    }
    ~DataDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    bool Ready() const { return ready_; }
    const std::string& Path() const { return path_; }

 private:
    std::string path_;
    bool ready_ = false;
};

std::string Why(const char* what) {
    if (!std::getenv("DISPLAY")) return std::string(what) + ": no display (run under xvfb-run)";
    return std::string(what) +
           ": the game or the floor did not run (build both: somersault, "
           "somersault_clear_window)";
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::vector<std::string> Game(const DataDir& data, double seconds, const std::string& script = {},
                              const std::string& report = {}) {
    std::vector<std::string> args = {
        bench::Sibling("somersault"), "--mute", "--window", "540x960", "--data-dir", data.Path(), "--seconds",
        std::to_string(seconds)};
    if (!script.empty()) args.insert(args.end(), {"--input", script});
    if (!report.empty()) args.insert(args.end(), {"--report", report});
    return args;
}

std::vector<std::string> Floor(double seconds) {
    return {bench::Sibling("somersault_clear_window"), "--window", "540x960", "--seconds",
            std::to_string(seconds)};
}

void BM_WindowedStart(benchmark::State& state) {
    DataDir data(0);
    if (!data.Ready() || !std::getenv("DISPLAY")) return state.SkipWithError(Why("start").c_str());
    // The first start of each fills the disk cache.
    bench::Run(Game(data, 0));
    bench::Run(Floor(0));
    std::vector<double> game, floor;
    for (auto _ : state) {
        const bench::ChildRun g = bench::Run(Game(data, 0));
        const bench::ChildRun f = bench::Run(Floor(0));
        if (g.status != 0 || f.status != 0) return state.SkipWithError(Why("start").c_str());
        game.push_back(g.wallSeconds);
        floor.push_back(f.wallSeconds);
        state.SetIterationTime(g.wallSeconds);
    }
    const double gameMs = Median(game) * 1e3, floorMs = Median(floor) * 1e3;
    state.counters["game_ms"] = gameMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = floorMs > 0 ? gameMs / floorMs : 0;
    state.SetLabel("goal: x_floor at most 1.3");
}
BENCHMARK(BM_WindowedStart)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

int Frames(const std::string& report) {
    std::ifstream in(report);
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    return json.is_object() && json.contains("frames") && json["frames"].is_number()
               ? json["frames"].get<int>()
               : 0;
}

// Play: the first flip level; Play pressed, then a hold of 0.6 s every 2 s, so the figure spins.
std::string PlayScript(const std::string& dir) {
    const std::string path = dir + "/play.txt";
    std::ofstream out(path);
    out << "0.3 click Canvas/MainPanel/Play\n";
    for (int i = 0; i < 8; ++i) out << 2 + 2 * i << " down 540 1300\n" << 2.6 + 2 * i << " up 540 1300\n";
    return path;
}

void BM_WindowedCores(benchmark::State& state, bool play) {
    constexpr double kShort = 2, kLong = 8;
    DataDir data(play ? 1 : 0);
    if (!data.Ready() || !std::getenv("DISPLAY")) return state.SkipWithError(Why("cores").c_str());
    const std::string script = play ? PlayScript(data.Path()) : std::string();
    const std::string shortReport = data.Path() + "/short.json", longReport = data.Path() + "/long.json";
    std::vector<double> cores, fps, floorCores;
    for (auto _ : state) {
        const bench::ChildRun a = bench::Run(Game(data, kShort, script, shortReport));
        const bench::ChildRun b = bench::Run(Game(data, kLong, script, longReport));
        const bench::ChildRun c = bench::Run(Floor(kShort));
        const bench::ChildRun d = bench::Run(Floor(kLong));
        if (a.status != 0 || b.status != 0 || c.status != 0 || d.status != 0)
            return state.SkipWithError(Why("cores").c_str());
        const double wall = b.wallSeconds - a.wallSeconds;
        cores.push_back((b.cpuSeconds - a.cpuSeconds) / wall);
        fps.push_back((Frames(longReport) - Frames(shortReport)) / wall);
        floorCores.push_back((d.cpuSeconds - c.cpuSeconds) / (d.wallSeconds - c.wallSeconds));
        state.SetIterationTime(wall);
    }
    state.counters["cores"] = Median(cores);
    state.counters["fps"] = Median(fps);
    state.counters["floor_cores"] = Median(floorCores);
    state.SetLabel("goal: cores at most 2 at 60 fps");
}
BENCHMARK_CAPTURE(BM_WindowedCores, menu, false)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowedCores, play, true)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ss
