#include "app/headless_runner.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/core/world.h"

namespace ss {

uint64_t HeadlessRunner::Run() {
    const double dt = 1.0 / options_.frameRate;
    uint64_t frames = 0;
    // Whole frames until the session length is reached, counted so rounding never adds one.
    const auto total = static_cast<uint64_t>(std::ceil(options_.seconds * options_.frameRate - 1e-6));
    while (frames < total) {
        // Events due by the end of this frame arrive in it.
        script_.DeliverDue(Time::RealTime() + dt * 0.5);
        world_.Frame(dt);
        ++frames;
    }
    return frames;
}

}  // namespace ss
