#pragma once
// What a Bullet collision object stands for: the user pointer of every object we add.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace ss {
class Collider;
class RigidBody;
}  // namespace ss

namespace ss::bullet {

struct SimObject {
    RigidBody* body = nullptr;                         // the body it moves with; null for a static collider
    Collider* collider = nullptr;                      // the one collider it is; null for a body's own shape
    const std::vector<Collider*>* children = nullptr;  // a body's shape colliders by child index
    uint32_t layerBits = 0;                            // layers of the colliders in it
    uint32_t collidesWith = 0;                         // layers allowed to touch it, from the layer matrix
    bool trigger = false;
    bool dynamic = false;  // a body that moves under forces (not kinematic)
    // rad/s a dynamic body may turn at within a step (its maxAngularVelocity)
    float maxAngularSpeed = std::numeric_limits<float>::infinity();

    // The collider a contact point on this object belongs to; Bullet gives compound children
    // by index and -1 for a plain shape.
    Collider* ColliderAt(int childIndex) const {
        if (collider) return collider;
        if (!children || children->empty()) return nullptr;
        if (children->size() == 1) return (*children)[0];
        if (childIndex < 0 || childIndex >= static_cast<int>(children->size())) return nullptr;
        return (*children)[childIndex];
    }
};

inline const SimObject* SimOf(const btCollisionObject* o) {
    return o ? static_cast<const SimObject*>(o->getUserPointer()) : nullptr;
}

}  // namespace ss::bullet
