#pragma once
#include "platform/math/vec3.h"

namespace ss {

// The geometry a collider describes, in its object's local space before scaling: a box of full
// size `size`, a sphere of `radius`, a capsule of `radius` and total `height` (caps included)
// along local axis `axis` (0 x, 1 y, 2 z), or an infinite plane through `center` facing local +y.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Plane };

    Kind kind = Kind::Box;
    Vec3 center;
    Vec3 size = Vec3::One();
    float radius = 0.5f;
    float height = 2;
    int axis = 1;

    bool operator==(const ColliderShape&) const = default;
};

}  // namespace ss
