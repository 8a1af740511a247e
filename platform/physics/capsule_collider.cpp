/*
 * Describes a capsule to the physics code as a ColliderShape copied from its fields, and checks
 * those fields.
 */
#include "platform/physics/capsule_collider.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(CapsuleCollider, Collider) {
    Registry::AddEnumNames(typeid(CapsuleCollider::Direction), {{"X", 0}, {"Y", 1}, {"Z", 2}});
    c.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    // Relies on Direction counting X, Y, Z as 0, 1, 2, the numbering ColliderShape::axis uses;
    // reordering the enum would turn the capsules.
    s.axis = static_cast<int>(direction);
    return s;
}

void CapsuleCollider::CheckData(DataCheck& check) const {
    Collider::CheckData(check);
    // NaN < 0 is false, so isfinite is what catches NaN.
    if (!std::isfinite(radius) || radius < 0) check.Fail("radius", "must be finite and 0 or more");
    if (!std::isfinite(height) || height < 0) check.Fail("height", "must be finite and 0 or more");
}

}  // namespace ss
