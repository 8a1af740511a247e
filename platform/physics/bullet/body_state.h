#pragma once
// The simulation side of a RigidBody. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/body_pose.h"
#include "platform/physics/bullet/sim_object.h"

namespace ss {
class PhysicsWorld;
}

namespace ss::bullet {

struct BodyState {
    BodyState();
    ~BodyState();

    PhysicsWorld* world = nullptr;  // null once the world is gone
    SimObject sim;
    std::unique_ptr<btRigidBody> rb;
    btEmptyShape emptyShape;                                     // while it has no collider
    std::unique_ptr<btCollisionShape> shape;                     // direct shape or compound
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;  // the compound's children
    std::vector<Collider*> shapeColliders;                       // by compound child index

    uint32_t id = 0;
    bool live = false;     // enabled and registered
    bool inWorld = false;  // added to the Bullet world
    bool shapeDirty = true;
    int depth = 0;                    // objects above this one
    RigidBody* parentBody = nullptr;  // nearest body above, for the order of pose writes

    Vec3 com;                             // centre of mass in the object's frame (unscaled)
    Vec3 inertiaPerKg{0.1f, 0.1f, 0.1f};  // principal inertia per kg, about the object's axes

    // What was last given to Bullet from the public fields.
    float appliedMass = -1;
    int appliedFreeze = -1;
    bool appliedKinematic = false;
    bool kindApplied = false;
    btVector3 appliedGravity{0, 0, 0};

    BodyPose previous, current;  // object poses before and after the last step
    uint64_t chainVersion = 0;   // transform versions of the object and those above it
    bool written = false;        // its transform was written after this step

    std::optional<Vec3> movePosition;  // pending physics moves
    std::optional<Quat> moveRotation;
    bool movedByMove = false;  // a kinematic body moved by MovePosition/MoveRotation
    Vec3 linearAcceleration;   // m/s², pending for the next step
    Vec3 angularAcceleration;  // rad/s², pending for the next step
    Vec3 stepVelocity;         // centre-of-mass velocity as the last step began

    // The centre-of-mass frame Bullet simulates for an object pose, and back.
    btTransform BodyFrame(const BodyPose& object) const;
    BodyPose ObjectPose() const;
    // An angular velocity without its parts about the body axes frozen in `freeze` (Freeze bits).
    btVector3 WithoutFrozen(const btVector3& w, int freeze) const;
};

}  // namespace ss::bullet
