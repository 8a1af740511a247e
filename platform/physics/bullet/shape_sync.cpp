/*
 * Compares live colliders with the placement stored at their last build and rebuilds what differs.
 * SyncColliders marks a body dirty when one of its solid colliders changed, and BuildBodyShape
 * later reads those colliders again and replaces shape, centre of mass and inertia together;
 * static colliders and triggers are handled on the spot by BuildOwnObject. RememberPlacement
 * stores the values that later comparisons and AttachedOffset rely on, so it runs before an object
 * is built. Owners must be up to date first, because cs.owner decides which path a collider takes.
 */
#include "platform/physics/bullet/shape_sync.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/bullet/body_registry.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/bullet/collision_rules.h"
#include "platform/physics/bullet/convert.h"
#include "platform/physics/bullet/scene_pose.h"
#include "platform/physics/bullet/shape_factory.h"
#include "platform/physics/bullet/state_of.h"
#include "platform/physics/physics_world.h"

namespace ss::bullet {

// A collider's frame relative to its body's object (unscaled), from the two transforms.
struct Relative {
    Vec3 position;
    btQuaternion rotation;
};

namespace {

// A collider on a child object counts as moved relative to its body beyond these.
constexpr float kRelativeMoveTolerance = 1e-5f;

bool Near(Vec3 a, Vec3 b) { return (a - b).SqrLength() <= kRelativeMoveTolerance * kRelativeMoveTolerance; }
// q and -q are the same turn, hence the absolute dot product. It equals the cosine of half the
// angle between the two, so the tolerance lets about 0.009 rad pass.
bool Near(const btQuaternion& a, const btQuaternion& b) {
    return std::fabs(std::fabs(a.dot(b)) - 1) <= kRelativeMoveTolerance;
}

// Layers out of range count as layer 0, so `1u << layer` never shifts by a negative number.
int ClampLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount ? layer : 0; }

Relative RelativeTo(const Object& bodyObject, const Object& colliderObject) {
    if (&bodyObject == &colliderObject) return {Vec3{}, btQuaternion::getIdentity()};
    const BodyPose b = WorldPose(bodyObject);
    const BodyPose c = WorldPose(colliderObject);
    // The world offset is turned back into the body object's axes but not divided by its scale, so
    // positions stay in world lengths.
    const Quat inv = b.rotation.Inverse();
    return {inv * (c.position - b.position), ToBt(inv * c.rotation)};
}

BodyState& S(RigidBody& b) { return StateOf::Get(b); }
ColliderState& S(Collider& c) { return StateOf::Get(c); }

// World frame of a static collider.
btTransform StaticFrame(const Collider& c, const ColliderShape& shape, Vec3 scale) {
    const BodyPose pose = WorldPose(c.GetObject());
    return btTransform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * Scale(shape.center, scale)));
}

// A trigger's frame in its body's centre-of-mass frame.
btTransform AttachedOffset(const ColliderState& cs, const BodyState& owner) {
    // Bullet's body transform sits at the centre of mass, so com is taken off the collider's place
    // in the object's frame. A centre at (0, 1, 0) with com (0, 0.25, 0) ends up at (0, 0.75, 0).
    // Reads the stored placement, not the live transforms.
    const btVector3 center =
        ToBt(cs.relativePosition) +
        quatRotate(cs.relativeRotation, ToBt(Scale(cs.appliedShape.center, cs.appliedScale)));
    return btTransform(cs.relativeRotation, center - ToBt(owner.com));
}

}  // namespace

// ---------------------------------------------------------------- a body's shape

