/*
 * Describes the plane to the physics code as a kind and a centre.
 */
#include "platform/physics/plane_collider.h"

#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(PlaneCollider, Collider) {}

ColliderShape PlaneCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Plane;
    s.center = center;
    return s;
}

}  // namespace ss
