/*
 * Checks Mat4 storage, inversion, composition and the projection and view builders. Expected
 * results come from independent routes, such as rotating a point with a quaternion or multiplying
 * a matrix by its inverse. Matrices act on column vectors, so the right operand of a product
 * applies first, and view space looks down -z. Tests of rejected input install WarnCapture before
 * making the bad call, because the warnings are counted as they are logged.
 */
#include "platform/math/mat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/platform/math/math_expect.h"

namespace ss {
namespace {

using test::ExpectVecNear;

// Compares entry by entry and names the row and column that differ. A tolerance of 0 demands equal
// values, which the identity fallbacks rely on.
void ExpectMatNear(const Mat4& expected, const Mat4& actual, float tol) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(expected(row, col), actual(row, col), tol) << "row " << row << " col " << col;
}

// Captures warnings for the length of a test.
class WarnCapture {
 public:
    // The sink keeps a pointer to this object, so the capture must stay where it was built until
    // its destructor runs. Lines of other levels are dropped meanwhile.
    WarnCapture() {
        Log::SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Warn) lines.push_back(line);
        });
    }
    // Replaces the sink before lines is destroyed; otherwise a later log call would write into a
    // dead vector.
    ~WarnCapture() { Log::SetSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(Mat4, StoresColumnMajorForGl) {
    const Mat4 t = Mat4::Translation({1, 2, 3});
    // The index is column * 4 + row, so the translation in column 3 fills 12 to 14, and (2, 1)
    // below is 1 * 4 + 2 = 6.
    EXPECT_EQ(1.0f, t.Data()[12]);
    EXPECT_EQ(2.0f, t.Data()[13]);
    EXPECT_EQ(3.0f, t.Data()[14]);
    EXPECT_EQ(1.0f, t.Data()[15]);
    EXPECT_EQ(1.0f, t(0, 3));
    Mat4 m;
    m(2, 1) = 7;  // row 2, column 1
    EXPECT_EQ(7.0f, m.Data()[6]);
    EXPECT_EQ(7.0f, m.Transposed()(1, 2));
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    Mat4 general;
    // Filled in storage order, so each group of four is a column. The bottom row is 0.1, 0.3,
    // -0.2, 1.5, which an inverse written only for affine matrices would get wrong.
    const float values[16] = {2, -1, 0.5f, 0.1f, 3, 4, -2, 0.3f, 1, 0, 5, -0.2f, -3, 2, 1, 1.5f};
    for (int i = 0; i < 16; ++i) general.m[i] = values[i];
    const Mat4 cases[] = {
        Mat4::Identity(),
        Mat4::TRS({1, -2, 3}, Quat::Euler(30, 60, 90), {1, 1, 1}),
        Mat4::TRS({-5, 0.5f, 10}, Quat::Euler(-20, 200, 45), {2, 0.5f, 3}),
        Mat4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
        Mat4::LookAt({3, 4, 5}, {0, 1, 0}),
        Mat4::Orthographic(0, 1080, 0, 1920, -1, 1),
        general,
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Mat4 inv;
        ASSERT_TRUE(cases[i].TryInverse(inv));
        // Both orders are checked because rounding can leave one product close to identity and the
        // other less so.
        ExpectMatNear(Mat4::Identity(), inv * cases[i], 1e-4f);
        ExpectMatNear(Mat4::Identity(), cases[i] * inv, 1e-4f);
        // Zero tolerance: Inverse has to return the same values as TryInverse when the matrix can
        // be inverted.
        ExpectMatNear(inv, cases[i].Inverse(), 0);
    }
}

TEST(Mat4, SingularInverseIsLoggedAndFallsBackToIdentity) {
    WarnCapture warnings;
    // Zero scale on y flattens space onto a plane, so the determinant is 0 and no inverse exists.
    const Mat4 flat = Mat4::Scaling({1, 0, 1});
    // A recognisable starting value shows whether a failed TryInverse writes to its output.
    Mat4 out = Mat4::Translation({9, 9, 9});
    EXPECT_FALSE(flat.TryInverse(out));
    EXPECT_EQ(9.0f, out(0, 3));  // untouched
    // TryInverse reports failure through its result alone; only Inverse, which has no way to
    // signal it, logs a warning.
    EXPECT_TRUE(warnings.lines.empty());
    ExpectMatNear(Mat4::Identity(), flat.Inverse(), 0);
    EXPECT_EQ(1u, warnings.lines.size());
}

TEST(Mat4, TrsAgreesWithQuaternionRotation) {
    // Unequal scales in the third row expose scale and rotation applied in the wrong order, and -1
    // in the last row covers a mirrored object.
    const struct {
        Vec3 pos, euler, scale;
    } cases[] = {
        {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
        {{1, 2, 3}, {30, 45, 60}, {1, 1, 1}},
        {{-4, 0, 7}, {300, 10, 170}, {2, 3, 0.5f}},
        {{0, 5, 0}, {90, 0, 0}, {-1, 1, 1}},
    };
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 1.7f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        const Quat q = Quat::Euler(c.euler);
        const Mat4 trs = Mat4::TRS(c.pos, q, c.scale);
        ExpectMatNear(Mat4::Translation(c.pos) * Mat4::FromQuat(q) * Mat4::Scaling(c.scale), trs, 1e-5f);
        for (Vec3 p : points) {
            // The reference path scales, then rotates, then translates. Directions take the same
            // scale and rotation but no translation.
            ExpectVecNear(c.pos + q * Scale(c.scale, p), trs.TransformPoint(p), 1e-4f);
            ExpectVecNear(q * Scale(c.scale, p), trs.TransformDirection(p), 1e-4f);
            ExpectVecNear(q * p, Mat4::FromQuat(q).TransformDirection(p), 1e-5f);
        }
        // Applying the inverse undoes the whole transform.
        ExpectVecNear(points[4], trs.Inverse().TransformPoint(trs.TransformPoint(points[4])), 1e-4f);
    }
    // A drifted quaternion still gives a pure rotation.
    const Quat q = Quat::Euler(10, 20, 30);
    // The squared length becomes 1.21, so a conversion that assumed unit length would stretch the
    // result.
    const Quat drifted{q.x * 1.1f, q.y * 1.1f, q.z * 1.1f, q.w * 1.1f};
    ExpectMatNear(Mat4::FromQuat(q), Mat4::FromQuat(drifted), 1e-5f);
}

TEST(Mat4, ProductAppliesRightOperandFirst) {
    const Mat4 parent = Mat4::TRS({0, 10, 0}, Quat::AngleAxis(90, Vec3::Up()), {2, 2, 2});
    const Mat4 child = Mat4::TRS({0, 0, 1}, Quat::AngleAxis(45, Vec3::Right()), {1, 1, 1});
    const Vec3 p{0.5f, 1, -1};
    // The two matrices do not commute: with the operands swapped, the parent's offset of 10 along
    // y would itself be tilted by the child's 45 degree turn.
    ExpectVecNear(parent.TransformPoint(child.TransformPoint(p)), (parent * child).TransformPoint(p), 1e-4f);
    // The child's origin sits one unit along the parent's forward, which faces +x, doubled.
    ExpectVecNear({2, 10, 0}, (parent * child).TransformPoint(Vec3::Zero()), 1e-5f);
}

TEST(Mat4, PerspectiveMapsNearAndFarPlanesToMinusOneAndOne) {
    const struct {
        float fov, aspect, nearZ, farZ;
    } cases[] = {{60, 16.0f / 9.0f, 0.3f, 1000}, {90, 1, 1, 10}, {35, 0.5f, 0.01f, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fov);
        const Mat4 p = Mat4::Perspective(c.fov, c.aspect, c.nearZ, c.farZ);
        // TransformPoint has to divide by w for this to hold, as a perspective matrix alone yields
        // only homogeneous coordinates.
        EXPECT_NEAR(-1.0f, p.TransformPoint({0, 0, -c.nearZ}).z, 1e-4f);
        EXPECT_NEAR(1.0f, p.TransformPoint({0.3f, -0.2f, -c.farZ}).z, 1e-4f);
        // Depth is not linear in distance: with planes 1 and 10 the middle, 5.5, maps to about
        // 0.82, so only the bounds are checked.
        const float midDepth = p.TransformPoint({0, 0, -(c.nearZ + c.farZ) / 2}).z;
        EXPECT_GT(midDepth, -1.0f);
        EXPECT_LT(midDepth, 1.0f);
        // The frustum's top and side edges land on the edges of clip space at any depth.
        const float halfH = std::tan(c.fov * kDeg2Rad / 2);
        // The field of view is vertical and the aspect widens x. For 90 degrees and aspect 1,
        // halfH is 1 and the corner at depth d is (d, d, -d).
        for (float d : {c.nearZ, 2 * c.nearZ, c.farZ}) {
            const Vec3 corner = p.TransformPoint({halfH * c.aspect * d, halfH * d, -d});
            EXPECT_NEAR(1.0f, corner.x, 1e-4f);
            EXPECT_NEAR(1.0f, corner.y, 1e-4f);
        }
    }
}

TEST(Mat4, BadProjectionsAreLoggedAndGiveIdentity) {
    WarnCapture warnings;
    // Each entry breaks one precondition: field of view strictly between 0 and 180, positive
    // aspect and near plane, distinct planes, a box with width, and an eye apart from its target.
    const Mat4 bad[] = {
        Mat4::Perspective(0, 1, 0.1f, 10),  Mat4::Perspective(180, 1, 0.1f, 10),
        Mat4::Perspective(60, 0, 0.1f, 10), Mat4::Perspective(60, 1, 0, 10),
        Mat4::Perspective(60, 1, 5, 5),     Mat4::Orthographic(0, 0, 0, 1, 0, 1),
        Mat4::LookAt({1, 1, 1}, {1, 1, 1}),
    };
    for (const Mat4& m : bad) ExpectMatNear(Mat4::Identity(), m, 0);
    // One warning per bad call, neither swallowed nor repeated.
    EXPECT_EQ(std::size(bad), warnings.lines.size());
}

TEST(Mat4, OrthographicMapsBoxOntoClipCube) {
    const Mat4 o = Mat4::Orthographic(0, 1080, 0, 1920, 1, 5);
    // Near and far are distances along -z, so the near plane 1 is at z = -1 and the far plane 5 at
    // z = -5; halfway, -3, maps to 0.
    ExpectVecNear({-1, -1, -1}, o.TransformPoint({0, 0, -1}));
    ExpectVecNear({1, 1, 1}, o.TransformPoint({1080, 1920, -5}));
    ExpectVecNear({0, 0, 0}, o.TransformPoint({540, 960, -3}));
}

TEST(Mat4, LookAtPutsTargetDownMinusZWithUpOnTop) {
    const Vec3 eye{3, 4, 5}, target{0, 1, 0};
    const Mat4 view = Mat4::LookAt(eye, target);
    ExpectVecNear(Vec3::Zero(), view.TransformPoint(eye));
    // The offset is (-3, -3, -5), so the target lands sqrt(43), about 6.56, down the -z axis. A
    // view matrix must keep distances.
    ExpectVecNear({0, 0, -Distance(eye, target)}, view.TransformPoint(target), 1e-4f);
    EXPECT_GT(view.TransformDirection(Vec3::Up()).y, 0.0f);
    EXPECT_NEAR(0.0f, view.TransformDirection(Vec3::Up()).x, 1e-5f);

    // A camera object looks along its own +z; its view is its inverse placement turned half
    // round about y, so the object's +x ends up on the left of the screen.
    const Quat rot = Quat::Euler(20, 130, 0);
    const Vec3 pos{1, 2, -3};
    const Mat4 camView = Mat4::LookAt(pos, pos + rot * Vec3::Forward(), rot * Vec3::Up());
    ExpectMatNear(
        Mat4::FromQuat(Quat::AngleAxis(180, Vec3::Up())) * Mat4::TRS(pos, rot, Vec3::One()).Inverse(),
        camView, 1e-5f);
    EXPECT_LT(camView.TransformPoint(pos + rot * Vec3::Right()).x, 0.0f);

    // Looking straight along up still gives a proper rotation.
    const Mat4 down = Mat4::LookAt({0, 10, 0}, Vec3::Zero());
    ExpectVecNear({0, 0, -10}, down.TransformPoint(Vec3::Zero()), 1e-5f);
    Mat4 inv;
    // View direction and up are parallel here, so their cross product is zero. Without a
    // substitute side axis the matrix would collapse and have no inverse.
    EXPECT_TRUE(down.TryInverse(inv));
}

}  // namespace
}  // namespace ss
