#pragma once
// Bullet shapes for collider geometry. Private to platform/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/physics/collider_shape.h"

namespace ss::bullet {

class ShapeFactory {
 public:
    // A shape centred on its own origin (the caller places it at shape.center), sized by the
    // absolute scale of its object. Null for a plane, which only a static collider can be.
    static std::unique_ptr<btCollisionShape> Make(const ColliderShape& shape, Vec3 scale);
    static std::unique_ptr<btCollisionShape> MakePlane();
    // m³ of the scaled shape; weighs the collider in its body's centre of mass.
    static float Volume(const ColliderShape& shape, Vec3 scale);
};

}  // namespace ss::bullet
