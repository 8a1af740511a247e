// The 3D scene as scene data shows it: sky, fog, lights, particles, the trampoline net and the
// camera, drawn by the RenderSystem the windowed game runs.
#include "platform/render/render_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/render/scene/camera_component.h"
#include "platform/render/scene/camera_fov_fit.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/particle_emitter.h"
#include "platform/render/scene/render_settings_component.h"
#include "support/scene_screenshot.h"

namespace ss {
namespace {

using test::ColorNear;
using test::SceneScreenshot;

TEST_F(SceneScreenshot, SkyShowsTheSettingsColoursTopAndBottomAndFollowsChangesAtRuntime) {
    Load("sky_fog");
    Screenshot shot = Run();
    const Color top{0.1f, 0.2f, 0.9f}, bottom{0.9f, 0.6f, 0.1f};
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_TRUE(ColorNear(shot.Pixel(x, 0), top, 0.03f)) << x;
        EXPECT_TRUE(ColorNear(shot.Pixel(x, kHeight - 1), bottom, 0.03f)) << x;
    }
    // A weather change writes the settings while the game runs; the next frame shows it.
    RenderSettingsComponent::Current()->skyTopColor = Color{0.0f, 0.8f, 0.2f};
    shot = Run();
    EXPECT_TRUE(ColorNear(shot.Pixel(kWidth / 2, 0), Color{0.0f, 0.8f, 0.2f}, 0.03f));
}

struct TargetCase {
    const char* name;
    Antialiasing mode;
    float scale;
    friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }
};

class SceneTargets : public SceneScreenshot, public ::testing::WithParamInterface<TargetCase> {};

// Every way of putting the scene on screen shows the same picture: the sky's top colour at the
// top, its bottom colour at the bottom, the red box in the middle, over the whole window.
TEST_P(SceneTargets, ShowTheSamePicture) {
    const TargetCase& c = GetParam();
    Load("sky_fog");
    render().SetAntialiasing(c.mode);
    render().SetRenderScale(c.scale);
    const Screenshot shot = Run();
    EXPECT_EQ(render().AntialiasingInUse(), c.mode);
    const Color top{0.1f, 0.2f, 0.9f}, bottom{0.9f, 0.6f, 0.1f};
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_TRUE(ColorNear(shot.Pixel(x, 0), top, 0.04f)) << x;
        EXPECT_TRUE(ColorNear(shot.Pixel(x, kHeight - 1), bottom, 0.04f)) << x;
    }
    EXPECT_TRUE(ColorNear(shot.Pixel(kWidth / 2, kHeight / 2), Color{1, 0, 0}, 0.04f));
}

