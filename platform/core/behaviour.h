#pragma once
// A scene behaviour: a component that gets the frame's callbacks (see World for their order).
// A disabled behaviour, or one on an inactive object, gets no frame, step or after-frame calls.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/contact.h"
#include "platform/core/pointer_event.h"
#include "platform/core/routine.h"

namespace ss {

class Collider;
struct OpArg;

class Behaviour : public Component {
 public:
    // OnStart runs once, before the behaviour's first physics step or frame.
    virtual void OnStart() {}
    // A class that leaves one of these three as it is gets no further calls of it: the first call
    // marks it idle (the world walks hundreds of behaviours several times a frame).
    virtual void OnFrame() { idleHooks_ |= kIdleFrame; }
    virtual void OnPhysicsStep() { idleHooks_ |= kIdleStep; }
    virtual void OnAfterFrame() { idleHooks_ |= kIdleAfterFrame; }

    virtual void OnContactBegin(const Contact&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    // Pointer events on this behaviour's object (the topmost UI target under the pointer).
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}

    // Runs the routine up to its first wait. On an inactive object it is logged and dropped.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Delayed calls of a registered operation, in game seconds.
    void Invoke(const std::string& operation, float delaySeconds);
    void InvokeRepeating(const std::string& operation, float delaySeconds, float rateSeconds);
    void CancelInvoke(const std::string& operation);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& operation) const;

    // Calls a registered operation by name; false (and a log line) when there is none.
    bool CallOperation(const std::string& operation);
    bool CallOperation(const std::string& operation, const OpArg& arg);

 private:
    friend class World;
    enum IdleHook : uint8_t { kIdleFrame = 1, kIdleStep = 2, kIdleAfterFrame = 4 };
    bool started_ = false;
    uint8_t idleHooks_ = 0;
    uint64_t seq_ = 0;  // creation order: the world's list of behaviours is sorted by it
};

}  // namespace ss
