/*
 * Turns calls on a body into changes of its Bullet body, reached through state_, which the physics
 * world's pieces share. Velocity and force setters take one path: drop the call if the body is not
 * simulated or the value not finite, Prepare the body, stop if it is kinematic, then act and wake
 * it. Direct placement writes the transform and Bullet together, while Move calls on a simulated
 * body wait in state_ for the step. Without a simulated body, poses come from the transform and
 * velocities read as zero.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/bullet/body_state.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/scene_pose.h"
#include "platform/physics/physics_world.h"

namespace ss {

SS_REGISTER(RigidBody, Component) {
    // The fields are the body's settings; velocities, pending moves and the rest of state_ are not
    // registered.
    c.Field("mass", &RigidBody::mass)
        .Field("drag", &RigidBody::drag)
        .Field("angularDrag", &RigidBody::angularDrag)
        .Field("maxAngularVelocity", &RigidBody::maxAngularVelocity)
        .Field("useGravity", &RigidBody::useGravity)
        .Field("isKinematic", &RigidBody::isKinematic)
        .Field("freezePositionX", &RigidBody::freezePositionX)
        .Field("freezePositionY", &RigidBody::freezePositionY)
        .Field("freezePositionZ", &RigidBody::freezePositionZ)
        .Field("freezeRotationX", &RigidBody::freezeRotationX)
        .Field("freezeRotationY", &RigidBody::freezeRotationY)
        .Field("freezeRotationZ", &RigidBody::freezeRotationZ);
}

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// True means the caller must drop the value. One NaN or infinite component is enough, since Bullet
// would carry it on into the body's pose and velocity.
bool Rejected(const RigidBody& b, Vec3 v, const char* what) {
    if (Finite(v)) return false;
    Log::Warn("RigidBody on ", b.GetObject().Path(), ": ignoring a ", what, " that is not finite");
    return true;
}

}  // namespace

// Defined here, like the destructor, because the unique_ptr needs the full BodyState, which the
// header only declares.
RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // Does not ask for live, unlike Simulated(), so a body that is no longer live but still has a
    // world is forgotten too.
    if (state_ && state_->world) state_->world->ForgetBody(*this);
}

void RigidBody::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisable() {
    if (state_ && state_->world) state_->world->RemoveBody(*this);
}

// The guard for state_->rb and state_->world: methods here test it before they touch either.
bool RigidBody::Simulated() const { return state_ && state_->live && state_->world; }

Vec3 RigidBody::Position() const {
    return Simulated() ? state_->ObjectPose().position : GetTransform().Position();
}

Quat RigidBody::Rotation() const {
    return Simulated() ? state_->ObjectPose().rotation : GetTransform().Rotation();
}

void RigidBody::SetPosition(Vec3 position) {
    if (Rejected(*this, position, "position")) return;
    // Rotation() supplies the other half of the pose, so a simulated body keeps its simulated
    // rotation rather than what the transform holds.
    SetPositionAndRotationNow({position, Rotation()});
}

void RigidBody::SetRotation(Quat rotation) {
    if (!Finite(rotation)) {
        Log::Warn("RigidBody on ", GetObject().Path(), ": ignoring a rotation that is not finite");
        return;
    }
    // Scaled to unit length, as a rotation must be: (0, 2, 0, 2) becomes about (0, 0.707, 0,
    // 0.707).
    SetPositionAndRotationNow({Position(), rotation.Normalized()});
}

void RigidBody::SetPositionAndRotationNow(const BodyPose& pose) {
    GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    if (!Simulated()) return;
    bullet::BodyState& st = *state_;
    // Bullet places a body by its centre of mass, so BodyFrame converts the object's pose first.
    st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
    st.rb->activate(true);
    // With both ends equal, InterpolatedPose gives the new pose for any alpha, and drawing does
    // not sweep from the old place to the new one.
    st.previous = st.current = pose;
    // Read after the transform was written above, so the recorded version includes that write.
    st.chainVersion = bullet::ChainVersion(GetObject());
    // A body placed directly stays where it was put: a move asked for before is dropped.
    st.movePosition.reset();
    st.moveRotation.reset();
}

void RigidBody::MovePosition(Vec3 position) {
    if (Rejected(*this, position, "position")) return;
    if (!Simulated()) {
        GetTransform().SetPosition(position);
        return;
    }
    // A later call before the step replaces this one. Position and rotation are held separately,
    // so either can be asked for alone.
    state_->movePosition = position;
}

void RigidBody::MoveRotation(Quat rotation) {
    if (!Finite(rotation)) {
        Log::Warn("RigidBody on ", GetObject().Path(), ": ignoring a rotation that is not finite");
        return;
    }
    if (!Simulated()) {
        GetTransform().SetRotation(rotation);
        return;
    }
    state_->moveRotation = rotation;
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (!Simulated()) return GetTransform().Position();
    // A collider or field changed since the last step can shift the centre, so the body is brought
    // up to date before it is read. Prepare takes a non-const body, hence the cast.
    state_->world->Prepare(const_cast<RigidBody&>(*this));
    return bullet::FromBt(state_->rb->getWorldTransform().getOrigin());
}

Vec3 RigidBody::Velocity() const {
    return Simulated() ? bullet::FromBt(state_->rb->getLinearVelocity()) : Vec3{};
}

void RigidBody::SetVelocity(Vec3 velocity) {
    if (!Simulated() || Rejected(*this, velocity, "velocity")) return;
    state_->world->Prepare(*this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->rb;
    // The linear factor removes motion along locked world axes: with a factor of (0, 1, 1), a
    // velocity of (3, 0, 1) becomes (0, 0, 1). Prepare has to run first for the factor to be
    // current.
    rb.setLinearVelocity(bullet::ToBt(velocity) * rb.getLinearFactor());
    rb.activate(true);
}

Vec3 RigidBody::AngularVelocity() const {
    return Simulated() ? bullet::FromBt(state_->rb->getAngularVelocity()) : Vec3{};
}

void RigidBody::SetAngularVelocity(Vec3 radiansPerSecond) {
    if (!Simulated() || Rejected(*this, radiansPerSecond, "angular velocity")) return;
    state_->world->Prepare(*this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->rb;
    // Rotation is frozen about the body's own axes, so the world-axis vector goes through
    // WithoutFrozen instead of a per-component factor.
    rb.setAngularVelocity(state_->WithoutFrozen(bullet::ToBt(radiansPerSecond), FreezeBits()));
    rb.activate(true);
}

int RigidBody::FreezeBits() const { return static_cast<int>(GetFreeze()); }

void RigidBody::AddLinear(Vec3 value, ForceMode mode) {
    if (!Simulated() || Rejected(*this, value, "force")) return;
    state_->world->Prepare(*this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->rb;
    const btVector3 v = bullet::ToBt(value);
    switch (mode) {
        case ForceMode::Force:
            // Bullet sums forces until the step uses them, so several calls add up.
            rb.applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Kept in state_ because Bullet has no mass-independent acceleration call; repeated
            // calls add up here too.
            state_->linearAcceleration += value;
            break;
        case ForceMode::Impulse:
            // Changes the velocity at once by impulse over mass: 10 N·s on a 2 kg body adds 5 m/s.
            rb.applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            // Mass plays no part, so the linear factor that Bullet applies to impulses has to be
            // applied by hand.
            rb.setLinearVelocity(rb.getLinearVelocity() + v * rb.getLinearFactor());
            break;
    }
    // A sleeping body is not stepped, so without this the force would not move it.
    rb.activate(true);
}

void RigidBody::AddAngular(Vec3 value, ForceMode mode) {
    if (!Simulated() || Rejected(*this, value, "torque")) return;
    state_->world->Prepare(*this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->rb;
    const btVector3 t = bullet::ToBt(value);
    switch (mode) {
        // Continuous torque and torque impulses go through the inverse inertia, which has no
        // share about frozen axes; the two others are projected off them here and at the step.
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            state_->angularAcceleration += value;
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // The sum is projected, not just the added part, so spin already present about a
            // frozen axis goes as well.
            rb.setAngularVelocity(state_->WithoutFrozen(rb.getAngularVelocity() + t, FreezeBits()));
            break;
    }
    rb.activate(true);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) { AddLinear(force, mode); }
// Turns body axes into world axes: on a body turned 90 degrees about +y, (0, 0, 5) becomes (5, 0,
// 0).
void RigidBody::AddRelativeForce(Vec3 force, ForceMode mode) { AddLinear(Rotation() * force, mode); }
void RigidBody::AddTorque(Vec3 torque, ForceMode mode) { AddAngular(torque, mode); }
void RigidBody::AddRelativeTorque(Vec3 torque, ForceMode mode) { AddAngular(Rotation() * torque, mode); }

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    // Checked before either half is applied, so a bad point does not leave the push without its
    // torque.
    if (Rejected(*this, worldPoint, "force position")) return;
    AddLinear(force, mode);
    // The lever arm starts at the centre of mass, not the object's origin. A force of (0, 10, 0)
    // applied 1 m along +x from it gives a torque of (0, 0, 10).
    AddAngular(Cross(worldPoint - WorldCenterOfMass(), force), mode);
}

void RigidBody::Sleep() {
    if (!Simulated()) return;
    state_->world->Prepare(*this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->rb;
    // Velocities are cleared first, so a body woken later starts from rest instead of resuming its
    // old motion.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (Simulated()) state_->rb->activate(true);
}

bool RigidBody::IsSleeping() const {
    // A body that Bullet has marked as wanting to sleep still counts as awake.
    return Simulated() && state_->rb->getActivationState() == ISLAND_SLEEPING;
}

// Built from the six fields on every call, so direct writes to them show up here.
Freeze RigidBody::GetFreeze() const {
    Freeze f = Freeze::None;
    if (freezePositionX) f = f | Freeze::PositionX;
    if (freezePositionY) f = f | Freeze::PositionY;
    if (freezePositionZ) f = f | Freeze::PositionZ;
    if (freezeRotationX) f = f | Freeze::RotationX;
    if (freezeRotationY) f = f | Freeze::RotationY;
    if (freezeRotationZ) f = f | Freeze::RotationZ;
    return f;
}

void RigidBody::SetFreeze(Freeze flags) {
    // Flags missing from the argument are cleared: SetFreeze(Freeze::PositionY) releases the other
    // five axes.
    freezePositionX = Has(flags, Freeze::PositionX);
    freezePositionY = Has(flags, Freeze::PositionY);
    freezePositionZ = Has(flags, Freeze::PositionZ);
    freezeRotationX = Has(flags, Freeze::RotationX);
    freezeRotationY = Has(flags, Freeze::RotationY);
    freezeRotationZ = Has(flags, Freeze::RotationZ);
}

BodyPose RigidBody::InterpolatedPose(float alpha) const {
    if (!Simulated()) return bullet::WorldPose(GetObject());
    // Values outside 0 to 1 are held to the ends, so drawing never runs past the last step. From x
    // = 2 to x = 4, alpha 0.25 gives 2.5.
    const float t = Clamp01(alpha);
    return {LerpUnclamped(state_->previous.position, state_->current.position, t),
            Slerp(state_->previous.rotation, state_->current.rotation, t)};
}

void RigidBody::CheckData(DataCheck& check) const {
    const struct {
        const char* name;
        float value;
    } values[] = {{"mass", mass},
                  {"drag", drag},
                  {"angularDrag", angularDrag},
                  {"maxAngularVelocity", maxAngularVelocity}};
    for (const auto& v : values)
        if (!std::isfinite(v.value)) check.Fail(v.name, "must be a finite number");
    // Kinematic bodies may have a mass of 0. Written as !(mass > 0) so that NaN fails here as
    // well.
    if (!isKinematic && !(mass > 0)) check.Fail("mass", "a dynamic body needs a mass above 0");
    if (drag < 0) check.Fail("drag", "must be 0 or more");
    if (angularDrag < 0) check.Fail("angularDrag", "must be 0 or more");
    if (maxAngularVelocity < 0) check.Fail("maxAngularVelocity", "must be 0 or more");
}

}  // namespace ss
