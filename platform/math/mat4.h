#pragma once
// 4x4 float matrices for the renderer, stored column-major (m[col * 4 + row]) so Data() can go
// straight to glUniformMatrix4fv with transpose = GL_FALSE. Right-handed, y up; matrices act on
// column vectors, so (a * b) applies b first. Plain values, safe to copy between threads.
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 Identity() { return {}; }
    // Rotation only. Accepts a quaternion that has drifted from unit length.
    static Mat4 FromQuat(const Quat& q);
    static Mat4 Translation(Vec3 t);
    static Mat4 Scaling(Vec3 s);
    // Local-to-parent: scales, then rotates, then moves (T * R * S).
    static Mat4 TRS(Vec3 pos, const Quat& rot, Vec3 scale);
    // GL clip space: looking down -z of view space, a point on the near plane maps to depth -1
    // and one on the far plane to +1. Needs 0 < fovY < 180, aspect > 0, 0 < nearZ < farZ;
    // anything else is logged and gives the identity.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    // GL clip space for a box of view space; depth -1 at z = -nearZ, +1 at z = -farZ. Degenerate
    // boxes are logged and give the identity.
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    // View matrix: eye at the origin looking down -z with up towards +y (GL's view space). A
    // camera object looks along its own +z, so its view is LookAt(pos, pos + rot * Forward,
    // rot * Up); in our right-handed world that puts the camera's +x on the left of the screen.
    // A zero view direction is logged and gives the identity.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::Up());

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    const float* Data() const { return m; }

    Mat4 operator*(const Mat4& o) const;
    Mat4 Transposed() const;
    // General inverse. False (and out untouched) when the matrix is singular.
    bool TryInverse(Mat4& out) const;
    // A singular matrix is logged and gives the identity; use TryInverse where that is expected.
    Mat4 Inverse() const;

    // Full transform with the divide by w, so it also projects through Perspective.
    Vec3 TransformPoint(Vec3 p) const;
    // Upper 3x3 only: rotation and scale, no translation.
    Vec3 TransformDirection(Vec3 d) const;
};

}  // namespace ss
