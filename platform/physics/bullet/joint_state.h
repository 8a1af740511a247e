#pragma once
// The simulation side of a ConfigurableJoint: a Bullet 6-dof constraint whose linear axes are
// locked and whose angular axes carry the joint's limits, with the drives as implicit springs
// solved inside the constraint solver (see DriveConstraint). Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/math/vec3.h"
#include "platform/physics/bullet/drive_constraint.h"
#include "platform/physics/bullet/joint_settings.h"

namespace ss {
class ConfigurableJoint;
class PhysicsWorld;
class RigidBody;
}  // namespace ss

namespace ss::bullet {

struct BodyState;

struct JointState {
    PhysicsWorld* world = nullptr;  // null once the world is gone
    bool live = false;

    std::unique_ptr<DriveConstraint> constraint;
    bool inWorld = false;
    RigidBody* body = nullptr;       // as built: the body on the joint's object (Bullet's B)
    RigidBody* connected = nullptr;  // as built: the connected body (Bullet's A)
    btTransform frameInBody = btTransform::getIdentity();       // joint frame, object space
    btTransform frameInConnected = btTransform::getIdentity();  // the same frame at creation
    Vec3 comBody, comConnected;  // centres of mass the Bullet frames were made with

    // What the constraint was built from; a change remakes it.
    Vec3 builtAnchor, builtAxis, builtSecondary, builtConnectedAnchor;
    bool builtAuto = true;
    bool builtCollision = false;

    JointSettings applied;
    bool hasApplied = false;

    // Makes the constraint between the two bodies' current poses.
    void Build(const ConfigurableJoint& joint, RigidBody& own, const BodyState& ownState, RigidBody& other,
               const BodyState& otherState);
    // Keeps the Bullet frames in step with the bodies' centres of mass.
    void RefreshFrames(Vec3 bodyCom, Vec3 connectedCom);
    // Gives the joint's limits and drives to the constraint; dt is the coming step.
    void Apply(const ConfigurableJoint& joint, float dt);
    bool NeedsRebuild(const ConfigurableJoint& joint) const;

 private:
    void ApplyAxis(int axis, const JointSettings& s);
    void ApplySoftLimits(const JointSettings& s, float dt);
    btVector3 equilibrium_{0, 0, 0};
};

}  // namespace ss::bullet
