/*
 * Renders small scenes in a real GL window and compares pixels of the captured image with colours
 * worked out on the CPU. A test fills frame_ with items, lights, billboards or settings, calls
 * Draw, and then reads the screenshot or the renderer's statistics. The GL context is shared by
 * the tests of a suite, while frame_ belongs to the fixture object and so starts afresh for each
 * test.
 */
#include "platform/render/gl/renderer3d.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/render_test_context.h"

namespace ss {
namespace {

using test::ColorNear;
using test::RenderTestContext;

constexpr int kWidth = 270, kHeight = 480;

// The fog and lighting fixtures derive from this class and use the same static context_. That
// works because googletest runs suites one after another: each suite creates the context before
// its first test and deletes it after its last.
class Render3DScreenshot : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { context_ = new RenderTestContext(kWidth, kHeight); }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // context without checking it again.
        ASSERT_NE(context_->window, nullptr) << "no GL window (is there a display?)";
        ASSERT_TRUE(context_->ready);
        frame_.camera = Camera{};  // at the origin looking along +z
        frame_.settings = RenderSettings{};
        // Equal top and bottom colours make the sky one flat colour, so a pixel that nothing
        // covers can be compared with kSky wherever it lies.
        frame_.settings.skyTopColor = frame_.settings.skyBottomColor = kSky;
    }

