#pragma once
// A world for tests: a simulated clock and helpers to run frames.
#include <string>
#include <vector>

#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"

namespace ss::test {

// Each test starts like a fresh process: class statics reset, an empty in-memory store.
class TestWorld {
 public:
    TestWorld() { Reset(); }
    ~TestWorld() { Reset(); }
    World world;

    void RunFrames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }
    static void Reset() {
        Statics::ResetAll();
        Prefs::Use(nullptr);
    }

    // Runs whole frames until at least `seconds` of real time have passed.
    void RunFor(double seconds, double dt = 1.0 / 60.0) {
        double end = Time::RealTime() + seconds - 1e-9;
        while (Time::RealTime() < end) world.Frame(dt);
    }
};

// A shared journal that probe behaviours write their callbacks into.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

}  // namespace ss::test
