#pragma once
// The clock the SDK stand-ins deliver their notifications on. Their work (initialising,
// loading an ad, counting down a shown ad) finishes in a later frame, in the frame's input phase,
// like a real SDK handing results back to the main thread. A callback is due after a number of
// seconds of either clock:
//   Real: the unscaled frame time (network work, which a paused game does not hold back);
//   Game: game time, which stalls while the time scale is 0.
// A delay of 0 means the next frame's input phase, never the current call. The clock is
// process-wide; the World it runs in gets the SdkClock system on first use. Main thread only.
#include <cstdint>
#include <functional>

#include "platform/core/engine_system.h"

namespace ss {

enum class SdkTime { Real, Game };

class SdkClock : public EngineSystem {
 public:
    // Advances both clocks by this frame's times and runs what has fallen due, oldest first.
    void Input() override;

    // Runs fn once `seconds` of the chosen clock have passed. Returns an id for Cancel.
    static uint64_t After(double seconds, SdkTime clock, std::function<void()> fn);
    static void Cancel(uint64_t id);
    // Seconds this clock has advanced since the process (or Reset) began.
    static double Now(SdkTime clock);
    static size_t Pending();
    // Drops everything scheduled and sets both clocks back to 0 (a fresh process, in tests).
    static void Reset();
};

}  // namespace ss
