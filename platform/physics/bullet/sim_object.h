#pragma once
// What a Bullet collision object stands for: the user pointer of every object we add.
#include <cstdint>

namespace ss {
class Collider;
class RigidBody;
}  // namespace ss

namespace ss::bullet {

struct SimObject {
    RigidBody* body = nullptr;      // the body it moves with; null for a static collider
    Collider* collider = nullptr;   // the one collider it is; null for a body's own shape
    uint32_t layerBits = 0;         // layers of the colliders in it
    uint32_t collidesWith = 0;      // layers allowed to touch it, from the layer matrix
    bool trigger = false;
    bool dynamic = false;           // a body that moves under forces (not kinematic)
};

}  // namespace ss::bullet
