#pragma once
// Colliders into Bullet: a body's solid colliders become its shape (one shape, or a compound
// of them) with a volume-weighted centre of mass and inertia; a static collider or a trigger
// gets a collision object of its own, a trigger on a body riding along with it. Before every
// step the colliders' fields, layers and placements are compared with what was built and what
// changed is built again. Private to platform/physics.
#include "platform/math/vec3.h"

namespace ss {
class Collider;
class RigidBody;
struct ColliderShape;
}  // namespace ss

namespace ss::bullet {

class BodyRegistry;
class BulletWorld;
class CollisionRules;
struct BodyState;
struct ColliderState;
struct Relative;

class ShapeSync {
 public:
    ShapeSync(BulletWorld& bullet, BodyRegistry& registry, const CollisionRules& rules)
        : bullet_(bullet), registry_(registry), rules_(rules) {}

    // Colliders that changed since the last step are built again (own objects at once; a body
    // whose shape changed is marked for BuildBodyShape).
    void SyncColliders();
    // The body's shape, centre of mass and inertia from its solid colliders. Takes the body out
    // of Bullet, so it is added again with fresh broadphase pairs.
    void BuildBodyShape(RigidBody& b);
    // Triggers on bodies follow their bodies' poses.
    void PlaceRidingTriggers();
    // The layer matrix changed: every object enters the broadphase again to be re-paired.
    void Refilter();

 private:
    void RememberPlacement(Collider& c, ColliderState& cs, const ColliderShape& shape, Vec3 scale,
                           const Relative& rel);
    void BuildOwnObject(Collider& c, ColliderState& cs, const ColliderShape& shape, Vec3 scale);

    BulletWorld& bullet_;
    BodyRegistry& registry_;
    const CollisionRules& rules_;
};

}  // namespace ss::bullet
