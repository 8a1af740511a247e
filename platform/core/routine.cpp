/*
 * Turns each co_await into a Wait record on the routine's scheduler entry. Deadlines and counts
 * are taken at the moment of suspension, and the scheduler later compares them with the current
 * time or count.
 */
#include "platform/core/routine.h"

#include <exception>

#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends; the frame goes on.
    try {
        // Rethrows the exception in flight to learn its type. Once this returns normally, the
        // coroutine goes to its final suspend and the scheduler sees it as done.
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine ended by an exception: ", e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    if (h.promise().state) h.promise().state->wait = Make();
}

Wait WaitGameSeconds::Make() const { return {WaitKind::GameTime, Time::GameTime() + seconds, 0, {}}; }
Wait WaitRealSeconds::Make() const { return {WaitKind::RealTime, Time::RealTime() + seconds, 0, {}}; }
// A routine suspended in frame 10 gets stamp 10 and resumes when the count is above 10, so never
// in the same frame.
Wait NextFrame::Make() const { return {WaitKind::Frame, 0, Time::FrameCount(), {}}; }
Wait NextPhysicsStep::Make() const { return {WaitKind::PhysicsStep, 0, Time::PhysicsStepCount(), {}}; }
Wait WaitUntil::Make() const { return {WaitKind::Until, 0, 0, condition}; }
Wait WaitRoutine::Make() const {
    RoutineHandle h = handle;
    // A routine that already ended, or an empty handle, counts as not running, so this wait ends
    // at the next frame pass.
    return {WaitKind::Until, 0, 0, [h] { return !World::Current().Routines().IsRunning(h); }};
}

}  // namespace ss
