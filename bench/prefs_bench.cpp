// Store writes happen inside frames (coins per flip, flags on menu open), so each must cost well
// under a millisecond even at its slow tail. Each write is timed on its own and the percentiles
// are reported as counters, in microseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/pref_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class TempStore {
 public:
    TempStore() {
        char tmpl[] = "/tmp/ss_prefs_bench_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        persistent_ = store_.Open(dir_ / "prefs.sqlite");
    }
    ~TempStore() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    ss::PrefStore& Store() { return store_; }
    bool Persistent() const { return persistent_; }

 private:
    fs::path dir_;
    ss::PrefStore store_;
    bool persistent_ = false;
};

// A spread of keys like the game's own: a few hot ones and indexed flags.
std::vector<std::string> Keys() {
    std::vector<std::string> keys = {"money", "level", "PlayerName", "Poseselected"};
    for (int i = 0; i < 60; ++i) keys.push_back("skinunlocked" + std::to_string(i));
    return keys;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    // The rare slow write is the log being folded back into the main file (with a sync).
    state.counters["over_1ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
    state.counters["max_us"] = micros.back();
}

template <class Write>
void TimedWrites(benchmark::State& state, Write write) {
    TempStore temp;
    if (!temp.Persistent()) {
        state.SkipWithError("cannot open a store file in /tmp");
        return;
    }
    const std::vector<std::string> keys = Keys();
    std::vector<double> micros;
    int32_t n = 0;
    for (auto _ : state) {
        const std::string& key = keys[static_cast<size_t>(n) % keys.size()];
        auto t0 = Clock::now();
        write(temp.Store(), key, n);
        auto t1 = Clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++n;
    }
    ReportPercentiles(state, micros);
}

void BM_PrefStoreSetInt(benchmark::State& state) {
    TimedWrites(state, [](ss::PrefStore& s, const std::string& key, int32_t n) { s.SetInt(key, n); });
}
BENCHMARK(BM_PrefStoreSetInt)->Iterations(20000);

void BM_PrefStoreSetString(benchmark::State& state) {
    TimedWrites(state, [](ss::PrefStore& s, const std::string& key, int32_t n) {
        s.SetString(key, "Player " + std::to_string(n));
    });
}
BENCHMARK(BM_PrefStoreSetString)->Iterations(20000);

void BM_PrefStoreGetInt(benchmark::State& state) {
    TempStore temp;
    const std::vector<std::string> keys = Keys();
    for (const std::string& k : keys) temp.Store().SetInt(k, 1);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(temp.Store().GetInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_PrefStoreGetInt);

}  // namespace
