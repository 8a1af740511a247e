/*
 * Keeps the lists of physics components and takes their Bullet objects out again when they leave.
 * Adding or removing mostly sets dirty flags; UpdateOwners and UpdateOrder then do the costly work
 * once for many changes. UpdateOwners must run first, because assigning owners marks the order
 * dirty too. A component's state is made on its first registration and survives disabling, so its
 * id and its place in the list stay the same when it comes back.
 */
#include "platform/physics/bullet/body_registry.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/bullet/contact_events.h"
#include "platform/physics/bullet/contact_tracker.h"
#include "platform/physics/bullet/scene_pose.h"
#include "platform/physics/bullet/state_of.h"

namespace ss::bullet {
namespace {

// A body slower than this for Bullet's deactivation time (2 s) falls asleep.
constexpr float kSleepLinearSpeed = 0.05f;   // m/s
constexpr float kSleepAngularSpeed = 0.05f;  // rad/s

BodyState& S(RigidBody& b) { return StateOf::Get(b); }
ColliderState& S(Collider& c) { return StateOf::Get(c); }
JointState& S(ConfigurableJoint& j) { return StateOf::Get(j); }

}  // namespace

// ---------------------------------------------------------------- bodies

void BodyRegistry::CreateBodyState(RigidBody& b) {
    StateOf::Slot(b) = std::make_unique<BodyState>();
    BodyState& st = S(b);
    st.world = &owner_;
    st.id = nextBodyId_++;
    // Mass 1 and the small inertia only give Bullet a valid dynamic body to start with; the empty
    // shape stands in until colliders are gathered.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &st.emptyShape, btVector3(0.1f, 0.1f, 0.1f));
    info.m_linearDamping = 0;  // drag is ours: v / (1 + drag dt)
    info.m_angularDamping = 0;
    info.m_linearSleepingThreshold = kSleepLinearSpeed;
    info.m_angularSleepingThreshold = kSleepAngularSpeed;
    st.rb = std::make_unique<btRigidBody>(info);
    // Gravity is set per body (useGravity), and no gyroscopic term: a frozen axis has no inertia.
    st.rb->setFlags(BT_DISABLE_WORLD_GRAVITY);
    // Bullet calls the contact-added callback only for objects with this flag, and that callback
    // is where CollisionRules combines the materials.
    st.rb->setCollisionFlags(st.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    st.sim.body = &b;
    st.sim.children = &st.shapeColliders;
    st.rb->setUserPointer(&st.sim);
    bodies_.push_back(&b);
}

void BodyRegistry::AddBody(RigidBody& b) {
    if (!StateOf::Slot(b)) CreateBodyState(b);
    BodyState& st = S(b);
    st.live = true;
    st.shapeDirty = true;
    // The state may be left from an earlier enable, so -1 marks mass and freeze as not yet given
    // to Bullet.
    st.appliedMass = -1;
    st.appliedFreeze = -1;
    const BodyPose pose = WorldPose(b.GetObject());
    // Both poses start equal, so no movement is left over from where the body was before it was
    // disabled.
    st.previous = st.current = pose;
    st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
    st.chainVersion = ChainVersion(b.GetObject());
    topologyDirty_ = true;
    orderDirty_ = true;
}

void BodyRegistry::RemoveBody(RigidBody& b) {
    BodyState& st = S(b);
    // ForgetBody comes through here as well, often after a disable has already done the work, so a
    // second call must change nothing.
    if (!st.live) return;
    st.live = false;
    // A constraint refers to its bodies, so it has to go before either of them leaves Bullet. The
    // joint itself stays registered.
    for (ConfigurableJoint* j : joints_) {
        JointState& js = S(*j);
        if (js.constraint && (js.body == &b || js.connected == &b)) Disconnect(js);
    }
    if (st.inWorld) {
        bullet_.World().removeRigidBody(st.rb.get());
        st.inWorld = false;
    }
    // The body's colliders stay registered without an owner. The dirty topology makes AssignOwners
    // look again, which finds a live body further up or leaves them static.
    for (Collider* c : colliders_) {
        ColliderState& cs = S(*c);
        if (cs.owner != &b) continue;
        cs.owner = nullptr;
        cs.built = false;
        RemoveOwnObject(cs);
    }
    st.shapeColliders.clear();
    st.shapeDirty = true;
    topologyDirty_ = true;
    orderDirty_ = true;
}

void BodyRegistry::ForgetBody(RigidBody& b) {
    RemoveBody(b);
    // This reaches joints that are disabled or have no constraint, which RemoveBody passes over;
    // their pointer would otherwise dangle.
    for (ConfigurableJoint* j : joints_)
        if (j->connectedBody == &b) j->connectedBody = nullptr;
    std::erase(bodies_, &b);
    // The write order is rebuilt only later, so the pointer has to be taken out now.
    std::erase(writeOrder_, &b);
    S(b).world = nullptr;
}

// Walks up from the object itself and returns the nearest live body. A disabled body is passed
// over: with one on the parent and a live one on the grandparent, the grandparent's is the owner.
RigidBody* BodyRegistry::FindOwner(const Object& object) const {
    for (const Object* o = &object; o; o = o->Parent())
        for (const auto& comp : o->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (StateOf::Live(rb) && !rb->IsDestroyed()) return rb;
    return nullptr;
}

// ---------------------------------------------------------------- colliders

void BodyRegistry::AddCollider(Collider& c) {
    if (!StateOf::Slot(c)) {
        StateOf::Slot(c) = std::make_unique<ColliderState>();
        ColliderState& created = S(c);
        created.world = &owner_;
        created.id = nextColliderId_++;
        created.sim.collider = &c;
        colliders_.push_back(&c);
    }
    ColliderState& cs = S(c);
    cs.live = true;
    cs.built = false;
    topologyDirty_ = true;
}

void BodyRegistry::RemoveOwnObject(ColliderState& cs) {
    if (cs.inWorld) bullet_.World().removeCollisionObject(cs.object.get());
    cs.inWorld = false;
    cs.object.reset();
    cs.shape.reset();
}

void BodyRegistry::RemoveCollider(Collider& c) {
    ColliderState& cs = S(c);
    if (!cs.live) return;
    cs.live = false;
    if (cs.owner) {
        BodyState& owner = S(*cs.owner);
        // Contact points may still name this child until the body is rebuilt.
        for (Collider*& sc : owner.shapeColliders)
            if (sc == &c) sc = nullptr;
        owner.shapeDirty = true;
        cs.owner = nullptr;
    }
    // A trigger or static collider has an object of its own, which goes at once; a solid child
    // stays in the body's shape until that is rebuilt.
    RemoveOwnObject(cs);
    topologyDirty_ = true;
    events_.ColliderLeft(contacts_.Forget(c));
}

void BodyRegistry::ForgetCollider(Collider& c) {
    RemoveCollider(c);
    std::erase(colliders_, &c);
    S(c).world = nullptr;
}

// ---------------------------------------------------------------- joints

void BodyRegistry::Disconnect(JointState& js) {
    // The constraint must be out of the Bullet world before reset() destroys it, as the world
    // holds only a raw pointer.
    if (js.inWorld) bullet_.World().removeConstraint(js.constraint.get());
    js.inWorld = false;
    js.constraint.reset();
    js.body = nullptr;
    js.connected = nullptr;
}

void BodyRegistry::AddJoint(ConfigurableJoint& j) {
    if (!StateOf::Slot(j)) {
        StateOf::Slot(j) = std::make_unique<JointState>();
        S(j).world = &owner_;
        joints_.push_back(&j);
    }
    S(j).live = true;
}

void BodyRegistry::RemoveJoint(ConfigurableJoint& j) {
    JointState& js = S(j);
    js.live = false;
    Disconnect(js);
}

void BodyRegistry::ForgetJoint(ConfigurableJoint& j) {
    RemoveJoint(j);
    std::erase(joints_, &j);
    S(j).world = nullptr;
}

// ---------------------------------------------------------------- ownership and order

void BodyRegistry::UpdateOwners() {
    if (topologyDirty_) AssignOwners();
}

void BodyRegistry::AssignOwners() {
    for (Collider* c : colliders_) {
        ColliderState& cs = S(*c);
        if (!cs.live) continue;
        RigidBody* owner = FindOwner(c->GetObject());
        // An unchanged owner keeps what was built, so a topology change costs a rebuild only where
        // ownership really moved.
        if (owner == cs.owner) continue;
        // Both bodies change shape: the old one loses a child and the new one gains it.
        if (cs.owner) S(*cs.owner).shapeDirty = true;
        if (owner) S(*owner).shapeDirty = true;
        RemoveOwnObject(cs);
        cs.owner = owner;
        cs.built = false;
    }
    topologyDirty_ = false;
    // A body that was added or removed can also be the parentBody of others, so the order is
    // worked out again.
    orderDirty_ = true;
}

void BodyRegistry::UpdateOrder() {
    if (orderDirty_) RebuildOrder();
}

void BodyRegistry::RebuildOrder() {
    writeOrder_.clear();
    for (RigidBody* b : bodies_) {
        BodyState& st = S(*b);
        if (!st.live) continue;
        st.depth = Depth(b->GetObject());
        const Object* parent = b->GetObject().Parent();
        // The search starts at the parent, since starting at the object would find the body
        // itself.
        st.parentBody = parent ? FindOwner(*parent) : nullptr;
        writeOrder_.push_back(b);
    }
    // Sorting by depth puts parents first, and the stable sort keeps registration order among
    // equals, so the result repeats from run to run. Depths 2, 0, 2, 1 become 0, 1, 2, 2 with the
    // two 2s in their old order.
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](RigidBody* x, RigidBody* y) { return S(*x).depth < S(*y).depth; });
    orderDirty_ = false;
}

// ---------------------------------------------------------------- teardown

void BodyRegistry::DetachAll() {
    // Joints go first, while the bodies their constraints refer to are still there. The components
    // may outlive the world, so each state's world pointer is cleared too.
    for (ConfigurableJoint* j : joints_) {
        Disconnect(S(*j));
        S(*j).world = nullptr;
    }
    for (Collider* c : colliders_) {
        RemoveOwnObject(S(*c));
        S(*c).world = nullptr;
        S(*c).owner = nullptr;
    }
    for (RigidBody* b : bodies_) {
        BodyState& st = S(*b);
        if (st.inWorld) bullet_.World().removeRigidBody(st.rb.get());
        st.inWorld = false;
        st.world = nullptr;
    }
}

void BodyRegistry::LeaveBullet() {
    for (ConfigurableJoint* j : joints_) Disconnect(S(*j));
    for (Collider* c : colliders_) {
        RemoveOwnObject(S(*c));
        // Owners and live flags stay as they are; clearing built is what marks the collider's
        // object to be made again.
        S(*c).built = false;
    }
    for (RigidBody* b : bodies_) {
        BodyState& st = S(*b);
        // Only the membership in the world ends here. The btRigidBody is kept, and its pose and
        // velocities with it.
        if (st.inWorld) bullet_.World().removeRigidBody(st.rb.get());
        st.inWorld = false;
    }
}

}  // namespace ss::bullet
