/*
 * Runs a physics step: scene changes go into Bullet, Bullet simulates once, and the resulting
 * poses go back to the transforms. The order matters: owners before shapes, shapes before mass and
 * inertia, bodies before riding triggers and joints. BodyState holds what was last applied, so
 * only differences reach Bullet. After writing poses, FinishBodies stores fresh chain versions,
 * which is how the next step tells its own writes from those of other code.
 */
#include "platform/physics/bullet/stepper.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/physics/bullet/body_registry.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/bullet/contact_events.h"
#include "platform/physics/bullet/contact_tracker.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/scene_pose.h"
#include "platform/physics/bullet/shape_sync.h"
#include "platform/physics/bullet/state_of.h"
#include "platform/physics/bullet/world_settings.h"

namespace ss::bullet {
namespace {

BodyState& S(RigidBody& b) { return StateOf::Get(b); }
ColliderState& S(Collider& c) { return StateOf::Get(c); }
JointState& S(ConfigurableJoint& j) { return StateOf::Get(j); }

}  // namespace

// ---------------------------------------------------------------- the step

void Stepper::Prepare(RigidBody& b) {
    // Owners come first because BuildBodyShape picks colliders by owner, and the shape comes
    // before the fields because ApplyMass needs its inertia per kilogram.
    registry_.UpdateOwners();
    BodyState& st = S(b);
    if (st.shapeDirty) shapes_.BuildBodyShape(b);
    ApplyBodyFields(b);
}

void Stepper::Step(float dt) {
    events_.SetUnloading(false);
    settings_.FollowChanges();
    registry_.UpdateOwners();
    shapes_.SyncColliders();
    for (RigidBody* b : registry_.Bodies())
        if (S(*b).live && S(*b).shapeDirty) shapes_.BuildBodyShape(*b);
    if (settings_.LayersChanged()) {
        // After the rebuilds, so the masks are computed from current layer bits; bodies taken out
        // by a rebuild are added by SyncBody below.
        shapes_.Refilter();
        settings_.LayersApplied();
    }
    for (RigidBody* b : registry_.Bodies())
        if (S(*b).live) SyncBody(*b, dt);
    // SyncBody may have reported a changed depth, and FinishBodies needs the order settled.
    registry_.UpdateOrder();
    shapes_.PlaceRidingTriggers();
    SyncJoints(dt);

    // With 0 substeps Bullet takes a single step of exactly dt, without saving up time or
    // interpolating.
    bullet_.World().stepSimulation(dt, 0, dt);

    FinishBodies();
    contacts_.Update(bullet_.Dispatcher(), &StateOf::IdOf);
    events_.StepTaken();
}

// ---------------------------------------------------------------- bodies

// Mass, inertia and freeze flags as Bullet wants them for the body's kind.
void Stepper::ApplyMass(RigidBody& b, BodyState& st, float mass, int freeze) {
    btRigidBody& rb = *st.rb;
    if (b.isKinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearFactor(btVector3(1, 1, 1));
    } else {
        rb.setMassProps(mass, ToBt(st.inertiaPerKg * mass));
        // Rotation about a frozen body axis is held by giving that axis no inverse inertia.
        btVector3 inv = rb.getInvInertiaDiagLocal();
        // Bits 1, 2 and 4 freeze position on x, y and z; 8, 16 and 32 freeze rotation. A freeze of
        // 18 (2 + 16) holds y for both.
        for (int i = 0; i < 3; ++i)
            if (freeze & (8 << i)) inv[i] = 0;
        rb.setInvInertiaDiagLocal(inv);
        rb.setLinearFactor(btVector3(freeze & 1 ? 0 : 1, freeze & 2 ? 0 : 1, freeze & 4 ? 0 : 1));
    }
    // Derives the world tensor from the local diagonal, so it must follow the edits above.
    rb.updateInertiaTensor();
    if (st.appliedFreeze >= 0) rb.activate();  // a changed body moves again
    st.appliedMass = mass;
    st.appliedFreeze = freeze;
}

void Stepper::SetKind(RigidBody& b, BodyState& st) {
    btRigidBody& rb = *st.rb;
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    // Speed from the former kind is not carried over.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    if (b.isKinematic) {
        // A kinematic body must not fall asleep, as code may move it at any step.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
        // Forced, because Bullet's plain setter refuses to leave DISABLE_DEACTIVATION.
        rb.forceActivationState(ACTIVE_TAG);
    }
    st.sim.dynamic = !b.isKinematic;
    st.appliedKinematic = b.isKinematic;
    st.kindApplied = true;
    // Makes ApplyBodyFields apply mass and factors again for the new kind.
    st.appliedMass = -1;
}

