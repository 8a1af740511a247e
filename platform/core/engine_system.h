#pragma once
// An engine subsystem that the frame calls at its fixed points (physics, UI events, drawing).
// Systems are owned by the World and created on first use.

namespace ss {

class EngineSystem {
 public:
    virtual ~EngineSystem() = default;
    // The frame's start, before time advances.
    virtual void FrameBegin() {}
    // The simulation step of fixed length dt, after every behaviour's OnPhysicsStep.
    virtual void PhysicsStep(float /*dt*/) {}
    // Right after PhysicsStep: deliver contact and trigger callbacks.
    virtual void AfterPhysicsStep() {}
    // The frame's input phase.
    virtual void Input() {}
    // Step 5, just before routines resume (finished HTTP requests).
    virtual void BeforeRoutines() {}
    // Windowed only; alpha in [0, 1) is how far game time is between the last two steps.
    virtual void Draw(float /*alpha*/) {}
    // Before the objects of the old scene are destroyed / after the new one is awake.
    virtual void SceneUnloading() {}
    virtual void SceneLoaded() {}
};

}  // namespace ss