    DrawItem Box(Vec3 position, Color color, bool lit, Vec3 scale = Vec3::One()) {
        DrawItem item;
        item.mesh = &context_->meshes->Box();
        item.model = Mat4::TRS(position, Quat::Identity(), scale);
        item.material.color = color;
        item.material.lit = lit;
        return item;
    }
    // The window pixel a world point is drawn at.
    Vec2 PixelOf(Vec3 world) const {
        const Vec3 ndc =
            (frame_.camera.Projection(static_cast<float>(kWidth) / kHeight) * frame_.camera.View())
                .TransformPoint(world);
        // Maps -1..1 to the window size. y is flipped because it points up in device coordinates
        // while pixel rows count down from the top. A point straight ahead gives (0, 0) and so
        // pixel (135, 240). The point must be in front of the camera and on screen for the result
        // to be usable.
        return {(ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight};
    }
    Color At(const Screenshot& shot, Vec3 world) const {
        const Vec2 p = PixelOf(world);
        return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    Screenshot Draw() { return context_->Draw(frame_); }

    static constexpr Color kSky{0.05f, 0.05f, 0.05f, 1.0f};
    static RenderTestContext* context_;
    RenderFrame frame_;
};
RenderTestContext* Render3DScreenshot::context_ = nullptr;

TEST_F(Render3DScreenshot, SkyRunsFromTheTopColourAtTheTopToTheBottomColourAtTheBottom) {
    const Color top{0.1f, 0.2f, 0.9f}, bottom{0.9f, 0.6f, 0.1f};
    frame_.settings.skyTopColor = top;
    frame_.settings.skyBottomColor = bottom;
    const Screenshot shot = Draw();
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_TRUE(ColorNear(shot.Pixel(x, 0), top, 0.02f)) << x;
        EXPECT_TRUE(ColorNear(shot.Pixel(x, kHeight - 1), bottom, 0.02f)) << x;
        // Halfway down, the two colours mix equally: (0.5, 0.4, 0.5).
        EXPECT_TRUE(ColorNear(shot.Pixel(x, kHeight / 2), Lerp(bottom, top, 0.5f), 0.02f)) << x;
    }
    // It is behind everything: an object in front hides it.
    frame_.items.push_back(Box({0, 0, 5}, Color{0, 1, 0}, false));
    EXPECT_TRUE(ColorNear(Draw().Pixel(kWidth / 2, kHeight / 2), Color{0, 1, 0}, 0.01f));
}

// Linear fog uses start and end, exponential fog uses density, and the fields a mode does not use
// are mostly zero. The "off" case sets density and end anyway, to show that the mode overrides
// them.
struct FogCase {
    const char* name;
    FogMode mode;
    float density, start, end;
    friend void PrintTo(const FogCase& c, std::ostream* os) { *os << c.name; }
};

// Uses WithParamInterface rather than TestWithParam because the base fixture already derives from
// Test, and a second Test base would be ambiguous.
class Render3DFog : public Render3DScreenshot, public ::testing::WithParamInterface<FogCase> {};

// How much of an object's own colour survives at this distance.
float Keep(const FogCase& c, float d) {
    // For the box faces at 3.5 and 29.5, linear fog from 0 to 40 keeps 36.5 / 40 = 0.91 and 10.5 /
    // 40 = 0.26. Exponential fog of density 0.05 keeps 0.84 and 0.23.
    switch (c.mode) {
        case FogMode::Off:
            return 1.0f;
        case FogMode::Linear:
            // The clamp keeps the full colour nearer than start and none of it beyond end.
            return Clamp01((c.end - d) / (c.end - c.start));
        case FogMode::Exponential:
            return std::exp(-c.density * d);
    }
    return 1.0f;
}

TEST_P(Render3DFog, PullsDistantObjectsTowardsTheFogColour) {
    const FogCase& c = GetParam();
    const Color fog{0.9f, 0.3f, 0.3f}, object{0.1f, 0.1f, 0.9f};
    frame_.settings.fogMode = c.mode;
    frame_.settings.fogColor = fog;
    frame_.settings.fogDensity = c.density;
    frame_.settings.fogStart = c.start;
    frame_.settings.fogEnd = c.end;
    Color seen[2];
    const float distances[2] = {4.0f, 30.0f};
    for (int i = 0; i < 2; ++i) {
        frame_.items = {Box({0, 0, distances[i]}, object, false)};
        seen[i] = Draw().Pixel(kWidth / 2, kHeight / 2);
        const float faceDistance = distances[i] - 0.5f;  // the face towards the camera
        EXPECT_TRUE(ColorNear(seen[i], Lerp(fog, object, Keep(c, faceDistance)), 0.03f))
            << c.name << " at " << distances[i];
    }
    // Without fog both boxes look the same, so neither could be closer to the fog colour.
    if (c.mode != FogMode::Off) {
        EXPECT_LT(test::ColorDistance(seen[1], fog), test::ColorDistance(seen[0], fog)) << c.name;
    }
    // The sky is never fogged.
    EXPECT_TRUE(ColorNear(Draw().Pixel(2, 2), kSky, 0.01f));
}

INSTANTIATE_TEST_SUITE_P(Render, Render3DFog,
                         ::testing::Values(FogCase{"off", FogMode::Off, 0.05f, 0, 40},
                                           FogCase{"linear", FogMode::Linear, 0, 0, 40},
                                           // A negative start, as the weather presets use, fogs
                                           // even the nearest object a little.
                                           FogCase{"linear_negative_start", FogMode::Linear, 0, -200, 900},
                                           FogCase{"exponential", FogMode::Exponential, 0.05f, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LightCase {
    const char* name;
    std::vector<Light> lights;
    Color emissive;
    // Worked out as 0.8 * (0.2 + light arriving at the face), without the emissive part, which the
    // test adds per channel.
    float expected;  // grey level of the face towards the camera
    friend void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }
};

class Render3DLighting : public Render3DScreenshot, public ::testing::WithParamInterface<LightCase> {};

// The direction is the way the light travels: (0, 0, 1) shines away from the camera and onto the
// face turned towards it. Colour and intensity keep their defaults, which the expected values
// count as a full 1, giving 0.8 * (0.2 + 1) = 0.96.
Light Directional(Vec3 direction, bool enabled = true) {
    Light l;
    l.type = LightType::Directional;
    l.direction = direction;
    l.enabled = enabled;
    return l;
}

// Distance is measured to the lit surface. From (0, 0, -20) to the face at z = 4.5 is 24.5, beyond
// the range of 10, so ambient light alone is left.
Light Point(Vec3 position, float range) {
    Light l;
    l.type = LightType::Point;
    l.position = position;
    l.range = range;
    return l;
}

TEST_P(Render3DLighting, LightsTheFaceTheyReach) {
    const LightCase& c = GetParam();
    frame_.settings.ambientColor = Color{0.4f, 0.4f, 0.4f};
    frame_.settings.ambientIntensity = 0.5f;  // ambient 0.2
    frame_.lights = c.lights;
    // A box's flat faces are lit once per face, a sphere per pixel; the middle of the screen
    // sees both face on, 4.5 away.
    for (bool sphere : {false, true}) {
        DrawItem item = Box({0, 0, 5}, Color{0.8f, 0.8f, 0.8f}, true);
        if (sphere) item.mesh = &context_->meshes->Sphere();
        item.material.emissive = c.emissive;
        frame_.items = {item};
        const Color seen = Draw().Pixel(kWidth / 2, kHeight / 2);
        // Emissive light is added on top and not scaled by the face colour. For
        // emissive_in_the_dark that gives 0.16 + (0.3, 0, 0.1) = (0.46, 0.16, 0.26).
        EXPECT_TRUE(ColorNear(
            seen, Color{c.expected + c.emissive.r, c.expected + c.emissive.g, c.expected + c.emissive.b},
            0.02f))
            << c.name << (sphere ? " (sphere)" : " (box)");
    }
}

// Face colour 0.8; ambient 0.2 gives 0.16 alone.
INSTANTIATE_TEST_SUITE_P(
    Render, Render3DLighting,
    ::testing::Values(
        LightCase{"directional_onto_face", {Directional({0, 0, 1})}, Color::Black(), 0.96f},
        LightCase{"disabled_light", {Directional({0, 0, 1}, false)}, Color::Black(), 0.16f},
        LightCase{"directional_from_behind", {Directional({0, 0, -1})}, Color::Black(), 0.16f},
        LightCase{"slanted_60_degrees",
                  {Directional({0, -std::sqrt(0.75f), 0.5f})},
                  Color::Black(),
                  0.8f * (0.2f + 0.5f)},
        // 2.5 from the face with range 10: (1 - 0.25^2)^2 of the light arrives.
        LightCase{"point_in_range", {Point({0, 0, 2}, 10)}, Color::Black(), 0.8f * (0.2f + 0.87890625f)},
        LightCase{"point_out_of_range", {Point({0, 0, -20}, 10)}, Color::Black(), 0.16f},
        LightCase{"emissive_in_the_dark", {}, Color{0.3f, 0.0f, 0.1f}, 0.16f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Render3DScreenshot, BatchesItemsSharingAMeshIntoOneDrawCallEach) {
    // Boxes fill the left half and spheres the right, each in its own colour: if a batch read
    // another batch's instances the colours would land on the wrong side.
    const Color boxColor{1, 0, 0}, sphereColor{0, 0, 1};
    // 8 rows of 5 give 40 boxes and 40 spheres, the 80 instances expected below. Boxes and spheres
    // are added in turn, so two batches can only come from regrouping them by mesh.
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 5; ++col) {
            const float y = -3.5f + static_cast<float>(row);
            frame_.items.push_back(
                Box({-2.5f + 0.5f * static_cast<float>(col), y, 12}, boxColor, false, Vec3::One() * 0.4f));
            DrawItem sphere;
            sphere.mesh = &context_->meshes->Sphere();
            sphere.model = Mat4::TRS({0.5f + 0.5f * static_cast<float>(col), y, 12}, Quat::Identity(),
                                     Vec3::One() * 0.4f);
            sphere.material.color = sphereColor;
            sphere.material.lit = false;
            frame_.items.push_back(sphere);
        }
    }
    const Screenshot shot = Draw();
    const RenderStats& stats = context_->renderer->Stats();
    EXPECT_EQ(stats.drawCalls, 3);  // sky, boxes, spheres
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.instances, 80);
    // The shapes are centred at z = 12 and scaled to 0.4, so their nearest points are at 11.8. The
    // four probes take opposite corners of each block, which covers the first and last items added
    // for each mesh.
    EXPECT_TRUE(ColorNear(At(shot, {-2.5f, -3.5f, 11.8f}), boxColor, 0.02f));
    EXPECT_TRUE(ColorNear(At(shot, {-0.5f, 3.5f, 11.8f}), boxColor, 0.02f));
    EXPECT_TRUE(ColorNear(At(shot, {0.5f, -3.5f, 11.8f}), sphereColor, 0.02f));
    EXPECT_TRUE(ColorNear(At(shot, {2.5f, 3.5f, 11.8f}), sphereColor, 0.02f));
}

TEST_F(Render3DScreenshot, DynamicGridFollowsItsPoints) {
    // A 2 x 2 net standing up in front of the camera, facing it.
    GpuMesh& net = context_->meshes->CreateGrid(8, 8, {2, 2});
    DrawItem item;
    item.mesh = &net;
    item.model = Mat4::TRS({0, 0, 5}, Quat::Euler(-90, 0, 0), Vec3::One());  // local z turns to world up
    item.material.color = Color{1, 1, 0};
    item.material.lit = false;
    item.material.doubleSided = true;
    frame_.items = {item};
    // The net covers y from -1 to 1, so the point at 1.6 starts out showing sky.
    const Vec3 centre{0, 0, 5}, above{0, 1.6f, 5};
    Screenshot shot = Draw();
    EXPECT_TRUE(ColorNear(At(shot, centre), Color{1, 1, 0}, 0.01f));
    EXPECT_TRUE(ColorNear(At(shot, above), kSky, 0.01f));

    std::vector<Vec3> points;
    // Starting from the existing vertices keeps their count and order. Local z is world up here,
    // so the net moves to y from 0.6 to 2.6: it now covers 1.6 and leaves -0.3 empty.
    for (const auto& v : net.Data().vertices) points.push_back(v.position + Vec3{0, 0, 1.6f});
    ASSERT_TRUE(net.SetPositions(points));
    // The item still points at the same mesh, so frame_ needs no change for the new positions to
    // show.
    shot = Draw();
    EXPECT_TRUE(ColorNear(At(shot, above), Color{1, 1, 0}, 0.01f));
    EXPECT_TRUE(ColorNear(At(shot, {0, -0.3f, 5}), kSky, 0.01f));
}

TEST_F(Render3DScreenshot, BillboardsFaceTheCameraAsDiscsOrSquares) {
    const Color spark{1, 0.5f, 0};
    for (bool round : {true, false}) {
        Billboard b;
        b.position = {0, 0, 5};
        b.size = {1, 1};
        b.color = spark;
        b.round = round;
        // Replaces the billboard of the previous pass, so the disc is gone when the square is
        // drawn.
        frame_.billboards = {b};
        const Screenshot shot = Draw();
        EXPECT_EQ(context_->renderer->Stats().drawCalls, 2);  // sky and one instanced call
        EXPECT_TRUE(ColorNear(At(shot, {0, 0, 5}), spark, 0.02f)) << round;
        // The corner of the quad: empty for a disc, filled for a square.
        const Color corner = At(shot, {0.45f, 0.45f, 5});
        // The probe is 0.45 from the centre on both axes, inside the square's half size of 0.5.
        // Its straight distance is about 0.64, outside a disc of radius 0.5.
        EXPECT_TRUE(ColorNear(corner, round ? kSky : spark, 0.02f)) << round;
    }
}

}  // namespace
}  // namespace ss
