#include "game/screens/TimeRecorder.h"

#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"

namespace ss {

TimeRecorder* TimeRecorder::_instance = nullptr;

SS_REGISTER(TimeRecorder, Behaviour) { c.Field("timer", &TimeRecorder::timer); }

SS_STATIC_RESET(TimeRecorder) { TimeRecorder::_instance = nullptr; }

void TimeRecorder::OnCreate() { _instance = this; }

void TimeRecorder::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

// Game time, so the clock stops with the game (skin screen, photo stops, pauses).
void TimeRecorder::OnAfterFrame() { timer += Time::DeltaTime(); }

}  // namespace ss
