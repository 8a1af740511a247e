#pragma once
// Unit quaternions for rotations. Right-handed: a positive angle turns counter-clockwise when
// looking down the axis towards the origin, so 90° about +y takes +z (forward) to +x (side)
// and +x to -z. Plain values, safe to copy between threads.
//
// Euler angles follow the engine order: a rotation (x, y, z) turns about z first, then about x,
// then about y (all about the fixed world axes), i.e. q = Ry * Rx * Rz. Angles read back from a
// rotation are each in [0, 360).
#include <cmath>

#include "platform/math/vec3.h"

namespace ss {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    // angle in degrees about a (not necessarily unit) axis.
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat Euler(float x, float y, float z);
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    // Rotation whose +z looks along forward and whose +y is as close to up as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static Quat FromToRotation(Vec3 from, Vec3 to);

    // Euler angles in the engine order, each in [0, 360); x reads within 90° of 0 (so in
    // [0, 90] or [270, 360)). Looking straight up or down, the whole turn reads as y with z = 0.
    Vec3 EulerAngles() const;
    Quat Normalized() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    // Angle in degrees and unit axis; identity gives 0 and +x.
    void ToAngleAxis(float& degrees, Vec3& axis) const;

    constexpr Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const;
};

// Defined here so the per-step pose math inlines them.
inline Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return Identity();
    return {x / l, y / l, z / l, w / l};
}

inline Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
}

inline constexpr float Dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Angle in degrees between two rotations, in [0, 180].
float Angle(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter arc; t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
Quat Lerp(const Quat& a, const Quat& b, float t);
// Turns from towards to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

}  // namespace ss
