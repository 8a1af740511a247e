#include "platform/sdk/sdk_clock.h"

#include <algorithm>
#include <vector>

#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace ss {
namespace {

struct Due {
    uint64_t id;
    double at;
    SdkTime clock;
    std::function<void()> fn;
};

struct ClockState {
    double real = 0;
    double game = 0;
    uint64_t nextId = 1;
    std::vector<Due> pending;
};

ClockState& S() {
    static ClockState s;
    return s;
}

}  // namespace

SS_STATIC_RESET(SdkClock) { SdkClock::Reset(); }

void SdkClock::Input() {
    ClockState& s = S();
    s.real += Time::UnscaledDeltaTime();
    s.game += Time::DeltaTime();
    // Only what was scheduled before this pass runs now, so a zero delay always means a later
    // frame. Handlers may schedule and cancel freely while the due ones run.
    const uint64_t lastId = s.nextId;
    std::vector<Due> due;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        const double now = it->clock == SdkTime::Real ? s.real : s.game;
        if (it->id < lastId && it->at <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = s.pending.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.id < b.id; });
    for (Due& d : due) d.fn();
}

uint64_t SdkClock::After(double seconds, SdkTime clock, std::function<void()> fn) {
    // The World in use needs the system that advances this clock.
    if (World::Exists()) World::Current().GetSystem<SdkClock>();
    ClockState& s = S();
    const uint64_t id = s.nextId++;
    s.pending.push_back(Due{id, Now(clock) + std::max(0.0, seconds), clock, std::move(fn)});
    return id;
}

void SdkClock::Cancel(uint64_t id) {
    std::erase_if(S().pending, [id](const Due& d) { return d.id == id; });
}

double SdkClock::Now(SdkTime clock) { return clock == SdkTime::Real ? S().real : S().game; }

size_t SdkClock::Pending() { return S().pending.size(); }

void SdkClock::Reset() { S() = ClockState{}; }

}  // namespace ss