// Brings Bullet in line with the body's public fields; adds it to the world if needed.
void Stepper::ApplyBodyFields(RigidBody& b) {
    BodyState& st = S(b);
    btDiscreteDynamicsWorld& world = bullet_.World();
    const bool kindChanged = !st.kindApplied || b.isKinematic != st.appliedKinematic;
    if (kindChanged) {
        // Bullet picks the default collision filter from the static and kinematic flags when a
        // body is added, so a change of kind needs a fresh add.
        if (st.inWorld) world.removeRigidBody(st.rb.get());
        st.inWorld = false;
        SetKind(b, st);
    }
    float mass = b.mass;
    // Written as !(mass > 0) so that NaN is caught as well as 0 and negative values.
    if (!b.isKinematic && !(mass > 0 && std::isfinite(mass))) {
        Log::WarnOnce("RigidBody on ", b.GetObject().Path(), ": mass ", mass, " is not above 0; using 1");
        mass = 1;
    }
    const int freeze = static_cast<int>(b.GetFreeze());
    if (mass != st.appliedMass || freeze != st.appliedFreeze) ApplyMass(b, st, mass, freeze);
    const btVector3 g = b.useGravity && !b.isKinematic ? ToBt(settings_.Gravity()) : btVector3(0, 0, 0);
    // Comes after ApplyMass because Bullet stores gravity as a force, worked out from the current
    // mass.
    if (g != st.appliedGravity || kindChanged) {
        st.rb->setGravity(g);
        st.appliedGravity = g;
    }
    if (!st.inWorld) {
        world.addRigidBody(st.rb.get());
        st.inWorld = true;
    }
}

void Stepper::Teleport(BodyState& st, const BodyPose& pose) {
    st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
    if (st.inWorld) st.rb->activate(true);
    // Both poses are set alike, so the jump does not count as motion between two steps.
    st.previous = st.current = pose;
}

void Stepper::SyncBody(RigidBody& b, float dt) {
    BodyState& st = S(b);
    ApplyBodyFields(b);
    btRigidBody& rb = *st.rb;
    // Read before any pose is applied; a kinematic body's step velocity is its displacement from
    // here. A move of 0.1 m with dt 0.02 gives 5 m/s.
    const btVector3 startOrigin = rb.getWorldTransform().getOrigin();

    const uint64_t chain = ChainVersion(b.GetObject());
    if (chain != st.chainVersion) {  // code moved the transform or one above it
        const BodyPose pose = WorldPose(b.GetObject());
        // For a kinematic body only the world transform is set: Bullet derives its velocity from
        // the distance to the previous one, so it can push what it meets. A dynamic body is
        // teleported and gains no speed from the jump.
        if (b.isKinematic)
            rb.setWorldTransform(st.BodyFrame(pose));
        else
            Teleport(st, pose);
        st.chainVersion = chain;
        const int depth = Depth(b.GetObject());
        if (depth != st.depth) registry_.OrderChanged();
    }
    if (st.movePosition || st.moveRotation) {
        // A request may set only position or only rotation; the other half stays as the body has
        // it.
        BodyPose pose = st.ObjectPose();
        if (st.movePosition) pose.position = *st.movePosition;
        if (st.moveRotation) pose.rotation = st.moveRotation->Normalized();
        st.movePosition.reset();
        st.moveRotation.reset();
        if (b.isKinematic) {
            rb.setWorldTransform(st.BodyFrame(pose));
            // The transform does not know this pose yet, so FinishBodies has to write it.
            st.movedByMove = true;
        } else {
            Teleport(st, pose);
        }
    }

    if (b.isKinematic) {
        st.stepVelocity = dt > 0 ? FromBt((rb.getWorldTransform().getOrigin() - startOrigin) / dt) : Vec3{};
    } else if (rb.isActive()) {
        // Frozen world axes drop any motion along them, also one that came before the freeze.
        btVector3 v = rb.getLinearVelocity() * rb.getLinearFactor() / (1 + std::max(0.0f, b.drag) * dt);
        // Dividing by 1 + drag · dt slows the body without ever reversing it, however large the
        // drag. Drag 0.5 with dt 0.02 divides by 1.01.
        btVector3 w = rb.getAngularVelocity() / (1 + std::max(0.0f, b.angularDrag) * dt);
        v += ToBt(st.linearAcceleration * dt) * rb.getLinearFactor();
        w += ToBt(st.angularAcceleration * dt);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(st.WithoutFrozen(w, static_cast<int>(b.GetFreeze())));
        st.stepVelocity = FromBt(v);
    } else {
        st.stepVelocity = Vec3{};
    }
    // Cleared for sleeping and kinematic bodies too, so nothing queued now acts in a later step.
    st.linearAcceleration = Vec3{};
    st.angularAcceleration = Vec3{};
}

