/*
 * Runs each routine from Start to its first wait, then resumes it from the frame or physics pass
 * in which its wait is over. Each routine has one heap-allocated state, which its coroutine
 * promise points back to. Ending a routine marks it finished and destroys its frame as soon as it
 * is suspended; the entry itself stays in the list until the end of a pass.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/time.h"

namespace ss {

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->handle = routine.Release();
    state->owner = &owner;
    // Must be set before the first resume: the routine's first co_await writes its wait through
    // this pointer.
    state->handle.promise().state = state.get();
    // The raw pointer stays good if the routine starts others and the vector grows, since only the
    // unique_ptrs move.
    RoutineState* s = state.get();
    states_.push_back(std::move(state));
    s->running = true;
    s->handle.resume();
    s->running = false;
    // Covers both a routine that ran to its end and one that was stopped while it ran.
    if (s->finished || s->handle.done()) Finish(*s);
    return RoutineHandle{s->id};
}

void RoutineScheduler::Finish(RoutineState& s) {
    s.finished = true;
    // A coroutine may only be destroyed while suspended. One that stops itself, or whose owner is
    // stopped from inside it, is only marked here; the code that resumed it calls Finish again
    // once control is back.
    if (s.running) return;  // destroyed once it suspends
    if (s.handle) {
        s.handle.destroy();
        s.handle = {};
    }
}

void RoutineScheduler::Stop(RoutineHandle h) {
    for (auto& s : states_)
        if (s->id == h.id && !s->finished) Finish(*s);
}

void RoutineScheduler::StopOwnedBy(const Behaviour& owner) {
    for (auto& s : states_)
        if (s->owner == &owner && !s->finished) Finish(*s);
}

// Finished entries are erased later, so an unknown id and a finished one get the same answer.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    for (auto& s : states_)
        if (s->id == h.id) return !s->finished;
    return false;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(states_.begin(), states_.end(), [](auto& s) { return !s->finished; }));
}

void RoutineScheduler::ResumeFrameWaits() { ResumeMatching(false); }
void RoutineScheduler::ResumePhysicsWaits() { ResumeMatching(true); }

void RoutineScheduler::ResumeMatching(bool physics) {
    // Entries are only appended during the loop and erased after it, so indexes below n stay
    // valid.
    const size_t n = states_.size();  // routines started during this pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = states_[i].get();
        if (s->finished || s->running) continue;
        const Wait& w = s->wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::PhysicsStep:
                ready = physics && Time::PhysicsStepCount() > w.stamp;
                break;
            case WaitKind::Frame:
                ready = !physics && Time::FrameCount() > w.stamp;
                break;
            case WaitKind::GameTime:
                ready = !physics && Time::GameTime() >= w.until;
                break;
            case WaitKind::RealTime:
                ready = !physics && Time::RealTime() >= w.until;
                break;
            case WaitKind::Until:
                ready = !physics && (!w.condition || w.condition());
                break;
            // No wait was recorded, so the routine simply goes on at the next frame pass.
            case WaitKind::None:
                ready = !physics;
                break;
        }
        // Checked again because the condition just called may have stopped this very routine,
        // which destroys its frame.
        if (!ready || s->finished) continue;
        // Cleared before resuming, as the routine records its next wait while it runs; clearing
        // afterwards would lose it.
        s->wait = Wait{};
        s->running = true;
        s->handle.resume();
        s->running = false;
        if (s->finished || s->handle.done()) Finish(*s);
    }
    std::erase_if(states_, [](auto& s) { return s->finished && !s->running && !s->handle; });
}

// Destroys the frames directly, without the check for running, so it must not be called from
// inside a routine.
void RoutineScheduler::Clear() {
    for (auto& s : states_)
        if (s->handle) s->handle.destroy();
    states_.clear();
}

}  // namespace ss
