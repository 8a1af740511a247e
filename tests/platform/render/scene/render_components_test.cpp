// The render components as scene data: what a scene file may say, what it may not, and the one
// current set of render settings the weather presets write.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/scene_data_error.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/render_settings_component.h"
#include "platform/render/scene/trampoline_net.h"
#include "support/test_world.h"

namespace ss {
namespace {

struct BadDataCase {
    const char* name;
    // One whole component as a JSON object, placed in the components array of the test's scene.
    const char* component;
    const char* field;  // the message names it
    friend void PrintTo(const BadDataCase& c, std::ostream* os) { *os << c.name; }
};

class RenderSceneData : public ::testing::TestWithParam<BadDataCase> {};

TEST_P(RenderSceneData, BadValuesStopTheLoadNamingTheField) {
    const BadDataCase& c = GetParam();
    test::TestWorld t;
    // The component goes on an object with three named children, so that the net cases can list
    // real points such as Thing/A and fail only for the reason they are named after.
    const std::string scene = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component +
                              R"(], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]})";
    try {
        // The second argument is the name the error message has to carry, so that a reader of the
        // message knows which file to open.
        t.world.LoadSceneJson(scene, "bad.json");
        // Reached only when the load did not throw. An exception of another type is not caught
        // here and fails the test through the framework.
        ADD_FAILURE() << c.name << " loaded";
    } catch (const SceneDataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
        EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
}

// Each case breaks one rule and keeps the rest plausible. The 2 by 2 net needs four points and
// gets three, while the 3 by 1 net has the three points its size asks for, so only its row count
// can be at fault. The negative box has just one bad axis, which must be enough to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderSceneData,
    ::testing::Values(
        BadDataCase{"unknown_mesh", R"({"type": "MeshRenderer", "mesh": "Teapot"})", "mesh"},
        BadDataCase{"flat_sphere", R"({"type": "MeshRenderer", "mesh": "Sphere", "radius": 0})", "radius"},
        BadDataCase{"negative_box", R"({"type": "MeshRenderer", "size": [1, -1, 1]})", "size"},
        BadDataCase{"light_without_reach", R"({"type": "LightComponent", "lightType": "Point", "range": 0})",
                    "range"},
        BadDataCase{
            "fog_ending_before_it_starts",
            R"({"type": "RenderSettingsComponent", "fogMode": "Linear", "fogStart": 50, "fogEnd": 10})",
            "fogEnd"},
        BadDataCase{
            "net_missing_a_point",
            R"({"type": "TrampolineNet", "columns": 2, "rows": 2, "points": ["Thing/A", "Thing/B", "Thing/C"]})",
            "points"},
        BadDataCase{
            "net_of_one_row",
            R"({"type": "TrampolineNet", "columns": 3, "rows": 1, "points": ["Thing/A", "Thing/B", "Thing/C"]})",
            "rows"},
        BadDataCase{"particles_that_never_live", R"({"type": "ParticleEmitter", "lifetime": 0})",
                    "lifetime"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderSettingsCurrent, TheLatestEnabledSettingsWinAndHandBackWhenSwitchedOff) {
    test::TestWorld t;
    EXPECT_EQ(RenderSettingsComponent::Current(), nullptr);
    // With no component alive there is no current one to point to, yet CurrentSettings still
    // answers, with the values of a default RenderSettings. Callers that only read need no null
    // check; those that write through Current do.
    EXPECT_EQ(RenderSettingsComponent::CurrentSettings().fogMode, RenderSettings{}.fogMode);
    t.world.LoadSceneJson(R"({"objects": [
        {"name": "Day", "components": [{"type": "RenderSettingsComponent", "fogMode": "Exponential", "fogDensity": 0.05}]},
        {"name": "Storm", "active": false, "components": [{"type": "RenderSettingsComponent", "fogMode": "Linear"}]}]})");
    auto* day = t.world.Find("Day")->GetComponent<RenderSettingsComponent>();
    auto* storm = t.world.Find("Storm")->GetComponent<RenderSettingsComponent>();
    // Storm comes later in the scene but its object is inactive, so it does not count yet.
    EXPECT_EQ(RenderSettingsComponent::Current(), day);
    EXPECT_FLOAT_EQ(RenderSettingsComponent::CurrentSettings().fogDensity, 0.05f);
    t.world.Find("Storm")->SetActive(true);
    EXPECT_EQ(RenderSettingsComponent::Current(), storm);
    EXPECT_EQ(RenderSettingsComponent::CurrentSettings().fogMode, FogMode::Linear);
    // Switching off the component while its object stays active must hand back to Day, which was
    // enabled all along and has to be remembered beneath Storm.
    storm->SetEnabled(false);
    EXPECT_EQ(RenderSettingsComponent::Current(), day);
    t.world.Destroy(*t.world.Find("Day"));
    // A frame runs before the check, so the test does not depend on Destroy taking effect within
    // the call. Storm is still disabled, which leaves nothing to fall back on.
    t.RunFrames(1);
    EXPECT_EQ(RenderSettingsComponent::Current(), nullptr);
}

TEST(RenderLightComponent, ShinesAlongItsObjectsForwardAndCountsOnlyWhileLive) {
    test::TestWorld t;
    t.world.LoadSceneJson(R"({"objects": [{"name": "Sun", "rotation": [90, 0, 0], "components": [
        {"type": "LightComponent", "color": [1, 0.5, 0, 1], "intensity": 2}]}]})");
    Object& sun = *t.world.Find("Sun");
    auto* light = sun.GetComponent<LightComponent>();
    // The pose is passed in by the caller and not read from the object, so a light can be built
    // for a pose other than its transform's.
    const Light l = light->ToLight(sun.GetTransform().Position(), sun.GetTransform().Rotation());
    EXPECT_NEAR(l.direction.y, -1.0f, 1e-5f);  // turned 90 degrees about x: straight down
    EXPECT_FLOAT_EQ(l.intensity, 2.0f);
    EXPECT_TRUE(l.enabled);
    light->SetEnabled(false);
    // Only the enabled flag matters from here on, so an empty pose will do.
    EXPECT_FALSE(light->ToLight({}, {}).enabled);
    // The component is switched on again first, so that the inactive object alone must turn the
    // light off.
    light->SetEnabled(true);
    sun.SetActive(false);
    EXPECT_FALSE(light->ToLight({}, {}).enabled);
}

}  // namespace
}  // namespace ss
