#include "platform/math/quat.h"

#include <cmath>

namespace ss {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    if (n.SqrLength() == 0.0f) return Identity();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {

// AngleAxis for a unit axis, with the same bits: the axis needs no normalising, and a turn of
// (signed) zero needs no sine or cosine.
Quat AboutUnitAxis(float degrees, Vec3 n) {
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = half == 0.0f ? half : std::sin(half);
    const float c = half == 0.0f ? 1.0f : std::cos(half);
    return {n.x * s, n.y * s, n.z * s, c};
}

}  // namespace

Quat Quat::Euler(float ex, float ey, float ez) {
    return AboutUnitAxis(ey, Vec3::Up()) * AboutUnitAxis(ex, Vec3::Right()) *
           AboutUnitAxis(ez, Vec3::Forward());
}

Vec3 Quat::EulerAngles() const {
    const Quat q = Normalized();
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Entries of R = Ry * Rx * Rz; m12 = -sin(ex), m02 / m22 = sin(ey) / cos(ey) * cos(ex).
    const float m00 = 1 - 2 * (y * y + z * z);
    const float m01 = 2 * (x * y - w * z);
    const float m02 = 2 * (x * z + w * y);
    const float m12 = 2 * (y * z - w * x);
    const float m20 = 2 * (x * z - w * y);
    const float m21 = 2 * (y * z + w * x);
    const float m22 = 1 - 2 * (x * x + y * y);
    // atan2 rather than asin keeps ex accurate right up to the poles, where asin loses digits.
    const float cx = std::sqrt(m02 * m02 + m22 * m22);
    const float ax = std::atan2(-m12, cx);
    float ay, az;
    if (cx > 1e-5f) {
        ay = std::atan2(m02, m22);
        // z from what is left once y and x are undone, so a noisy y near the poles is made up
        // for by z and the angles still rebuild this rotation.
        const float sy = std::sin(ay), cy = std::cos(ay);
        az = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
    } else {  // looking straight up or down: y and z turn about the same axis, fold it all into y
        ay = std::atan2(-m20, m00);
        az = 0.0f;
    }
    return {WrapAngle360(ax * kRad2Deg), WrapAngle360(ay * kRad2Deg), WrapAngle360(az * kRad2Deg)};
}

void Quat::ToAngleAxis(float& degrees, Vec3& axis) const {
    Quat q = w < 0 ? Quat{-x, -y, -z, -w} : *this;
    q = q.Normalized();
    float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    degrees = 2.0f * std::acos(Clamp(q.w, -1.0f, 1.0f)) * kRad2Deg;
    axis = s < 1e-6f ? Vec3::Right() : Vec3{q.x / s, q.y / s, q.z / s};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0.0f) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    if (r.SqrLength() == 0.0f) {  // forward parallel to up: pick any side axis
        r = Cross(std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f).Normalized();
    }
    Vec3 u = Cross(f, r);
    // Columns r, u, f of the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Angle(const Quat& a, const Quat& b) {
    // Half-angle of the relative turn from atan2: acos of a dot product near 1 cannot resolve
    // the small angles that RotateTowards steps through.
    const Quat r = a.Inverse() * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

Quat SlerpUnclamped(const Quat& a, const Quat& b0, float t) {
    Quat b = b0;
    float cosom = Dot(a, b);
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0, k1;
    if (cosom > 0.9995f) {  // nearly equal: lerp avoids dividing by a tiny sine
        k0 = 1 - t;
        k1 = t;
    } else {
        float omega = std::acos(cosom);
        float so = std::sin(omega);
        k0 = std::sin((1 - t) * omega) / so;
        k1 = std::sin(t * omega) / so;
    }
    return Quat{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1}
        .Normalized();
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat Lerp(const Quat& a, const Quat& b0, float t) {
    t = Clamp01(t);
    Quat b = Dot(a, b0) < 0 ? Quat{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

}  // namespace ss
