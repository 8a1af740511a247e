#pragma once
// A behaviour that times the physics step it sits beside: it stamps the clock in its own physics
// callback (placed last in a scene, the last one before the simulation step) and again when a
// routine waiting for the step resumes (right after the step and its contact callbacks).
#include <chrono>

#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

namespace ss::bench {

class PhysicsStepProbe : public Behaviour {
 public:
    double physicsSeconds = 0;
    long steps = 0;

    void OnStart() override;
    void OnPhysicsStep() override;

 private:
    Routine Watch();
    std::chrono::steady_clock::time_point stepStart_;
};

}  // namespace ss::bench
