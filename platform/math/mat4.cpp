/*
 * Builds and applies the transforms used for placing objects, viewing and projecting. Each builder
 * starts from a default Mat4, which is the identity, and writes only the elements that differ. Bad
 * input to the projections, LookAt or Inverse is logged and answered with the identity, so callers
 * get a usable matrix back. TryInverse is the quiet variant that Inverse is built on.
 */
#include "platform/math/mat4.h"

#include <cmath>

#include "platform/log/log.h"

namespace ss {

Mat4 Mat4::FromQuat(const Quat& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A zero quaternion would divide by zero below, and NaN or infinity would spread to all nine
    // elements.
    if (n == 0.0f || !std::isfinite(n)) return Identity();
    // 2 / |q|^2 instead of 2 keeps the result a pure rotation when q has drifted.
    const float s = 2.0f / n;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    Mat4 r;
    // A quarter turn about z, q = (0, 0, 0.707, 0.707), has zz = wz = 1: r(0, 0) becomes 0 and
    // r(1, 0) becomes 1, so +x turns to +y.
    r(0, 0) = 1 - (yy + zz);
    r(0, 1) = xy - wz;
    r(0, 2) = xz + wy;
    r(1, 0) = xy + wz;
    r(1, 1) = 1 - (xx + zz);
    r(1, 2) = yz - wx;
    r(2, 0) = xz - wy;
    r(2, 1) = yz + wx;
    r(2, 2) = 1 - (xx + yy);
    return r;
}

Mat4 Mat4::Translation(Vec3 t) {
    Mat4 r;
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
    Mat4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

Mat4 Mat4::TRS(Vec3 pos, const Quat& rot, Vec3 scale) {
    Mat4 r = FromQuat(rot);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns equals R * S without a full multiply. Scaling rows instead would
        // apply the scale after the rotation.
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = pos.x;
    r(1, 3) = pos.y;
    r(2, 3) = pos.z;
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    // Stated as what must hold and then negated, so a NaN argument fails a comparison and is
    // refused as well.
    if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f && aspect > 0.0f && nearZ > 0.0f && farZ > nearZ)) {
        Log::Warn("Mat4::Perspective: bad frustum (fov ", fovYDegrees, ", aspect ", aspect, ", near ", nearZ,
                  ", far ", farZ, "), using identity");
        return Identity();
    }
    const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3 these two are -2 and -3. At z = -1 the clip z is -1 with w = 1, giving
    // depth -1; at z = -3 it is 3 with w = 3, giving +1.
    r(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r(2, 3) = 2.0f * farZ * nearZ / (nearZ - farZ);
    // Makes w equal -z, the distance ahead of the eye, which the later divide uses. The identity's
    // 1 in the corner must be cleared for that.
    r(3, 2) = -1.0f;
    r(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    // Only a side of zero length is refused; swapped bounds are accepted and mirror that axis.
    if (right == left || top == bottom || farZ == nearZ) {
        Log::Warn("Mat4::Orthographic: empty box, using identity");
        return Identity();
    }
    Mat4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (farZ - nearZ);
    // Moves the box's centre to 0: for left 0 and right 1080 the scale is 2/1080 and the offset
    // -1, so 0 maps to -1 and 1080 to +1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 f = (target - eye).Normalized();
    if (f.SqrLength() == 0.0f) {
        Log::Warn("Mat4::LookAt: eye and target coincide, using identity");
        return Identity();
    }
    Vec3 s = Cross(f, up).Normalized();
    if (s.SqrLength() == 0.0f) {  // looking along up: any side axis will do
        // Picks the helper axis by f.x so that it is never parallel to f, which would make the
        // cross product zero again.
        s = Cross(f, std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward()).Normalized();
    }
    // s and f are perpendicular unit vectors, so u already has length 1.
    const Vec3 u = Cross(s, f);
    Mat4 r;
    // The rows are the camera's axes, so multiplying takes a point's dot product with each. The
    // third is -f because view space looks down -z.
    r(0, 0) = s.x;
    r(0, 1) = s.y;
    r(0, 2) = s.z;
    r(1, 0) = u.x;
    r(1, 1) = u.y;
    r(1, 2) = u.z;
    r(2, 0) = -f.x;
    r(2, 1) = -f.y;
    r(2, 2) = -f.z;
    // Moves the eye to the origin, measured along the new axes. From (0, 0, 5) towards the origin,
    // f is (0, 0, -1) and r(2, 3) is -5, so the origin lands at z = -5, ahead of the eye.
    r(0, 3) = -Dot(s, eye);
    r(1, 3) = -Dot(u, eye);
    r(2, 3) = Dot(f, eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    // Summed into a separate matrix, so the operands stay intact and m = m * m works.
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += (*this)(row, k) * o(k, col);
            r(row, col) = sum;
        }
    }
    return r;
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

bool Mat4::TryInverse(Mat4& out) const {
    // Cofactors from the 2x2 minors of the top two and bottom two rows.
    const Mat4& a = *this;
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // The s values come from rows 0 and 1, the c values from rows 2 and 3. Scaling by 2 gives s0 =
    // 4 and c5 = 2, so det is 8 and r(0, 0) becomes 2 * 2 / 8 = 0.5.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero or a non-finite determinant counts as singular; a tiny one is still
    // inverted.
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float k = 1.0f / det;
    Mat4 r;
    r(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    // Written last, so out may be the matrix being inverted.
    out = r;
    return true;
}

Mat4 Mat4::Inverse() const {
    Mat4 r;
    if (!TryInverse(r)) {
        Log::Warn("Mat4::Inverse: singular matrix, using identity");
        return Identity();
    }
    return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    const Mat4& a = *this;
    const float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    const float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    const float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    const float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // w = 0 is a point at infinity (e.g. on the eye plane); leave it undivided rather than inf.
    if (w == 1.0f || w == 0.0f) return {x, y, z};
    return {x / w, y / w, z / w};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
    const Mat4& a = *this;
    // The result is not normalised: a matrix that scales by 2 doubles the length.
    return {a(0, 0) * d.x + a(0, 1) * d.y + a(0, 2) * d.z, a(1, 0) * d.x + a(1, 1) * d.y + a(1, 2) * d.z,
            a(2, 0) * d.x + a(2, 1) * d.y + a(2, 2) * d.z};
}

}  // namespace ss
