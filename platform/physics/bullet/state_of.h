#pragma once
// The simulation state behind each physics component, for the pieces of the physics world.
// Private to platform/physics.
#include "platform/physics/bullet/body_state.h"
#include "platform/physics/bullet/collider_state.h"
#include "platform/physics/bullet/joint_state.h"
#include "platform/physics/collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"

namespace ss::bullet {

struct StateOf {
    static BodyState& Get(RigidBody& b) { return *b.state_; }
    static ColliderState& Get(Collider& c) { return *c.state_; }
    static JointState& Get(ConfigurableJoint& j) { return *j.state_; }
    static std::unique_ptr<BodyState>& Slot(RigidBody& b) { return b.state_; }
    static std::unique_ptr<ColliderState>& Slot(Collider& c) { return c.state_; }
    static std::unique_ptr<JointState>& Slot(ConfigurableJoint& j) { return j.state_; }
    // Enabled and registered with the world.
    static bool Live(const RigidBody* b) { return b && b->state_ && b->state_->live; }
    static uint32_t IdOf(const Collider& c) { return c.state_->id; }
    // The velocity a body's centre of mass had as the last step began (zero while static).
    static Vec3 StepVelocityOf(const Collider& c) {
        RigidBody* b = c.AttachedRigidBody();
        return b ? b->state_->stepVelocity : Vec3{};
    }
};

}  // namespace ss::bullet
