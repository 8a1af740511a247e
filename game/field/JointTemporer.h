#pragma once
// One point of the trampoline net: a figure's body (player or opponent) inside its trigger
// presses the point down after it; once nothing presses it, it springs back to where it
// started. Main thread only.
#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

namespace ss {

class JointTemporer : public Behaviour {
 public:
    Vec3 firstPos;         // rest position (world), taken at start
    bool entered = false;  // a figure is pressing the point

    void OnStart() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnFrame() override;
};

}  // namespace ss
