#pragma once
// Tolerant comparisons shared by the maths tests.
#include <gtest/gtest.h>

#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace ss::test {

inline void ExpectVecNear(Vec3 expected, Vec3 actual, float tol = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// Angles equal modulo 360.
inline void ExpectAngleNear(float expected, float actual, float tolDegrees = 1e-3f) {
    EXPECT_NEAR(0.0f, DeltaAngle(expected, actual), tolDegrees) << expected << " vs " << actual;
}

// Same rotation, whatever the sign of the quaternion: both turn every axis the same way.
inline void ExpectSameRotation(const Quat& expected, const Quat& actual, float tol = 1e-4f) {
    for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
        ExpectVecNear(expected * axis, actual * axis, tol);
    }
}

}  // namespace ss::test
