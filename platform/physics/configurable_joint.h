#pragma once
// Joins the body on this object to `connectedBody`. The anchors are pinned together; each
// angular axis of the joint is locked, limited or free, and can be driven by a spring towards
// `targetRotation`.
//
// The joint's axes: x along `axis`, y along `secondaryAxis` (made square to x), z = x × y, all
// in this object's local space. Angles are measured from the orientation the two bodies had
// when the joint was made, as this body's rotation relative to the connected one in those axes,
// positive counter-clockwise looking down the axis (the Quat convention). `targetRotation` is
// such a relative rotation: identity holds the starting pose, Euler (0, 0, 30) asks for 30°
// about the joint's z.
//
// Angle order: x, then y, then z; the y angle stays within ±90°, so y limits beyond 90° are cut
// to it. The angular X drive turns about x, the angular Y/Z drive about y and z.
//
// Every field is read at every physics step: targets, drives, limits and motions may change
// each frame without the joint being rebuilt. A new connectedBody, anchor or axis remakes it.
// Runs on the main thread.
#include <memory>

#include "platform/core/component.h"
#include "platform/math/quat.h"
#include "platform/physics/joint_drive.h"
#include "platform/physics/joint_motion.h"
#include "platform/physics/soft_joint_limit.h"
#include "platform/physics/soft_joint_limit_spring.h"

namespace ss {

class RigidBody;
namespace bullet {
struct JointState;
struct StateOf;
}  // namespace bullet

class ConfigurableJoint : public Component {
 public:
    RigidBody* connectedBody = nullptr;  // required; cleared if that body is destroyed
    Vec3 anchor;                         // this object's local space
    Vec3 axis = Vec3::Right();
    Vec3 secondaryAxis = Vec3::Up();
    bool autoConfigureConnectedAnchor = true;  // take connectedAnchor from the poses at creation
    Vec3 connectedAnchor;                      // connected body's local space
    bool enableCollision = false;              // whether the two bodies collide with each other

    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;
    SoftJointLimit lowAngularXLimit;   // degrees, usually negative
    SoftJointLimit highAngularXLimit;  // degrees
    SoftJointLimit angularYLimit;      // ± degrees
    SoftJointLimit angularZLimit;      // ± degrees
    SoftJointLimitSpring angularXLimitSpring;
    SoftJointLimitSpring angularYZLimitSpring;
    JointDrive angularXDrive;
    JointDrive angularYZDrive;
    Quat targetRotation;

    ConfigurableJoint();
    ~ConfigurableJoint() override;

    // The body on this object (null if there is none).
    RigidBody* Body() const;
    // Whether the joint is in the simulation (both bodies are).
    bool IsConnected() const;
    // This body's rotation relative to the connected one since the joint was made, in the
    // joint's axes: what targetRotation compares against. Identity while not connected.
    Quat CurrentRotation() const;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;

 private:
    friend struct bullet::StateOf;  // the physics world's pieces reach state_
    std::unique_ptr<bullet::JointState> state_;
};

}  // namespace ss
