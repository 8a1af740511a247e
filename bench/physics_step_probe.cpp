/*
 * Adds up the wall time of physics steps and counts them, so a reader can divide for the mean.
 */
#include "physics_step_probe.h"

#include "platform/core/registry.h"

namespace ss::bench {

SS_REGISTER(PhysicsStepProbe, Behaviour) {}

void PhysicsStepProbe::OnStart() { StartRoutine(Watch()); }
void PhysicsStepProbe::OnPhysicsStep() { stepStart_ = std::chrono::steady_clock::now(); }

Routine PhysicsStepProbe::Watch() {
    for (;;) {
        co_await NextPhysicsStep();
        // Relies on OnPhysicsStep having stamped this same step; an older stamp would also count
        // the time between steps.
        physicsSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart_).count();
        ++steps;
    }
}

}  // namespace ss::bench
