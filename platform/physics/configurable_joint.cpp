/*
 * Holds a joint's settings, checks them, and reports how far its two bodies have turned against
 * each other. Enabling hands the joint to the PhysicsWorld, disabling takes it out, and
 * destruction makes the world forget it. The simulation's side is kept in state_, which
 * CurrentRotation reads once IsConnected has confirmed it; the public fields are only the request,
 * read at the next step.
 */
#include "platform/physics/configurable_joint.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/joint_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace ss {

SS_REGISTER(ConfigurableJoint, Component) {
    // The numbers are JointMotion's values in declaration order, so a change to the enum has to be
    // repeated here.
    Registry::AddEnumNames(typeid(JointMotion), {{"Locked", 0}, {"Limited", 1}, {"Free", 2}});
    c.Field("connectedBody", &ConfigurableJoint::connectedBody)
        .Field("anchor", &ConfigurableJoint::anchor)
        .Field("axis", &ConfigurableJoint::axis)
        .Field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
        .Field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor)
        .Field("connectedAnchor", &ConfigurableJoint::connectedAnchor)
        .Field("enableCollision", &ConfigurableJoint::enableCollision)
        .Field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .Field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .Field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
        .Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
        .Field("angularYLimit", &ConfigurableJoint::angularYLimit)
        .Field("angularZLimit", &ConfigurableJoint::angularZLimit)
        .Field("angularXLimitSpring", &ConfigurableJoint::angularXLimitSpring)
        .Field("angularYZLimitSpring", &ConfigurableJoint::angularYZLimitSpring)
        .Field("angularXDrive", &ConfigurableJoint::angularXDrive)
        .Field("angularYZDrive", &ConfigurableJoint::angularYZDrive)
        .Field("targetRotation", &ConfigurableJoint::targetRotation);
}

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckLimit(DataCheck& check, const char* name, const SoftJointLimit& l) {
    if (!std::isfinite(l.limit) || !std::isfinite(l.contactDistance)) check.Fail(name, "must be finite");
    if (!std::isfinite(l.bounciness) || l.bounciness < 0 || l.bounciness > 1)
        check.Fail(name, "bounciness must be between 0 and 1");
}

void CheckSpring(DataCheck& check, const char* name, float spring, float damper) {
    if (!std::isfinite(spring) || !std::isfinite(damper) || spring < 0 || damper < 0)
        check.Fail(name, "spring and damper must be finite and 0 or more");
}

}  // namespace

// Kept out of the header because JointState is only declared there, and unique_ptr needs the
// complete type to delete it.
ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::~ConfigurableJoint() {
    if (state_ && state_->world) state_->world->ForgetJoint(*this);
}

void ConfigurableJoint::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddJoint(*this); }

void ConfigurableJoint::OnDisable() {
    if (state_ && state_->world) state_->world->RemoveJoint(*this);
}

RigidBody* ConfigurableJoint::Body() const { return GetComponent<RigidBody>(); }

// The order matters: state_ may be null, so it is tested before its members are read.
bool ConfigurableJoint::IsConnected() const { return state_ && state_->world && state_->inWorld; }

Quat ConfigurableJoint::CurrentRotation() const {
    if (!IsConnected()) return Quat::Identity();
    const Quat inBody = bullet::FromBt(state_->frameInBody.getRotation());
    const Quat inConnected = bullet::FromBt(state_->frameInConnected.getRotation());
    // Each product is the joint's frame in world space as one body carries it. The bodies come
    // from state_, not from connectedBody, because the frames belong to those bodies and the field
    // may already name another.
    const Quat a = state_->connected->Rotation() * inConnected;
    const Quat b = state_->body->Rotation() * inBody;
    // Taking a off the left leaves the turn of b in the connected frame's axes. With both frames
    // identity, a connected body turned 20° about z and this body 50° give 30° about z.
    // Normalizing removes the rounding error of the products.
    return (a.Inverse() * b).Normalized();
}

void ConfigurableJoint::CheckData(DataCheck& check) const {
    if (!connectedBody) check.Fail("connectedBody", "a joint needs the body it connects to");
    if (!Finite(anchor)) check.Fail("anchor", "must be finite");
    if (!Finite(connectedAnchor)) check.Fail("connectedAnchor", "must be finite");
    if (!Finite(axis) || axis.SqrLength() == 0) check.Fail("axis", "must be a finite, non-zero direction");
    // The cross product is zero when secondaryAxis is zero or parallel to axis: (1, 0, 0) with (2,
    // 0, 0) fails, while (1, 1, 0) gives (0, 0, 1) and passes, as it need not be square to axis. A
    // zero axis fails here too.
    if (!Finite(secondaryAxis) || Cross(axis, secondaryAxis).SqrLength() == 0)
        check.Fail("secondaryAxis", "must be a finite direction not along axis");
    const Quat& t = targetRotation;
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z) || !std::isfinite(t.w))
        check.Fail("targetRotation", "must be finite");
    CheckLimit(check, "lowAngularXLimit", lowAngularXLimit);
    CheckLimit(check, "highAngularXLimit", highAngularXLimit);
    CheckLimit(check, "angularYLimit", angularYLimit);
    CheckLimit(check, "angularZLimit", angularZLimit);
    CheckSpring(check, "angularXLimitSpring", angularXLimitSpring.spring, angularXLimitSpring.damper);
    CheckSpring(check, "angularYZLimitSpring", angularYZLimitSpring.spring, angularYZLimitSpring.damper);
    for (const auto& [name, d] :
         {std::pair{"angularXDrive", angularXDrive}, std::pair{"angularYZDrive", angularYZDrive}}) {
        CheckSpring(check, name, d.positionSpring, d.positionDamper);
        // The default maximumForce, the largest float, is finite and passes; infinity does not.
        if (!std::isfinite(d.maximumForce) || d.maximumForce < 0)
            check.Fail(name, "maximumForce must be finite and 0 or more");
    }
}

}  // namespace ss
