#pragma once
// The simulation side of a Collider. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "platform/physics/bullet/sim_object.h"
#include "platform/physics/collider_shape.h"

namespace ss {
class PhysicsWorld;
}

namespace ss::bullet {

struct ColliderState {
    PhysicsWorld* world = nullptr;  // null once the world is gone
    uint32_t id = 0;
    bool live = false;
    RigidBody* owner = nullptr;  // the body it is part of, or null while static

    // Its own collision object, for a static collider or a trigger (a body's solid colliders
    // are children of the body's shape instead).
    SimObject sim;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    btTransform offset = btTransform::getIdentity();  // a trigger's pose in its body's frame

    // What was last built from the fields and the transforms.
    bool built = false;
    ColliderShape appliedShape;
    Vec3 appliedScale{1, 1, 1};
    bool appliedTrigger = false;
    int appliedLayer = -1;
    Vec3 relativePosition;  // to its body's object (unscaled frame)
    btQuaternion relativeRotation = btQuaternion::getIdentity();
    uint64_t chainVersion = 0;
};

}  // namespace ss::bullet
