// Each stage has its own look: the stored level's stage is on at the start (the menu included),
// and a new level in play puts on its stage's sky, light, grass and props.
#include <gtest/gtest.h>

#include "game/flow/PrefManager.h"
#include "game/screens/StageLook.h"
#include "platform/core/object.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/mesh_renderer.h"
#include "platform/render/scene/render_settings_component.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Loads a small scene at several stored levels, runs one frame and reads the result off the prop
// roots, sky, sun and grass. Both prop roots start inactive, so an active one was switched on by
// the look. The level has to be stored before the scene loads, because the look is taken from it
// at the start.
constexpr const char* kScene = R"({"objects": [
  {"name": "Env", "components": [{"type": "RenderSettingsComponent"}]},
  {"name": "Sun", "components": [{"type": "LightComponent"}]},
  {"name": "Grass", "components": [{"type": "MeshRenderer"}]},
  {"name": "Day", "active": false}, {"name": "Night", "active": false},
  {"name": "Look", "components": [{"type": "StageLook", "settings": "Env#RenderSettingsComponent", "sun": "Sun#LightComponent",
    "grass": ["Grass#MeshRenderer"], "looks": [
     {"skyTop": "#1e90ffff", "sun": "#fff5e0ff", "sunIntensity": 0.85, "grass": "#27963fff", "props": "Day"},
     {"skyTop": "#0b1030ff", "sun": "#c0d0ffff", "sunIntensity": 0.55, "grass": "#1f5a35ff", "props": "Night"}]}]}]})";

TEST(StageLookTest, TheStoredStageIsOnFromTheStartAndTheLooksRepeat) {
    const struct {
        int level;
        // Five levels share a look and the two looks alternate: 4 / 5 = 0 is day, 5 / 5 = 1 is
        // night, 10 / 5 = 2 wraps back to day, and 17 / 5 = 3 lands on night.
        bool night;
    } cases[] = {{0, false}, {4, false}, {5, true}, {9, true}, {10, false}, {17, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TestWorld t;
        PrefManager::SetLevel(c.level);
        t.world.LoadSceneJson(kScene);
        t.RunFrames(1);
        EXPECT_EQ(c.night, t.world.Find("Night")->ActiveSelf());
        EXPECT_EQ(!c.night, t.world.Find("Day")->ActiveSelf());
        const Color sky = t.world.Find("Env")->GetComponent<RenderSettingsComponent>()->skyTopColor;
        EXPECT_EQ(c.night, sky.b < 0.5f) << "the night sky is dark";
        EXPECT_FLOAT_EQ(c.night ? 0.55f : 0.85f,
                        t.world.Find("Sun")->GetComponent<LightComponent>()->intensity);
        // Green is 0x96 (about 0.59) by day and 0x5a (about 0.35) by night, so 0.5 separates them.
        EXPECT_EQ(c.night, t.world.Find("Grass")->GetComponent<MeshRenderer>()->color.g < 0.5f);
    }
}

}  // namespace
}  // namespace ss::test