INSTANTIATE_TEST_SUITE_P(Render, SceneTargets,
                         ::testing::Values(TargetCase{"straight", Antialiasing::None, 1.0f},
                                           TargetCase{"fxaa", Antialiasing::Fxaa, 1.0f},
                                           TargetCase{"msaa", Antialiasing::Msaa, 1.0f},
                                           TargetCase{"half_scale", Antialiasing::None, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderAntialiasing, SoftwareRenderersDrawStraightAndGpusMultisample) {
    EXPECT_EQ(AntialiasingFor("llvmpipe (LLVM 15.0.6, 256 bits)"), Antialiasing::None);
    EXPECT_EQ(AntialiasingFor("softpipe"), Antialiasing::None);
    EXPECT_EQ(AntialiasingFor("Google SwiftShader"), Antialiasing::None);
    EXPECT_EQ(AntialiasingFor("Mali-G78"), Antialiasing::Msaa);
    EXPECT_EQ(AntialiasingFor(""), Antialiasing::Msaa);
    Antialiasing mode = Antialiasing::None;
    EXPECT_TRUE(ParseAntialiasing("fxaa", mode));
    EXPECT_EQ(mode, Antialiasing::Fxaa);
    EXPECT_FALSE(ParseAntialiasing("4x", mode));
    EXPECT_EQ(mode, Antialiasing::Fxaa);
}

struct FogCase {
    const char* name;
    FogMode mode;
    float keep;  // share of the box's own colour left at its front face, 39.5 m away
    friend void PrintTo(const FogCase& c, std::ostream* os) { *os << c.name; }
};

class SceneFog : public SceneScreenshot, public ::testing::WithParamInterface<FogCase> {};

TEST_P(SceneFog, PullsTheDistantBoxTowardsTheFogColour) {
    const FogCase& c = GetParam();
    Load("sky_fog");
    RenderSettingsComponent::Current()->fogMode = c.mode;
    const Screenshot shot = Run();
    const Color red{1, 0, 0}, fog{0.2f, 0.4f, 1.0f};
    const Color seen = shot.Pixel(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(ColorNear(seen, Lerp(fog, red, c.keep), 0.04f)) << c.name;
    if (c.mode != FogMode::Off) {
        EXPECT_LT(test::ColorDistance(seen, fog), test::ColorDistance(red, fog)) << c.name;
    }
}

// The scene's fog: linear from 0 to 80 m, or exponential at 0.02 per metre.
INSTANTIATE_TEST_SUITE_P(Render, SceneFog,
                         ::testing::Values(FogCase{"off", FogMode::Off, 1.0f},
                                           FogCase{"linear", FogMode::Linear, (80.0f - 39.5f) / 80.0f},
                                           FogCase{"exponential", FogMode::Exponential,
                                                   std::exp(-0.02f * 39.5f)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LightSwitchCase {
    const char* name;
    bool componentOn, objectActive;
    float grey;  // the lit face: ambient 0.15 alone, 0.95 with the sun
    friend void PrintTo(const LightSwitchCase& c, std::ostream* os) { *os << c.name; }
};

class SceneLightSwitch : public SceneScreenshot, public ::testing::WithParamInterface<LightSwitchCase> {};

TEST_P(SceneLightSwitch, ALightCountsOnlyWhenItsComponentAndItsObjectAreBothOn) {
    const LightSwitchCase& c = GetParam();
    Load("lights");
    Object& sun = Find("Sun");
    sun.GetComponent<LightComponent>()->SetEnabled(c.componentOn);
    sun.SetActive(c.objectActive);
    const Screenshot shot = Run();
    EXPECT_TRUE(ColorNear(shot.Pixel(kWidth / 2, kHeight / 2), Color{c.grey, c.grey, c.grey}, 0.03f))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Render, SceneLightSwitch,
                         ::testing::Values(LightSwitchCase{"on", true, true, 0.95f},
                                           LightSwitchCase{"component_off", false, true, 0.15f},
                                           LightSwitchCase{"object_inactive", true, false, 0.15f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneScreenshot, ParticleBurstShowsWhileItLivesAndLeavesNothingAfter) {
    Load("particles");
    const Color green{0, 1, 0};
    const Screenshot during = Run(0.1);
    EXPECT_EQ(world().Find("Burst")->GetComponent<ParticleEmitter>()->Particles().size(), 60u);
    EXPECT_GT(CountColour(during, green), 200);
    const Screenshot after = Run(0.5);  // 0.6 s in: past the 0.5 s lifetime
    EXPECT_EQ(CountColour(after, green, 0.5f), 0);
}

TEST_F(SceneScreenshot, NetFollowsItsMembranePoints) {
    Load("net");
    const Color yellow{1, 0.9f, 0};
    Screenshot shot = Run();
    EXPECT_TRUE(ColorNear(At(shot, {0, 0, 5}), yellow, 0.02f));
    EXPECT_TRUE(ColorNear(At(shot, {1.5f, 1.5f, 5}), yellow, 0.02f));
    // The top row dips: what was net near the top edge is now sky, and the net reaches lower.
    for (const char* p : {"Net/P0_2", "Net/P1_2", "Net/P2_2"})
        Find(p).GetTransform().SetLocalPosition(Find(p).GetTransform().LocalPosition() - Vec3{0, 3, 0});
    shot = Run();
    EXPECT_TRUE(ColorNear(At(shot, {0, 1.5f, 5}), Color::Black(), 0.02f));
    EXPECT_TRUE(ColorNear(At(shot, {0, -1.5f, 5}), yellow, 0.02f));
    // Taking the net away takes its surface with it.
    Find("Net").SetActive(false);
    EXPECT_EQ(CountColour(Run(), yellow), 0);
}

TEST_F(SceneScreenshot, FirstLiveCameraFramesTheSceneAndCullsWhatItCannotSee) {
    Load("lights");
    // A second camera further down the file, looking the other way, is not the one drawn from.
    Object& other = world().CreateObject("Other");
    other.AddComponent<CameraComponent>();
    other.GetTransform().SetLocalEulerAngles({0, 180, 0});
    // A box behind the camera costs nothing.
    Object& behind = world().CreateObject("Behind");
    behind.GetTransform().SetLocalPosition({0, 0, -6});
    behind.AddComponent<MeshRenderer>();
    Screenshot shot = Run();
    EXPECT_GT(shot.Pixel(kWidth / 2, kHeight / 2).r, 0.9f);
    EXPECT_EQ(render().SceneCounts().meshes, 2);
    EXPECT_EQ(render().SceneCounts().culled, 1);
    EXPECT_EQ(render().Frame().items.size(), 1u);

    // With the first camera off, the other one looks at the box behind.
    Find("Camera").GetComponent<CameraComponent>()->SetEnabled(false);
    shot = Run();
    EXPECT_EQ(render().Frame().camera.position, Vec3{});
    EXPECT_EQ(render().SceneCounts().culled, 1);  // now the first box is behind
}

TEST_F(SceneScreenshot, ReshapingTheWindowRefitsTheCamerasFieldOfView) {
    Load("lights");
    auto* camera = Find("Camera").GetComponent<CameraComponent>();
    const float portrait = camera->fieldOfView;
    EXPECT_NEAR(portrait, 60.0f, 0.01f);  // the window has the design shape
    Resize(480, 480);
    EXPECT_LT(camera->fieldOfView, portrait);  // wider: less height is needed for the same width
    EXPECT_NEAR(camera->fieldOfView, CameraFovFit(60).VerticalFovFor(1.0f), 0.01f);
    Run();
    EXPECT_FLOAT_EQ(render().Frame().camera.verticalFov, camera->fieldOfView);
    Resize(kWidth, kHeight);
}

}  // namespace
}  // namespace ss
