#pragma once
// Every physics component the world knows, with its simulation state: bodies, colliders and
// joints in registration order (which is id order), and the live bodies parents-first for
// writing poses back. Components register on enable, unregister on disable and are forgotten
// on destruction; leaving takes them out of Bullet at once. Which body each collider belongs
// to, and the write order, are worked out again before a step once something moved in the
// hierarchy. Private to platform/physics.
#include <cstdint>
#include <vector>

namespace ss {
class Collider;
class ConfigurableJoint;
class Object;
class PhysicsWorld;
class RigidBody;
}  // namespace ss

namespace ss::bullet {

class BulletWorld;
class ContactEvents;
class ContactTracker;
struct ColliderState;
struct JointState;

class BodyRegistry {
 public:
    BodyRegistry(PhysicsWorld& owner, BulletWorld& bullet, ContactTracker& contacts, ContactEvents& events)
        : owner_(owner), bullet_(bullet), contacts_(contacts), events_(events) {}

    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void ForgetBody(RigidBody& b);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ForgetCollider(Collider& c);
    void AddJoint(ConfigurableJoint& j);
    void RemoveJoint(ConfigurableJoint& j);
    void ForgetJoint(ConfigurableJoint& j);

    const std::vector<RigidBody*>& Bodies() const { return bodies_; }
    const std::vector<Collider*>& Colliders() const { return colliders_; }
    const std::vector<ConfigurableJoint*>& Joints() const { return joints_; }
    // Live bodies, parents before children.
    const std::vector<RigidBody*>& WriteOrder() const { return writeOrder_; }

    // Colliders find their bodies again after a registration changed.
    void UpdateOwners();
    // The write order is made again after a body was added, removed or moved in the hierarchy.
    void UpdateOrder();
    void OrderChanged() { orderDirty_ = true; }

    // A collider's own collision object leaves Bullet and is dropped.
    void RemoveOwnObject(ColliderState& cs);
    // A joint's constraint leaves Bullet and is dropped; it is made again at the next step.
    void Disconnect(JointState& js);
    // The world goes: every component lets go of it.
    void DetachAll();
    // Everything leaves Bullet but stays registered; the next step puts back what is still live
    // (bodies, their shapes, colliders' own objects, joints) into a fresh Bullet world.
    void LeaveBullet();

 private:
    void CreateBodyState(RigidBody& b);
    RigidBody* FindOwner(const Object& object) const;
    void AssignOwners();
    void RebuildOrder();

    PhysicsWorld& owner_;
    BulletWorld& bullet_;
    ContactTracker& contacts_;
    ContactEvents& events_;

    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<ConfigurableJoint*> joints_;
    std::vector<RigidBody*> writeOrder_;
    uint32_t nextBodyId_ = 1;
    uint32_t nextColliderId_ = 1;
    bool topologyDirty_ = false;
    bool orderDirty_ = false;
};

}  // namespace ss::bullet
