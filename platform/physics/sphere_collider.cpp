/*
 * Describes a sphere to the physics code, passing centre and radius on unscaled, and checks the
 * radius as data.
 */
#include "platform/physics/sphere_collider.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(SphereCollider, Collider) { c.Field("radius", &SphereCollider::radius); }

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

void SphereCollider::CheckData(DataCheck& check) const {
    // The override replaces the base check, so the shared collider fields are checked by calling
    // it.
    Collider::CheckData(check);
    if (!std::isfinite(radius) || radius < 0) check.Fail("radius", "must be finite and 0 or more");
}

}  // namespace ss
