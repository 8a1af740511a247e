#pragma once
// Base of the collider components. A collider belongs to the nearest enabled RigidBody on its
// object or above it, and is part of that body's shape; a collider with no body is static.
// Triggers take part in no collision response: they report overlaps (OnTriggerEnter/Stay/Exit)
// with colliders that move with a body. Runs on the main thread.
//
// Fields are read at the next physics step, so any of them may change at run time; the layer
// is the object's layer.
#include <memory>

#include "platform/core/component.h"
#include "platform/physics/collider_shape.h"
#include "platform/physics/physics_material.h"

namespace ss {

class RigidBody;
namespace bullet {
struct ColliderState;
struct StateOf;
}  // namespace bullet

class Collider : public Component {
 public:
    Vec3 center;  // offset in the object's local space (scaled with it)
    bool isTrigger = false;
    PhysicsMaterial material;

    Collider();
    ~Collider() override;

    // The body this collider is part of, as of the last physics step; null while static.
    RigidBody* AttachedRigidBody() const;
    int Layer() const;

    // The geometry in the object's local space, before its scale.
    virtual ColliderShape Shape() const = 0;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;

 private:
    friend struct bullet::StateOf;  // the physics world's pieces reach state_
    std::unique_ptr<bullet::ColliderState> state_;
};

}  // namespace ss