void ShapeSync::BuildBodyShape(RigidBody& b) {
    BodyState& st = S(b);
    // Taken before st.com is replaced. The same pose goes back through BodyFrame at the end, so
    // the object stays where it is while its centre of mass shifts inside it.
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
    for (Collider* c : registry_.Colliders()) {
        ColliderState& cs = S(*c);
        if (!cs.live || cs.owner != &b || c->isTrigger) continue;
        const ColliderShape shape = c->Shape();
        const Vec3 scale = c->GetTransform().LossyScale();
        const Relative rel = RelativeTo(b.GetObject(), c->GetObject());
        // Stored for planes too, before they are skipped: SyncColliders then finds nothing changed
        // and does not mark the body dirty again on their account.
        RememberPlacement(*c, cs, shape, scale, rel);
        if (shape.kind == ColliderShape::Kind::Plane) {
            Log::Warn("PlaneCollider on ", c->GetObject().Path(),
                      " is under a RigidBody; planes are static only");
            continue;
        }
        auto bt = ShapeFactory::Make(shape, scale);
        const int layer = ClampLayer(c->GetObject().Layer());
        bt->setUserIndex(layer);
        layers |= 1u << layer;
        const Vec3 center = rel.position + FromBt(quatRotate(rel.rotation, ToBt(Scale(shape.center, scale))));
        parts.push_back({c, std::move(bt), center, rel.rotation, ShapeFactory::Volume(shape, scale)});
    }

    float total = 0;
    for (auto& p : parts) total += p.volume;
    Vec3 com;
    // Volumes 1 and 3 centred at x = 0 and x = 4 put the centre of mass at x = 3. If all volumes
    // are 0, the parts weigh the same.
    for (auto& p : parts) com += p.center * (total > 0 ? p.volume / total : 1.0f / parts.size());

    if (parts.empty()) {
        st.shape.reset();
        st.rb->setCollisionShape(&st.emptyShape);
        st.inertiaPerKg = Vec3(0.1f, 0.1f, 0.1f);  // a 0.5 m ball, so torques still turn it
        com = Vec3{};
    } else if (parts.size() == 1 && Near(parts[0].rotation, btQuaternion::getIdentity())) {
        btVector3 inertia;
        // Computed for mass 1, so ApplyMass can scale it by the body's mass. The only part carries
        // the whole weight, which makes com its centre, and the shape can be used directly without
        // a compound to offset it.
        parts[0].shape->calculateLocalInertia(1, inertia);
        st.inertiaPerKg = FromBt(inertia);
        st.shape = std::move(parts[0].shape);
        st.shapeColliders.push_back(parts[0].collider);
        st.rb->setCollisionShape(st.shape.get());
    } else {
        // Above four children the compound gets its own bounding box tree; the second argument
        // only reserves room.
        auto compound = std::make_unique<btCompoundShape>(parts.size() > 4, static_cast<int>(parts.size()));
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (auto& p : parts) {
            // The shares add up to 1, so the summed tensor is that of a 1 kg body.
            const float share = total > 0 ? p.volume / total : 1.0f / parts.size();
            const btVector3 d = ToBt(p.center - com);
            btVector3 local;
            p.shape->calculateLocalInertia(share, local);
            const btMatrix3x3 r(p.rotation);
            // Turns the part's diagonal inertia from its own axes into the body object's: R · diag
            // · Rᵀ.
            tensor += r.scaled(local) * r.transpose();
            // Parallel axes: share · (|d|² I − d dᵀ)
            const btMatrix3x3 dd(d.x() * d.x(), d.x() * d.y(), d.x() * d.z(), d.y() * d.x(), d.y() * d.y(),
                                 d.y() * d.z(), d.z() * d.x(), d.z() * d.y(), d.z() * d.z());
            // With d = (0, 2, 0) and share 0.5 this term adds 0.5 · 4 = 2 about x and z, and
            // nothing about y, the axis the offset lies on.
            btMatrix3x3 shift = btMatrix3x3::getIdentity().scaled(btVector3(1, 1, 1) * d.length2());
            for (int r2 = 0; r2 < 3; ++r2) shift[r2] -= dd[r2];
            tensor += btMatrix3x3(shift[0] * share, shift[1] * share, shift[2] * share);
            // Children are placed relative to com because Bullet takes the shape's origin as the
            // centre of mass.
            compound->addChildShape(btTransform(p.rotation, d), p.shape.get());
            compound->getChildShape(compound->getNumChildShapes() - 1)->setUserIndex(p.shape->getUserIndex());
            // Pushed in the order of the compound's children, since SimObject::ColliderAt looks
            // colliders up by child index. The compound does not own its children, so childShapes
            // keeps them alive.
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
    st.sim.collidesWith = rules_.CollidesWith(layers);
    st.rb->setCenterOfMassTransform(st.BodyFrame(pose));
    // A dynamic body is applied with a mass above 0, so -1 cannot match and the next
    // ApplyBodyFields calls ApplyMass with the new inertia.
    st.appliedMass = -1;
    st.shapeDirty = false;
    if (st.inWorld) {  // a new shape needs new broadphase pairs
        bullet_.World().removeRigidBody(st.rb.get());
        // ApplyBodyFields sees the cleared flag and adds the body again.
        st.inWorld = false;
    }
}

// ---------------------------------------------------------------- colliders

void ShapeSync::RememberPlacement(Collider& c, ColliderState& cs, const ColliderShape& shape, Vec3 scale,
                                  const Relative& rel) {
    // The baseline for SyncColliders. A field left out here would look changed at every step, or a
    // change to it would be missed.
    cs.appliedShape = shape;
    cs.appliedScale = scale;
    cs.appliedTrigger = c.isTrigger;
    cs.appliedLayer = ClampLayer(c.GetObject().Layer());
    cs.relativePosition = rel.position;
    cs.relativeRotation = rel.rotation;
    cs.chainVersion = ChainVersion(c.GetObject());
    cs.built = true;
}

// The collider's own collision object: a static collider, or a trigger (static or riding on a
// body).
void ShapeSync::BuildOwnObject(Collider& c, ColliderState& cs, const ColliderShape& shape, Vec3 scale) {
    // Goes first because Bullet's world holds a bare pointer to the object, which must not outlive
    // the object replaced below.
    registry_.RemoveOwnObject(cs);
    if (shape.kind == ColliderShape::Kind::Plane && (cs.owner || c.isTrigger)) {
        Log::Warn("PlaneCollider on ", c.GetObject().Path(), " must be a static solid; it is ignored");
        return;
    }
    cs.shape = shape.kind == ColliderShape::Kind::Plane ? ShapeFactory::MakePlane()
                                                        : ShapeFactory::Make(shape, scale);
    const int layer = ClampLayer(c.GetObject().Layer());
    cs.shape->setUserIndex(layer);
    cs.object = std::make_unique<btCollisionObject>();
    cs.object->setCollisionShape(cs.shape.get());
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Both kinds have no mass for the solver; kinematic marks the one whose transform is rewritten
    // as its body moves.
    flags |= cs.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Overlaps are still found, but the solver applies no push.
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cs.object->setCollisionFlags(flags);
    // A riding trigger moves every step; a static object only when code moves it.
    cs.object->forceActivationState(cs.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    cs.sim.body = cs.owner;
    cs.sim.trigger = c.isTrigger;
    cs.sim.dynamic = false;
    cs.sim.layerBits = 1u << layer;
    cs.sim.collidesWith = rules_.CollidesWith(cs.sim.layerBits);
    // Bullet keeps the address, so cs must stay in place for as long as the object is in the
    // world.
    cs.object->setUserPointer(&cs.sim);
    cs.object->setWorldTransform(cs.owner
                                     ? S(*cs.owner).rb->getWorldTransform() * AttachedOffset(cs, S(*cs.owner))
                                     : StaticFrame(c, shape, scale));
    bullet_.World().addCollisionObject(cs.object.get());
    cs.inWorld = true;
}

// The chain version is a cheap first test: scale and relative placement are worked out again only
// if a transform at or above the collider was written. Shape, trigger flag and layer are plain
// fields that leave no trace in the chain, so they are compared on each call.
void ShapeSync::SyncColliders() {
    for (Collider* c : registry_.Colliders()) {
        ColliderState& cs = S(*c);
        if (!cs.live) continue;
        const ColliderShape shape = c->Shape();
        const int layer = ClampLayer(c->GetObject().Layer());
        const uint64_t chain = ChainVersion(c->GetObject());
        const bool moved = !cs.built || chain != cs.chainVersion;
        const Vec3 scale = moved ? c->GetTransform().LossyScale() : cs.appliedScale;
        const bool reshape = !cs.built || !(shape == cs.appliedShape) || c->isTrigger != cs.appliedTrigger ||
                             scale != cs.appliedScale;
        const bool relayer = layer != cs.appliedLayer;

        if (cs.owner) {
            BodyState& owner = S(*cs.owner);
            // Starts from the stored placement, so a change of layer or shape alone writes back
            // the same values.
            Relative rel{cs.relativePosition, cs.relativeRotation};
            bool shifted = false;
            if (moved) {
                rel = RelativeTo(cs.owner->GetObject(), c->GetObject());
                // The chain also changes when the body itself is moved, which carries its
                // colliders along. Only a shift against the body calls for a rebuild. It is
                // measured from the placement last built, so many tiny moves add up until they
                // pass the tolerance.
                shifted =
                    !Near(rel.position, cs.relativePosition) || !Near(rel.rotation, cs.relativeRotation);
            }
            if (!c->isTrigger) {
                // Left over from when the collider was a trigger or had no body; from now on it
                // collides as part of the body's shape.
                if (cs.object) registry_.RemoveOwnObject(cs);
                // Only marked here, so several changed colliders cost the body one rebuild.
                if (reshape || relayer || shifted) owner.shapeDirty = true;
                // Stored even without a rebuild, or the same move would be examined again at the
                // next step.
                cs.chainVersion = chain;
                if (reshape || relayer || shifted) RememberPlacement(*c, cs, shape, scale, rel);
                continue;
            }
            if (reshape || shifted || relayer || !cs.object) {
                // Must come before RememberPlacement, which overwrites appliedTrigger.
                if (c->isTrigger != cs.appliedTrigger) owner.shapeDirty = true;  // it leaves the body's shape
                RememberPlacement(*c, cs, shape, scale, rel);
                BuildOwnObject(*c, cs, shape, scale);
            }
            cs.chainVersion = chain;
            continue;
        }

        if (reshape || relayer || !cs.object) {
            // Without a body there is nothing to be relative to; StaticFrame reads the world pose
            // instead.
            RememberPlacement(*c, cs, shape, scale, Relative{Vec3{}, btQuaternion::getIdentity()});
            BuildOwnObject(*c, cs, shape, scale);
        } else if (moved && cs.object) {
            // Only the pose changed, so object and shape are kept and just the bounding box in the
            // broadphase is refreshed.
            cs.object->setWorldTransform(StaticFrame(*c, shape, scale));
            bullet_.World().updateSingleAabb(cs.object.get());
            cs.chainVersion = chain;
        }
    }
}

// Has to run after the bodies got their poses and centres of mass for the step, and before Bullet
// simulates. Solid colliders on a body have no object of their own and are skipped.
void ShapeSync::PlaceRidingTriggers() {
    for (Collider* c : registry_.Colliders()) {
        ColliderState& cs = S(*c);
        if (!cs.live || !cs.owner || !cs.object) continue;
        cs.object->setWorldTransform(S(*cs.owner).rb->getWorldTransform() * AttachedOffset(cs, S(*cs.owner)));
    }
}

// Bullet filters a pair when the boxes first overlap and then keeps it, so new masks alone would
// not touch existing pairs. Removing an object drops its pairs, and adding it again has them
// filtered afresh. The mask is updated first, also for objects outside the world, which are not
// added here.
void ShapeSync::Refilter() {
    btDiscreteDynamicsWorld& world = bullet_.World();
    for (RigidBody* b : registry_.Bodies()) {
        BodyState& st = S(*b);
        st.sim.collidesWith = rules_.CollidesWith(st.sim.layerBits);
        if (st.inWorld) {
            world.removeRigidBody(st.rb.get());
            world.addRigidBody(st.rb.get());
        }
    }
    for (Collider* c : registry_.Colliders()) {
        ColliderState& cs = S(*c);
        cs.sim.collidesWith = rules_.CollidesWith(cs.sim.layerBits);
        if (cs.inWorld) {
            world.removeCollisionObject(cs.object.get());
            world.addCollisionObject(cs.object.get());
        }
    }
}

}  // namespace ss::bullet
