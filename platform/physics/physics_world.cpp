#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/behaviour.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/physics/bullet/body_state.h"
#include "platform/physics/bullet/collider_state.h"
#include "platform/physics/bullet/collision_rules.h"
#include "platform/physics/bullet/contact_tracker.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/joint_state.h"
#include "platform/physics/bullet/scene_pose.h"
#include "platform/physics/bullet/shape_factory.h"
#include "platform/physics/collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigid_body.h"

namespace ss {
namespace {

using bullet::BodyState;
using bullet::ColliderState;
using bullet::JointState;

// A body slower than this for Bullet's deactivation time (2 s) falls asleep.
constexpr float kSleepLinearSpeed = 0.05f;   // m/s
constexpr float kSleepAngularSpeed = 0.05f;  // rad/s
// A collider on a child object counts as moved relative to its body beyond these.
constexpr float kRelativeMoveTolerance = 1e-5f;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Near(Vec3 a, Vec3 b) { return (a - b).SqrLength() <= kRelativeMoveTolerance * kRelativeMoveTolerance; }
bool Near(const btQuaternion& a, const btQuaternion& b) {
    return std::fabs(std::fabs(a.dot(b)) - 1) <= kRelativeMoveTolerance;
}

int ClampLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount ? layer : 0; }

// A collider's frame relative to its body's object (unscaled), from the two transforms.
struct Relative {
    Vec3 position;
    btQuaternion rotation;
};

Relative RelativeTo(const Object& bodyObject, const Object& colliderObject) {
    if (&bodyObject == &colliderObject) return {Vec3{}, btQuaternion::getIdentity()};
    const BodyPose b = bullet::WorldPose(bodyObject);
    const BodyPose c = bullet::WorldPose(colliderObject);
    const Quat inv = b.rotation.Inverse();
    return {inv * (c.position - b.position), bullet::ToBt(inv * c.rotation)};
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner)
        : self(owner), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.getPairCache()->setOverlapFilterCallback(&rules);
        world.setForceUpdateAllAabbs(false);   // static colliders are updated when moved
        world.setGravity(btVector3(0, 0, 0));  // each body gets its own, see SyncBody
    }

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    bullet::CollisionRules rules;
    bullet::ContactTracker contacts;

    // Every component with simulation state, in id order (which is registration order).
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<ConfigurableJoint*> joints;
    std::vector<RigidBody*> writeOrder;  // live bodies, parents before children
    uint32_t nextBodyId = 1;
    uint32_t nextColliderId = 1;
    bool topologyDirty = false;
    bool orderDirty = false;
    bool filterDirty = false;

    Vec3 gravity = PhysicsSettings::kDefaultGravity;
    const PhysicsSettings* settings = nullptr;
    struct {
        Vec3 gravity;
        float fixedTimestep = 0;
        std::vector<std::pair<int, int>> pairs;
    } appliedSettings;

    enum class Kind { ContactBegin, TriggerEnter, TriggerStay, TriggerExit };
    struct Event {
        Kind kind;
        bullet::ContactTracker::Pair pair;
    };
    std::vector<Event> events;
    bool delivering = false;
    bool unloading = false;
    bool stepped = false;  // a step ran whose events are not delivered yet

    static BodyState& S(RigidBody& b) { return *b.state_; }
    static ColliderState& S(Collider& c) { return *c.state_; }
    static JointState& S(ConfigurableJoint& j) { return *j.state_; }
    static bool Live(const RigidBody* b) { return b && b->state_ && b->state_->live; }

    // ---------------------------------------------------------------- bodies

    void CreateBodyState(RigidBody& b) {
        b.state_ = std::make_unique<BodyState>();
        BodyState& st = *b.state_;
        st.world = &self;
        st.id = nextBodyId++;
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &st.emptyShape,
                                                      btVector3(0.1f, 0.1f, 0.1f));
        info.m_linearDamping = 0;  // drag is ours: v / (1 + drag dt)
        info.m_angularDamping = 0;
        info.m_linearSleepingThreshold = kSleepLinearSpeed;
        info.m_angularSleepingThreshold = kSleepAngularSpeed;
        st.rb = std::make_unique<btRigidBody>(info);
        // Gravity is set per body (useGravity), and no gyroscopic term: a frozen axis has no inertia.
        st.rb->setFlags(BT_DISABLE_WORLD_GRAVITY);
        st.rb->setCollisionFlags(st.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        st.sim.body = &b;
        st.sim.children = &st.shapeColliders;
        st.rb->setUserPointer(&st.sim);
        bodies.push_back(&b);
    }

    void AddBody(RigidBody& b) {
        if (!b.state_) CreateBodyState(b);
        BodyState& st = S(b);
        st.live = true;
        st.shapeDirty = true;
        st.appliedMass = -1;
        st.appliedFreeze = -1;
        const BodyPose pose = bullet::WorldPose(b.GetObject());
        st.previous = st.current = pose;
        st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
        st.chainVersion = bullet::ChainVersion(b.GetObject());
        topologyDirty = true;
        orderDirty = true;
    }

    void RemoveBody(RigidBody& b) {
        BodyState& st = S(b);
        if (!st.live) return;
        st.live = false;
        for (ConfigurableJoint* j : joints) {
            JointState& js = S(*j);
            if (js.constraint && (js.body == &b || js.connected == &b)) Disconnect(js);
        }
        if (st.inWorld) {
            world.removeRigidBody(st.rb.get());
            st.inWorld = false;
        }
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            if (cs.owner != &b) continue;
            cs.owner = nullptr;
            cs.built = false;
            RemoveOwnObject(cs);
        }
        st.shapeColliders.clear();
        st.shapeDirty = true;
        topologyDirty = true;
        orderDirty = true;
    }

    void ForgetBody(RigidBody& b) {
        RemoveBody(b);
        for (ConfigurableJoint* j : joints)
            if (j->connectedBody == &b) j->connectedBody = nullptr;
        std::erase(bodies, &b);
        std::erase(writeOrder, &b);
        S(b).world = nullptr;
    }

    RigidBody* FindOwner(const Object& object) const {
        for (const Object* o = &object; o; o = o->Parent())
            for (const auto& comp : o->Components())
                if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                    if (Live(rb) && !rb->IsDestroyed()) return rb;
        return nullptr;
    }

    // Mass, inertia and freeze flags as Bullet wants them for the body's kind.
    void ApplyMass(RigidBody& b, BodyState& st, float mass, int freeze) {
        btRigidBody& rb = *st.rb;
        if (b.isKinematic) {
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setLinearFactor(btVector3(1, 1, 1));
        } else {
            rb.setMassProps(mass, bullet::ToBt(st.inertiaPerKg * mass));
            // Rotation about a frozen body axis is held by giving that axis no inverse inertia.
            btVector3 inv = rb.getInvInertiaDiagLocal();
            for (int i = 0; i < 3; ++i)
                if (freeze & (8 << i)) inv[i] = 0;
            rb.setInvInertiaDiagLocal(inv);
            rb.setLinearFactor(btVector3(freeze & 1 ? 0 : 1, freeze & 2 ? 0 : 1, freeze & 4 ? 0 : 1));
        }
        rb.updateInertiaTensor();
        if (st.appliedFreeze >= 0) rb.activate();  // a changed body moves again
        st.appliedMass = mass;
        st.appliedFreeze = freeze;
    }

    void SetKind(RigidBody& b, BodyState& st) {
        btRigidBody& rb = *st.rb;
        int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        if (b.isKinematic) {
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
            rb.forceActivationState(ACTIVE_TAG);
        }
        st.sim.dynamic = !b.isKinematic;
        st.appliedKinematic = b.isKinematic;
        st.kindApplied = true;
        st.appliedMass = -1;
    }

    // Brings Bullet in line with the body's public fields; adds it to the world if needed.
    void ApplyBodyFields(RigidBody& b) {
        BodyState& st = S(b);
        const bool kindChanged = !st.kindApplied || b.isKinematic != st.appliedKinematic;
        if (kindChanged) {
            if (st.inWorld) world.removeRigidBody(st.rb.get());
            st.inWorld = false;
            SetKind(b, st);
        }
        float mass = b.mass;
        if (!b.isKinematic && !(mass > 0 && std::isfinite(mass))) {
            if (!st.warnedMass)
                Log::Warn("RigidBody on ", b.GetObject().Path(), ": mass ", mass, " is not above 0; using 1");
            st.warnedMass = true;
            mass = 1;
        }
        const int freeze = static_cast<int>(b.GetFreeze());
        if (mass != st.appliedMass || freeze != st.appliedFreeze) ApplyMass(b, st, mass, freeze);
        const btVector3 g = b.useGravity && !b.isKinematic ? bullet::ToBt(gravity) : btVector3(0, 0, 0);
        if (g != st.appliedGravity || kindChanged) {
            st.rb->setGravity(g);
            st.appliedGravity = g;
        }
        if (!st.inWorld) {
            world.addRigidBody(st.rb.get());
            st.inWorld = true;
        }
    }

    void BuildBodyShape(RigidBody& b) {
        BodyState& st = S(b);
        const BodyPose pose = st.ObjectPose();
        st.shapeColliders.clear();
        st.childShapes.clear();

        struct Part {
            Collider* collider;
            std::unique_ptr<btCollisionShape> shape;
            Vec3 center;  // in the body object's frame
            btQuaternion rotation;
            float volume;
        };
        std::vector<Part> parts;
        uint32_t layers = 0;
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            if (!cs.live || cs.owner != &b || c->isTrigger) continue;
            const ColliderShape shape = c->Shape();
            const Vec3 scale = c->GetTransform().LossyScale();
            const Relative rel = RelativeTo(b.GetObject(), c->GetObject());
            RememberPlacement(*c, cs, shape, scale, rel);
            if (shape.kind == ColliderShape::Kind::Plane) {
                Log::Warn("PlaneCollider on ", c->GetObject().Path(),
                          " is under a RigidBody; planes are static only");
                continue;
            }
            auto bt = bullet::ShapeFactory::Make(shape, scale);
            const int layer = ClampLayer(c->GetObject().Layer());
            bt->setUserIndex(layer);
            layers |= 1u << layer;
            const Vec3 center = rel.position + bullet::FromBt(quatRotate(
                                                   rel.rotation, bullet::ToBt(Scale(shape.center, scale))));
            parts.push_back(
                {c, std::move(bt), center, rel.rotation, bullet::ShapeFactory::Volume(shape, scale)});
        }

        float total = 0;
        for (auto& p : parts) total += p.volume;
        Vec3 com;
        for (auto& p : parts) com += p.center * (total > 0 ? p.volume / total : 1.0f / parts.size());

        if (parts.empty()) {
            st.shape.reset();
            st.rb->setCollisionShape(&st.emptyShape);
            st.inertiaPerKg = Vec3(0.1f, 0.1f, 0.1f);  // a 0.5 m ball, so torques still turn it
            com = Vec3{};
        } else if (parts.size() == 1 && Near(parts[0].rotation, btQuaternion::getIdentity())) {
            btVector3 inertia;
            parts[0].shape->calculateLocalInertia(1, inertia);
            st.inertiaPerKg = bullet::FromBt(inertia);
            st.shape = std::move(parts[0].shape);
            st.shapeColliders.push_back(parts[0].collider);
            st.rb->setCollisionShape(st.shape.get());
        } else {
            auto compound =
                std::make_unique<btCompoundShape>(parts.size() > 4, static_cast<int>(parts.size()));
            btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
            for (auto& p : parts) {
                const float share = total > 0 ? p.volume / total : 1.0f / parts.size();
                const btVector3 d = bullet::ToBt(p.center - com);
                btVector3 local;
                p.shape->calculateLocalInertia(share, local);
                const btMatrix3x3 r(p.rotation);
                tensor += r.scaled(local) * r.transpose();
                // Parallel axes: share · (|d|² I − d dᵀ)
                const btMatrix3x3 dd(d.x() * d.x(), d.x() * d.y(), d.x() * d.z(), d.y() * d.x(),
                                     d.y() * d.y(), d.y() * d.z(), d.z() * d.x(), d.z() * d.y(),
                                     d.z() * d.z());
                btMatrix3x3 shift = btMatrix3x3::getIdentity().scaled(btVector3(1, 1, 1) * d.length2());
                for (int r2 = 0; r2 < 3; ++r2) shift[r2] -= dd[r2];
                tensor += btMatrix3x3(shift[0] * share, shift[1] * share, shift[2] * share);
                compound->addChildShape(btTransform(p.rotation, d), p.shape.get());
                compound->getChildShape(compound->getNumChildShapes() - 1)
                    ->setUserIndex(p.shape->getUserIndex());
                st.shapeColliders.push_back(p.collider);
                st.childShapes.push_back(std::move(p.shape));
            }
            // Principal axes are taken as the object's own, so freezing acts on those.
            st.inertiaPerKg = Vec3(tensor[0][0], tensor[1][1], tensor[2][2]);
            st.shape = std::move(compound);
            st.rb->setCollisionShape(st.shape.get());
        }
        st.com = com;
        st.sim.layerBits = layers;
        st.sim.collidesWith = rules.CollidesWith(layers);
        st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
        st.appliedMass = -1;
        st.shapeDirty = false;
        if (st.inWorld) {  // a new shape needs new broadphase pairs
            world.removeRigidBody(st.rb.get());
            st.inWorld = false;
        }
    }

    void Teleport(BodyState& st, const BodyPose& pose) {
        st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
        if (st.inWorld) st.rb->activate(true);
        st.previous = st.current = pose;
    }

    void SyncBody(RigidBody& b, float dt) {
        BodyState& st = S(b);
        ApplyBodyFields(b);
        btRigidBody& rb = *st.rb;
        const btVector3 startOrigin = rb.getWorldTransform().getOrigin();

        const uint64_t chain = bullet::ChainVersion(b.GetObject());
        if (chain != st.chainVersion) {  // code moved the transform or one above it
            const BodyPose pose = bullet::WorldPose(b.GetObject());
            if (b.isKinematic)
                rb.setWorldTransform(st.BodyFrame(pose));
            else
                Teleport(st, pose);
            st.chainVersion = chain;
            const int depth = bullet::Depth(b.GetObject());
            if (depth != st.depth) orderDirty = true;
        }
        if (st.movePosition || st.moveRotation) {
            BodyPose pose = st.ObjectPose();
            if (st.movePosition) pose.position = *st.movePosition;
            if (st.moveRotation) pose.rotation = st.moveRotation->Normalized();
            st.movePosition.reset();
            st.moveRotation.reset();
            if (b.isKinematic) {
                rb.setWorldTransform(st.BodyFrame(pose));
                st.movedByMove = true;
            } else {
                Teleport(st, pose);
            }
        }

        if (b.isKinematic) {
            st.stepVelocity =
                dt > 0 ? bullet::FromBt((rb.getWorldTransform().getOrigin() - startOrigin) / dt) : Vec3{};
        } else if (rb.isActive()) {
            // Frozen world axes drop any motion along them, also one that came before the freeze.
            btVector3 v = rb.getLinearVelocity() * rb.getLinearFactor() / (1 + std::max(0.0f, b.drag) * dt);
            btVector3 w = rb.getAngularVelocity() / (1 + std::max(0.0f, b.angularDrag) * dt);
            v += bullet::ToBt(st.linearAcceleration * dt) * rb.getLinearFactor();
            w += bullet::ToBt(st.angularAcceleration * dt);
            rb.setLinearVelocity(v);
            rb.setAngularVelocity(st.WithoutFrozen(w, static_cast<int>(b.GetFreeze())));
            st.stepVelocity = bullet::FromBt(v);
        } else {
            st.stepVelocity = Vec3{};
        }
        st.linearAcceleration = Vec3{};
        st.angularAcceleration = Vec3{};
    }

    void FinishBodies() {
        for (RigidBody* b : writeOrder) {
            BodyState& st = S(*b);
            st.written = false;
            if (!st.inWorld) continue;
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
                if (w > cap) rb.setAngularVelocity(rb.getAngularVelocity() * (cap / w));
                st.current = st.ObjectPose();
            } else if (!underWritten) {
                continue;  // asleep, and nothing above it moved its transform
            }
            b->GetTransform().SetPositionAndRotation(st.current.position, st.current.rotation);
            st.written = true;
        }
        for (RigidBody* b : writeOrder) {
            BodyState& st = S(*b);
            if (st.written || !b->isKinematic) st.chainVersion = bullet::ChainVersion(b->GetObject());
        }
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            if (cs.live && cs.owner) cs.chainVersion = bullet::ChainVersion(c->GetObject());
        }
    }

    void RebuildOrder() {
        writeOrder.clear();
        for (RigidBody* b : bodies) {
            BodyState& st = S(*b);
            if (!st.live) continue;
            st.depth = bullet::Depth(b->GetObject());
            const Object* parent = b->GetObject().Parent();
            st.parentBody = parent ? FindOwner(*parent) : nullptr;
            writeOrder.push_back(b);
        }
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](RigidBody* x, RigidBody* y) { return S(*x).depth < S(*y).depth; });
        orderDirty = false;
    }

    // ---------------------------------------------------------------- colliders

    void AddCollider(Collider& c) {
        if (!c.state_) {
            c.state_ = std::make_unique<ColliderState>();
            c.state_->world = &self;
            c.state_->id = nextColliderId++;
            c.state_->sim.collider = &c;
            colliders.push_back(&c);
        }
        ColliderState& cs = S(c);
        cs.live = true;
        cs.built = false;
        topologyDirty = true;
    }

    void RemoveOwnObject(ColliderState& cs) {
        if (cs.inWorld) world.removeCollisionObject(cs.object.get());
        cs.inWorld = false;
        cs.object.reset();
        cs.shape.reset();
    }

    void RemoveCollider(Collider& c) {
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
        RemoveOwnObject(cs);
        topologyDirty = true;
        for (const auto& pair : contacts.Forget(c)) events.push_back({Kind::TriggerExit, pair});
        if (unloading)
            events.clear();
        else if (!delivering)
            Drain();
    }

    void ForgetCollider(Collider& c) {
        RemoveCollider(c);
        std::erase(colliders, &c);
        S(c).world = nullptr;
    }

    void RememberPlacement(Collider& c, ColliderState& cs, const ColliderShape& shape, Vec3 scale,
                           const Relative& rel) {
        cs.appliedShape = shape;
        cs.appliedScale = scale;
        cs.appliedTrigger = c.isTrigger;
        cs.appliedLayer = ClampLayer(c.GetObject().Layer());
        cs.relativePosition = rel.position;
        cs.relativeRotation = rel.rotation;
        cs.chainVersion = bullet::ChainVersion(c.GetObject());
        cs.built = true;
    }

    // World frame of a static collider.
    static btTransform StaticFrame(const Collider& c, const ColliderShape& shape, Vec3 scale) {
        const BodyPose pose = bullet::WorldPose(c.GetObject());
        return btTransform(bullet::ToBt(pose.rotation),
                           bullet::ToBt(pose.position + pose.rotation * Scale(shape.center, scale)));
    }

    // A trigger's frame in its body's centre-of-mass frame.
    static btTransform AttachedOffset(const ColliderState& cs, const BodyState& owner) {
        const btVector3 center =
            bullet::ToBt(cs.relativePosition) +
            quatRotate(cs.relativeRotation, bullet::ToBt(Scale(cs.appliedShape.center, cs.appliedScale)));
        return btTransform(cs.relativeRotation, center - bullet::ToBt(owner.com));
    }

    // The collider's own collision object: a static collider, or a trigger (static or riding
    // on a body).
    void BuildOwnObject(Collider& c, ColliderState& cs, const ColliderShape& shape, Vec3 scale) {
        RemoveOwnObject(cs);
        if (shape.kind == ColliderShape::Kind::Plane && (cs.owner || c.isTrigger)) {
            Log::Warn("PlaneCollider on ", c.GetObject().Path(), " must be a static solid; it is ignored");
            return;
        }
        cs.shape = shape.kind == ColliderShape::Kind::Plane ? bullet::ShapeFactory::MakePlane()
                                                            : bullet::ShapeFactory::Make(shape, scale);
        const int layer = ClampLayer(c.GetObject().Layer());
        cs.shape->setUserIndex(layer);
        cs.object = std::make_unique<btCollisionObject>();
        cs.object->setCollisionShape(cs.shape.get());
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        flags |= cs.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        cs.object->setCollisionFlags(flags);
        // A riding trigger moves every step; a static object only when code moves it.
        cs.object->forceActivationState(cs.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        cs.sim.body = cs.owner;
        cs.sim.trigger = c.isTrigger;
        cs.sim.dynamic = false;
        cs.sim.layerBits = 1u << layer;
        cs.sim.collidesWith = rules.CollidesWith(cs.sim.layerBits);
        cs.object->setUserPointer(&cs.sim);
        cs.object->setWorldTransform(cs.owner ? S(*cs.owner).rb->getWorldTransform() *
                                                    AttachedOffset(cs, S(*cs.owner))
                                              : StaticFrame(c, shape, scale));
        world.addCollisionObject(cs.object.get());
        cs.inWorld = true;
    }

    void AssignOwners() {
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            if (!cs.live) continue;
            RigidBody* owner = FindOwner(c->GetObject());
            if (owner == cs.owner) continue;
            if (cs.owner) S(*cs.owner).shapeDirty = true;
            if (owner) S(*owner).shapeDirty = true;
            RemoveOwnObject(cs);
            cs.owner = owner;
            cs.built = false;
        }
        topologyDirty = false;
        orderDirty = true;
    }

    void SyncColliders() {
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            if (!cs.live) continue;
            const ColliderShape shape = c->Shape();
            const int layer = ClampLayer(c->GetObject().Layer());
            const uint64_t chain = bullet::ChainVersion(c->GetObject());
            const bool moved = !cs.built || chain != cs.chainVersion;
            const Vec3 scale = moved ? c->GetTransform().LossyScale() : cs.appliedScale;
            const bool reshape = !cs.built || !(shape == cs.appliedShape) ||
                                 c->isTrigger != cs.appliedTrigger || scale != cs.appliedScale;
            const bool relayer = layer != cs.appliedLayer;

            if (cs.owner) {
                BodyState& owner = S(*cs.owner);
                Relative rel{cs.relativePosition, cs.relativeRotation};
                bool shifted = false;
                if (moved) {
                    rel = RelativeTo(cs.owner->GetObject(), c->GetObject());
                    shifted =
                        !Near(rel.position, cs.relativePosition) || !Near(rel.rotation, cs.relativeRotation);
                }
                if (!c->isTrigger) {
                    if (cs.object) RemoveOwnObject(cs);
                    if (reshape || relayer || shifted) owner.shapeDirty = true;
                    cs.chainVersion = chain;
                    if (reshape || relayer || shifted) RememberPlacement(*c, cs, shape, scale, rel);
                    continue;
                }
                if (reshape || shifted || relayer || !cs.object) {
                    if (c->isTrigger != cs.appliedTrigger)
                        owner.shapeDirty = true;  // it leaves the body's shape
                    RememberPlacement(*c, cs, shape, scale, rel);
                    BuildOwnObject(*c, cs, shape, scale);
                }
                cs.chainVersion = chain;
                continue;
            }

            if (reshape || relayer || !cs.object) {
                RememberPlacement(*c, cs, shape, scale, Relative{Vec3{}, btQuaternion::getIdentity()});
                BuildOwnObject(*c, cs, shape, scale);
            } else if (moved && cs.object) {
                cs.object->setWorldTransform(StaticFrame(*c, shape, scale));
                world.updateSingleAabb(cs.object.get());
                cs.chainVersion = chain;
            }
        }
    }

    void PlaceRidingTriggers() {
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            if (!cs.live || !cs.owner || !cs.object) continue;
            cs.object->setWorldTransform(S(*cs.owner).rb->getWorldTransform() *
                                         AttachedOffset(cs, S(*cs.owner)));
        }
    }

    // A layer or the matrix changed: pairs are decided when objects enter the broadphase.
    void Refilter() {
        for (RigidBody* b : bodies) {
            BodyState& st = S(*b);
            st.sim.collidesWith = rules.CollidesWith(st.sim.layerBits);
            if (st.inWorld) {
                world.removeRigidBody(st.rb.get());
                world.addRigidBody(st.rb.get());
            }
        }
        for (Collider* c : colliders) {
            ColliderState& cs = S(*c);
            cs.sim.collidesWith = rules.CollidesWith(cs.sim.layerBits);
            if (cs.inWorld) {
                world.removeCollisionObject(cs.object.get());
                world.addCollisionObject(cs.object.get());
            }
        }
        filterDirty = false;
    }

    // ---------------------------------------------------------------- joints

    void Disconnect(JointState& js) {
        if (js.inWorld) world.removeConstraint(js.constraint.get());
        js.inWorld = false;
        js.constraint.reset();
        js.body = nullptr;
        js.connected = nullptr;
    }

    void AddJoint(ConfigurableJoint& j) {
        if (!j.state_) {
            j.state_ = std::make_unique<JointState>();
            j.state_->world = &self;
            joints.push_back(&j);
        }
        S(j).live = true;
    }

    void RemoveJoint(ConfigurableJoint& j) {
        JointState& js = S(j);
        js.live = false;
        Disconnect(js);
    }

    void ForgetJoint(ConfigurableJoint& j) {
        RemoveJoint(j);
        std::erase(joints, &j);
        S(j).world = nullptr;
    }

    void Connect(ConfigurableJoint& j, JointState& js) {
        RigidBody* own = j.GetComponent<RigidBody>();
        RigidBody* other = j.connectedBody;
        const bool ready = Live(own) && S(*own).inWorld && Live(other) && S(*other).inWorld && own != other;
        if (!ready) {
            if (!js.warned)
                Log::Warn("ConfigurableJoint on ", j.GetObject().Path(),
                          !own ? ": no RigidBody on its object"
                               : (!other ? ": no connected body" : ": a body is not simulated"));
            js.warned = true;
            return;
        }
        js.Build(j, *own, S(*own), *other, S(*other));
        world.addConstraint(js.constraint.get(), !j.enableCollision);
        js.inWorld = true;
        js.warned = false;
        if (!j.enableCollision) {  // a touch found before the joint existed must not linger
            btBroadphaseProxy* pa = S(*own).rb->getBroadphaseHandle();
            btBroadphaseProxy* pb = S(*other).rb->getBroadphaseHandle();
            if (pa && pb) world.getPairCache()->removeOverlappingPair(pa, pb, &dispatcher);
        }
    }

    void SyncJoints(float dt) {
        for (ConfigurableJoint* j : joints) {
            JointState& js = S(*j);
            if (!js.live) continue;
            if (js.constraint && js.NeedsRebuild(*j)) Disconnect(js);
            if (!js.constraint) Connect(*j, js);
            if (!js.constraint) continue;
            js.RefreshFrames(S(*js.body).com, S(*js.connected).com);
            js.Apply(*j, dt);
        }
    }

    // ---------------------------------------------------------------- settings

    void ApplySettingsIfChanged() {
        if (!settings) return;
        const PhysicsSettings& s = *settings;
        std::vector<std::pair<int, int>> pairs;
        for (const LayerPair& p : s.ignoredLayerPairs) pairs.emplace_back(p.a, p.b);
        if (s.gravity == appliedSettings.gravity && s.fixedTimestep == appliedSettings.fixedTimestep &&
            pairs == appliedSettings.pairs)
            return;
        ApplySettings(s);
    }

    void ApplySettings(const PhysicsSettings& s) {
        if (Finite(s.gravity))
            gravity = s.gravity;
        else
            Log::Warn("PhysicsSettings: gravity is not finite; keeping ", gravity.x, ",", gravity.y, ",",
                      gravity.z);
        if (s.fixedTimestep > 0 && std::isfinite(s.fixedTimestep))
            Time::SetFixedDeltaTime(s.fixedTimestep);
        else
            Log::Warn("PhysicsSettings: fixedTimestep ", s.fixedTimestep, " is not above 0; keeping ",
                      Time::FixedDeltaTime());
        rules.Reset();
        appliedSettings.pairs.clear();
        for (const LayerPair& p : s.ignoredLayerPairs) {
            rules.SetLayersCollide(p.a, p.b, false);
            appliedSettings.pairs.emplace_back(p.a, p.b);
        }
        appliedSettings.gravity = s.gravity;
        appliedSettings.fixedTimestep = s.fixedTimestep;
        filterDirty = true;
    }

    void RestoreDefaults() {
        gravity = PhysicsSettings::kDefaultGravity;
        Time::SetFixedDeltaTime(PhysicsSettings::kDefaultFixedTimestep);
        rules.Reset();
        filterDirty = true;
    }

    // ---------------------------------------------------------------- the step

    void Prepare(RigidBody& b) {
        if (topologyDirty) AssignOwners();
        BodyState& st = S(b);
        if (st.shapeDirty) BuildBodyShape(b);
        ApplyBodyFields(b);
    }

    void Step(float dt) {
        unloading = false;
        ApplySettingsIfChanged();
        if (topologyDirty) AssignOwners();
        SyncColliders();
        for (RigidBody* b : bodies)
            if (S(*b).live && S(*b).shapeDirty) BuildBodyShape(*b);
        if (filterDirty) Refilter();
        for (RigidBody* b : bodies)
            if (S(*b).live) SyncBody(*b, dt);
        if (orderDirty) RebuildOrder();
        PlaceRidingTriggers();
        SyncJoints(dt);

        world.stepSimulation(dt, 0, dt);

        FinishBodies();
        contacts.Update(dispatcher, &IdOf);
        stepped = true;
    }

    static uint32_t IdOf(const Collider& c) { return c.state_->id; }

    // ---------------------------------------------------------------- callbacks

    void QueueStepEvents() {
        if (!stepped) return;  // each step's events are delivered once
        stepped = false;
        for (const auto& p : contacts.Began()) events.push_back({Kind::ContactBegin, p});
        for (const auto& p : contacts.Entered()) events.push_back({Kind::TriggerEnter, p});
        for (const auto& p : contacts.Overlapping()) events.push_back({Kind::TriggerStay, p});
        for (const auto& p : contacts.Exited()) events.push_back({Kind::TriggerExit, p});
    }

    void Drain() {
        delivering = true;
        for (size_t i = 0; i < events.size(); ++i) {
            const Event e = events[i];  // the list may grow while callbacks run
            Deliver(e, *e.pair.a, *e.pair.b);
            Deliver(e, *e.pair.b, *e.pair.a);
        }
        events.clear();
        delivering = false;
    }

    bool StillCurrent(const Event& e) const {
        switch (e.kind) {
            case Kind::ContactBegin:
                return contacts.IsTouching(e.pair.key);
            case Kind::TriggerEnter:
            case Kind::TriggerStay:
                return contacts.IsOverlapping(e.pair.key);
            case Kind::TriggerExit:
                return true;
        }
        return false;
    }

    static Vec3 StepVelocityOf(const Collider& c) {
        RigidBody* b = c.AttachedRigidBody();
        return b ? b->state_->stepVelocity : Vec3{};
    }

    void Deliver(const Event& e, Collider& self, Collider& other) {
        if (!StillCurrent(e)) return;
        std::vector<Behaviour*> targets;
        auto collect = [&targets](const Object& o) {
            for (const auto& comp : o.Components())
                if (auto* b = dynamic_cast<Behaviour*>(comp.get())) targets.push_back(b);
        };
        collect(self.GetObject());
        RigidBody* body = self.AttachedRigidBody();
        if (body && &body->GetObject() != &self.GetObject()) collect(body->GetObject());

        Contact contact;
        if (e.kind == Kind::ContactBegin) {
            contact.other = &other;
            contact.otherObject = &other.GetObject();
            contact.otherBody = other.AttachedRigidBody();
            contact.otherLayer = other.GetObject().Layer();
            contact.point = e.pair.point;
            contact.relativeVelocity = StepVelocityOf(other) - StepVelocityOf(self);
        }
        for (Behaviour* b : targets) {
            if (!b->IsActiveAndEnabled()) continue;
            switch (e.kind) {
                case Kind::ContactBegin:
                    b->OnContactBegin(contact);
                    break;
                case Kind::TriggerEnter:
                    b->OnTriggerEnter(other);
                    break;
                case Kind::TriggerStay:
                    b->OnTriggerStay(other);
                    break;
                case Kind::TriggerExit:
                    b->OnTriggerExit(other);
                    break;
            }
        }
    }

    // ---------------------------------------------------------------- teardown

    void DetachAll() {
        for (ConfigurableJoint* j : joints) {
            Disconnect(S(*j));
            S(*j).world = nullptr;
        }
        for (Collider* c : colliders) {
            RemoveOwnObject(S(*c));
            S(*c).world = nullptr;
            S(*c).owner = nullptr;
        }
        for (RigidBody* b : bodies) {
            BodyState& st = S(*b);
            if (st.inWorld) world.removeRigidBody(st.rb.get());
            st.inWorld = false;
            st.world = nullptr;
        }
    }
};

