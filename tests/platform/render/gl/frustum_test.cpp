/*
 * Builds a frustum from a camera's projection times its view matrix and checks which spheres it
 * reports as touching it. Each table row runs as a test of its own, named after the row.
 */
#include "platform/render/gl/frustum.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/render/scene/camera.h"

namespace ss {
namespace {

struct SphereCase {
    const char* name;
    Vec3 centre;
    float radius;
    bool visible;
    friend void PrintTo(const SphereCase& c, std::ostream* os) { *os << c.name; }
};

class RenderFrustum : public ::testing::TestWithParam<SphereCase> {};

// A camera at the origin looking along +z, 90 degrees tall on a square screen, clipping at 1 and 100.
TEST_P(RenderFrustum, KeepsWhatTheCameraCanSee) {
    const SphereCase& c = GetParam();
    Camera camera;
    camera.verticalFov = 90;
    camera.nearClip = 1;
    camera.farClip = 100;
    const Frustum f = Frustum::FromViewProjection(camera.Projection(1.0f) * camera.View());
    EXPECT_EQ(f.IntersectsSphere(c.centre, c.radius), c.visible) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderFrustum,
    ::testing::Values(SphereCase{"ahead", {0, 0, 10}, 1, true}, SphereCase{"behind", {0, 0, -10}, 1, false},
                      SphereCase{"behind_but_reaching_past_the_eye", {0, 0, -3}, 5, true},
                      SphereCase{"beyond_the_far_clip", {0, 0, 110}, 5, false},
                      SphereCase{"off_to_the_right", {20, 0, 10}, 1, false},
                      SphereCase{"straddling_the_right_edge", {10.5f, 0, 10}, 1, true},
                      SphereCase{"above", {0, 15, 10}, 1, false},
                      SphereCase{"closer_than_the_near_clip", {0, 0, 0.2f}, 0.5f, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ss
