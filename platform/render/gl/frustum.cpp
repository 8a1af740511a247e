#include "platform/render/gl/frustum.h"

namespace ss {

Frustum Frustum::FromViewProjection(const Mat4& m) {
    // A clip-space point is inside when -w <= x, y, z <= w: each bound is a plane made of the
    // matrix's fourth row plus or minus one of the others.
    Frustum f;
    int i = 0;
    for (int row = 0; row < 3; ++row) {
        for (float sign : {1.0f, -1.0f}) {
            Plane& p = f.planes_[i++];
            p.normal = {m(3, 0) + sign * m(row, 0), m(3, 1) + sign * m(row, 1), m(3, 2) + sign * m(row, 2)};
            p.d = m(3, 3) + sign * m(row, 3);
            const float length = p.normal.Length();
            if (length > 0) {
                p.normal = p.normal / length;
                p.d /= length;
            }
        }
    }
    return f;
}

bool Frustum::IntersectsSphere(Vec3 centre, float radius) const {
    for (const Plane& p : planes_)
        if (Dot(p.normal, centre) + p.d < -radius) return false;
    return true;
}

}  // namespace ss