// -------------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() { impl_->DetachAll(); }

void PhysicsWorld::PhysicsStep(float dt) {
    if (dt > 0) impl_->Step(dt);
}

void PhysicsWorld::AfterPhysicsStep() {
    impl_->QueueStepEvents();
    impl_->Drain();
}

void PhysicsWorld::SceneUnloading() { impl_->unloading = true; }
void PhysicsWorld::SceneLoaded() { impl_->unloading = false; }

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(Vec3 gravity) {
    if (!Finite(gravity)) {
        Log::Warn("PhysicsWorld: ignoring a gravity that is not finite");
        return;
    }
    impl_->gravity = gravity;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Warn("PhysicsWorld: layer pair ", a, ",", b, " is outside 0..", kLayerCount - 1);
        return;
    }
    impl_->rules.SetLayersCollide(a, b, !ignore);
    impl_->filterDirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->rules.LayersCollide(a, b); }

void PhysicsWorld::ResetLayerCollisions() {
    impl_->rules.Reset();
    impl_->filterDirty = true;
}

size_t PhysicsWorld::TouchingPairCount() const { return impl_->contacts.TouchingCount(); }

void PhysicsWorld::AddBody(RigidBody& body) { impl_->AddBody(body); }
void PhysicsWorld::RemoveBody(RigidBody& body) { impl_->RemoveBody(body); }
void PhysicsWorld::ForgetBody(RigidBody& body) { impl_->ForgetBody(body); }
void PhysicsWorld::AddCollider(Collider& collider) { impl_->AddCollider(collider); }
void PhysicsWorld::RemoveCollider(Collider& collider) { impl_->RemoveCollider(collider); }
void PhysicsWorld::ForgetCollider(Collider& collider) { impl_->ForgetCollider(collider); }
void PhysicsWorld::AddJoint(ConfigurableJoint& joint) { impl_->AddJoint(joint); }
void PhysicsWorld::RemoveJoint(ConfigurableJoint& joint) { impl_->RemoveJoint(joint); }
void PhysicsWorld::ForgetJoint(ConfigurableJoint& joint) { impl_->ForgetJoint(joint); }
void PhysicsWorld::Prepare(RigidBody& body) { impl_->Prepare(body); }

void PhysicsWorld::UseSettings(const PhysicsSettings& settings) {
    impl_->settings = &settings;
    impl_->ApplySettings(settings);
}

void PhysicsWorld::DropSettings(const PhysicsSettings& settings) {
    if (impl_->settings != &settings) return;
    impl_->settings = nullptr;
    impl_->RestoreDefaults();
}

}  // namespace ss
