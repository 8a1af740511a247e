/*
 * Registers the box's size field, turns the box into a plain shape description and checks its
 * edges.
 */
#include "platform/physics/box_collider.h"

#include <cmath>

#include "platform/core/data_check.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(BoxCollider, Collider) { c.Field("size", &BoxCollider::size); }

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

void BoxCollider::CheckData(DataCheck& check) const {
    Collider::CheckData(check);
    // NaN needs the isfinite test, as it would pass a bare "< 0"; 0 is allowed.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(size[i]) || size[i] < 0) check.Fail("size", "edges must be finite and 0 or more");
}

}  // namespace ss
