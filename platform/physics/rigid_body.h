#pragma once
// A simulated body. Its shape is made of the colliders on its object and on the child objects
// that have no body of their own; its centre of mass is their volume-weighted centre. Units:
// metres, kilograms, seconds, radians for angular velocity.
//
// The body's object follows the simulation: after every physics step its transform gets the
// body's world pose. A transform moved by code (this object or one above it) moves the body at
// the next step: a dynamic body is placed there keeping its velocity; a kinematic body travels
// there during the step, so it pushes what it meets.
//
// Fields are read at every physics step and may change at any time. Velocities, forces and
// sleep act on the simulation at once. Everything runs on the main thread.
#include <memory>

#include "platform/core/component.h"
#include "platform/physics/body_pose.h"
#include "platform/physics/force_mode.h"
#include "platform/physics/freeze.h"

namespace ss {

namespace bullet {
struct BodyState;
struct StateOf;
}  // namespace bullet

class RigidBody : public Component {
 public:
    float mass = 1;                // kg; a dynamic body needs more than 0
    float drag = 0;                // 1/s: each step v <- v / (1 + drag * dt)
    float angularDrag = 0.05f;     // 1/s: each step w <- w / (1 + angularDrag * dt)
    float maxAngularVelocity = 7;  // rad/s; the body never turns faster within a step
    bool useGravity = true;
    bool isKinematic = false;      // moved only by its transform and MovePosition/MoveRotation
    bool freezePositionX = false;  // world axes
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;  // the body's own axes
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    RigidBody();
    ~RigidBody() override;

    // The object's pose as simulated (the transform holds the same after a step).
    Vec3 Position() const;
    Quat Rotation() const;
    // Places the body (and its transform) at once, keeping its velocity; a move asked for
    // before is dropped.
    void SetPosition(Vec3 position);
    void SetRotation(Quat rotation);
    // A physics move: a kinematic body travels there during the next step, pushing what it
    // meets; a dynamic one is placed there at the next step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    Vec3 WorldCenterOfMass() const;

    // m/s of the centre of mass, and rad/s about it, in world axes.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);

    // See ForceMode for units. Relative forms take body axes. Ignored by kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    // A sleeping body stops (its velocities become 0) and is not simulated until something
    // touches it, a joint pulls it, or code wakes it, moves it or changes its velocity.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    Freeze GetFreeze() const;
    void SetFreeze(Freeze flags);

    // Between the pose before the last step (alpha 0) and after it (alpha 1), for drawing.
    BodyPose InterpolatedPose(float alpha) const;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;

 private:
    friend struct bullet::StateOf;  // the physics world's pieces reach state_
    bool Simulated() const;
    int FreezeBits() const;
    void SetPositionAndRotationNow(const BodyPose& pose);
    void AddLinear(Vec3 value, ForceMode mode);
    void AddAngular(Vec3 value, ForceMode mode);

    std::unique_ptr<bullet::BodyState> state_;
};

}  // namespace ss
