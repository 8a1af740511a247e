#pragma once
// The tutorial hint's tap: a slow-motion turn lasting 5 s of game time. The budget is never
// refilled, so later taps only put time back to normal. The rest is a keyboard rig for trying
// joint poses during development: S and D spin the hips, holding A pulls the joints into a tuck,
// releasing it throws the figure into a fast spin and lets the joints go back. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class ConfigurableJoint;
class Object;
class RigidBody;

class TouchKontroller : public Behaviour {
 public:
    float timer = 5;  // slow-motion budget
    Object* shoulder_R = nullptr;
    Object* shoulder_L = nullptr;
    Object* spine = nullptr;
    Object* upperLeg_L = nullptr;
    Object* upperLeg_R = nullptr;
    Object* lowerLeg_L = nullptr;
    Object* lowerLeg_R = nullptr;
    Object* foot_L = nullptr;
    Object* foot_R = nullptr;
    Object* hips = nullptr;
    bool basildi = false;   // rig phase: A held
    bool basildi2 = false;  // rig phase: A released, the joints go back
    float speed = 1;        // rig rate factor

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

 private:
    Routine OneTurn();
    ConfigurableJoint* shoulderR_ = nullptr;
    ConfigurableJoint* shoulderL_ = nullptr;
    ConfigurableJoint* spine_ = nullptr;
    ConfigurableJoint* upperLegL_ = nullptr;
    ConfigurableJoint* upperLegR_ = nullptr;
    ConfigurableJoint* lowerLegL_ = nullptr;
    ConfigurableJoint* lowerLegR_ = nullptr;
    ConfigurableJoint* footL_ = nullptr;
    ConfigurableJoint* footR_ = nullptr;
    RigidBody* hipsBody_ = nullptr;
};

}  // namespace ss
