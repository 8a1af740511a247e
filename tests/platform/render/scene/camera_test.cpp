/*
 * Checks two pieces of camera maths on plain numbers, with no window and no world. One test asks
 * that the vertical field of view is refitted so the design's horizontal extent stays in view at
 * other aspects, comparing half widths on the image plane. The other sends points ahead, right and
 * up of a camera through its view and projection, and reads from where they land which way the
 * camera faces.
 */
#include "platform/render/scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/scene/camera_fov_fit.h"

namespace ss {
namespace {

// Measured one unit in front of the eye: the tangent of half the vertical angle is half the
// height, and aspect (width over height) turns it into half the width. At 60 degrees and 9:16 that
// is 0.577 * 0.5625, about 0.325.
float HalfWidthOnImagePlane(float verticalFovDegrees, float aspect) {
    return std::tan(verticalFovDegrees * 0.5f * kDeg2Rad) * aspect;
}

TEST(RenderCameraFovFit, KeepsTheDesignHorizontalExtentOnAnyAspect) {
    const CameraFovFit fit(60.0f, 9.0f / 16.0f);
    EXPECT_NEAR(fit.VerticalFovFor(9.0f / 16.0f), 60.0f, 1e-4f);
    const float designHalfWidth = HalfWidthOnImagePlane(60.0f, 9.0f / 16.0f);
    struct Case {
        float aspect;
        bool wider;
    };
    for (Case c :
         {Case{9.0f / 19.5f, false}, Case{0.5f, false}, Case{3.0f / 4.0f, true}, Case{16.0f / 9.0f, true}}) {
        const float fov = fit.VerticalFovFor(c.aspect);
        // Holding 0.325 at 3:4 takes about 46.8 degrees, since 0.325 / 0.75 is the tangent of
        // 23.4.
        EXPECT_NEAR(HalfWidthOnImagePlane(fov, c.aspect), designHalfWidth, 1e-4f) << c.aspect;
        if (c.wider) {
            EXPECT_LT(fov, 60.0f) << c.aspect;
        } else {
            EXPECT_GT(fov, 60.0f) << c.aspect;
        }
    }
    EXPECT_NEAR(fit.DesignHorizontalFov(), 2.0f * std::atan(designHalfWidth) * kRad2Deg, 1e-4f);
    // No screen size yet: the design value.
    EXPECT_FLOAT_EQ(fit.VerticalFovFor(0.0f), 60.0f);
    // A sliver of a window cannot ask for a field of view past straight sideways.
    EXPECT_LE(fit.VerticalFovFor(1e-4f), 179.0f);
}

// Where a world point lands in normalised device coordinates.
Vec3 Project(const Camera& cam, Vec3 world) {
    return (cam.Projection(1.0f) * cam.View()).TransformPoint(world);
}

TEST(RenderCamera, LooksAlongItsForwardWithXToTheRightAndYUp) {
    struct Case {
        const char* name;
        Quat rotation;
        Vec3 ahead, right, up;  // the camera's own axes in the world
    };
    const Case cases[] = {
        {"identity", Quat::Identity(), {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"turned 90 about y", Quat::Euler(0, 90, 0), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"pitched down 30", Quat::Euler(30, 0, 0), Quat::Euler(30, 0, 0) * Vec3::Forward(), Vec3::Right(),
         Quat::Euler(30, 0, 0) * Vec3::Up()},
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.position = {1, 2, 3};
        cam.rotation = c.rotation;
        const Vec3 centre = Project(cam, cam.position + c.ahead * 10.0f);
        EXPECT_NEAR(centre.x, 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(centre.y, 0.0f, 1e-4f) << c.name;
        EXPECT_GT(centre.z, -1.0f) << c.name;  // in front of the near plane
        EXPECT_LT(centre.z, 1.0f) << c.name;
        // Only the side and a clear margin are asked for, as the exact offset depends on the
        // camera's default field of view.
        EXPECT_GT(Project(cam, cam.position + c.ahead * 10.0f + c.right).x, 0.05f) << c.name;
        EXPECT_GT(Project(cam, cam.position + c.ahead * 10.0f + c.up).y, 0.05f) << c.name;
    }
}

}  // namespace
}  // namespace ss