// Relies on WriteOrder listing a body after the body above it: writing a parent moves its
// children's transforms, and the child's own write then puts it right.
void Stepper::FinishBodies() {
    for (RigidBody* b : registry_.WriteOrder()) {
        BodyState& st = S(*b);
        st.written = false;
        if (!st.inWorld) continue;
        // A sleeping child of a written body must be written too, or it would be dragged along in
        // the scene while its Bullet body stays put.
        const bool underWritten = st.parentBody && S(*st.parentBody).written;
        btRigidBody& rb = *st.rb;
        st.previous = st.current;
        if (b->isKinematic) {
            st.current = st.ObjectPose();
            if (!st.movedByMove) continue;
            st.movedByMove = false;
        } else if (rb.isActive()) {
            const btScalar w = rb.getAngularVelocity().length();
            const float cap = std::max(0.0f, b->maxAngularVelocity);
            // The division is sound because w is above a cap of at least 0.
            if (w > cap) rb.setAngularVelocity(rb.getAngularVelocity() * (cap / w));
            st.current = st.ObjectPose();
        } else if (!underWritten) {
            continue;  // asleep, and nothing above it moved its transform
        }
        b->GetTransform().SetPositionAndRotation(st.current.position, st.current.rotation);
        st.written = true;
    }
    // Runs once all poses are written, so the versions cover writes to parents as well. A
    // kinematic body that was not written keeps its old version: if a parent carried it along, the
    // next SyncBody sees the change and follows.
    for (RigidBody* b : registry_.WriteOrder()) {
        BodyState& st = S(*b);
        if (st.written || !b->isKinematic) st.chainVersion = ChainVersion(b->GetObject());
    }
    for (Collider* c : registry_.Colliders()) {
        ColliderState& cs = S(*c);
        // Keeps motion from the simulation from looking like a moved collider in the next
        // SyncColliders.
        if (cs.live && cs.owner) cs.chainVersion = ChainVersion(c->GetObject());
    }
}

// ---------------------------------------------------------------- joints and drives

void Stepper::Connect(ConfigurableJoint& j, JointState& js) {
    RigidBody* own = j.GetComponent<RigidBody>();
    RigidBody* other = j.connectedBody;
    const bool ready =
        StateOf::Live(own) && S(*own).inWorld && StateOf::Live(other) && S(*other).inWorld && own != other;
    // The joint stays without a constraint, so SyncJoints tries again at each step until both
    // bodies are simulated.
    if (!ready) {
        Log::WarnOnce("ConfigurableJoint on ", j.GetObject().Path(),
                      !own ? ": no RigidBody on its object"
                           : (!other ? ": no connected body" : ": a body is not simulated"));
        return;
    }
    js.Build(j, *own, S(*own), *other, S(*other));
    btDiscreteDynamicsWorld& world = bullet_.World();
    world.addConstraint(js.constraint.get(), !j.enableCollision);
    js.inWorld = true;
    if (!j.enableCollision) {  // a touch found before the joint existed must not linger
        btBroadphaseProxy* pa = S(*own).rb->getBroadphaseHandle();
        btBroadphaseProxy* pb = S(*other).rb->getBroadphaseHandle();
        if (pa && pb) world.getPairCache()->removeOverlappingPair(pa, pb, &bullet_.Dispatcher());
    }
}

void Stepper::SyncJoints(float dt) {
    for (ConfigurableJoint* j : registry_.Joints()) {
        JointState& js = S(*j);
        if (!js.live) continue;
        // Disconnected first, so that the check below connects the joint anew in the same step.
        if (js.constraint && js.NeedsRebuild(*j)) registry_.Disconnect(js);
        if (!js.constraint) Connect(*j, js);
        if (!js.constraint) continue;
        // Bullet measures joint frames from the centre of mass, which a rebuilt shape may have
        // moved.
        js.RefreshFrames(S(*js.body).com, S(*js.connected).com);
        js.Apply(*j, dt);
    }
}

}  // namespace ss::bullet
