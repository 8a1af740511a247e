#pragma once
// The part of the world a camera sees, as six planes taken from its view-projection matrix, for
// skipping objects that cannot show. Plain value, any thread.
#include "platform/math/mat4.h"
#include "platform/math/vec3.h"

namespace ss {

class Frustum {
 public:
    // Planes of the GL clip volume of this matrix (world to clip space).
    static Frustum FromViewProjection(const Mat4& viewProjection);
    // False only when the whole sphere lies outside one of the planes.
    bool IntersectsSphere(Vec3 centre, float radius) const;

 private:
    struct Plane {
        Vec3 normal;  // points inwards
        float d = 0;  // inside when Dot(normal, p) + d >= 0
    };
    Plane planes_[6];
};

}  // namespace ss
