#pragma once
// Routines: C++20 coroutines that the frame resumes. A routine belongs to the behaviour that
// started it (Behaviour::StartRoutine); starting runs it at once up to its first wait. It ends
// when it returns, when stopped by handle, or when its object is deactivated or destroyed.
//
//   Routine Finish() {
//       co_await WaitRealSeconds(0.2f);   // real time: runs even at time scale 0
//       ...
//   }
//
// Waits: WaitGameSeconds (scaled time; stalls while the time scale is 0), WaitRealSeconds,
// NextFrame, NextPhysicsStep, WaitUntil(predicate), WaitRoutine(handle). All run on the main
// thread; game-time, real-time, frame and condition waits resume after the frame's updates,
// physics-step waits right after each physics step.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace ss {

struct RoutineState;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine frame to the scheduler.
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

 private:
    Handle h_;
};

enum class WaitKind { None, Frame, PhysicsStep, GameTime, RealTime, Until };

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;    // game or real seconds
    uint64_t stamp = 0;  // frame or physics step count at suspension
    std::function<bool()> condition;
};

// Base of every awaitable: records the wait on the routine's scheduler entry.
struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
    virtual Wait Make() const = 0;
    virtual ~WaitAwaiter() = default;
};

struct WaitGameSeconds : WaitAwaiter {
    explicit WaitGameSeconds(double s) : seconds(s) {}
    double seconds;
    Wait Make() const override;
};
struct WaitRealSeconds : WaitAwaiter {
    explicit WaitRealSeconds(double s) : seconds(s) {}
    double seconds;
    Wait Make() const override;
};
struct NextFrame : WaitAwaiter {
    Wait Make() const override;
};
struct NextPhysicsStep : WaitAwaiter {
    Wait Make() const override;
};
struct WaitUntil : WaitAwaiter {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    Wait Make() const override;
};
// Until another routine has finished (or was stopped).
struct WaitRoutine : WaitAwaiter {
    explicit WaitRoutine(RoutineHandle h) : handle(h) {}
    RoutineHandle handle;
    Wait Make() const override;
};

}  // namespace ss
