// The weather presets: the stored value's light is switched on at start (inactive presets are
// found too), and one game second later its whole preset is applied: the preset and its rain or
// snow, the sky, the ambient light and the fog. Nothing is ever switched off.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/community/hava_degistir.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/render_settings_component.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Sunny on and lit as a scene would leave it; the other presets off, their lights too.
constexpr const char* kScene = R"({"objects": [
  {"name": "Look", "components": [{"type": "RenderSettingsComponent", "fogMode": "Linear",
    "fogStart": 30, "fogEnd": 110, "fogColor": [0.5, 0.5, 0.5, 1], "ambientColor": [1, 1, 1, 1],
    "ambientIntensity": 0.4, "skyTopColor": [0, 0, 1, 1], "skyBottomColor": [0, 1, 1, 1]}]},
  {"name": "Skies", "children": [
    {"name": "Rain", "components": [{"type": "SkyMaterial", "topColor": [0.3, 0.3, 0.3, 1], "bottomColor": [0.5, 0.5, 0.5, 1]}]},
    {"name": "Snow", "components": [{"type": "SkyMaterial", "topColor": [0.8, 0.8, 0.9, 1], "bottomColor": [1, 1, 1, 1]}]},
    {"name": "Night", "components": [{"type": "SkyMaterial", "topColor": [0, 0, 0.1, 1], "bottomColor": [0.1, 0.1, 0.2, 1]}]}]},
  {"name": "Presets", "children": [
    {"name": "Sunny", "tag": "Isik_sunny", "components": [{"type": "LightComponent"}]},
    {"name": "Rainy", "tag": "Isik_rainy", "active": false, "components": [{"type": "LightComponent", "enabled": false}]},
    {"name": "Snowy", "tag": "Isik_snowy", "active": false, "components": [{"type": "LightComponent", "enabled": false}]},
    {"name": "Night", "tag": "Isik_night", "active": false, "components": [{"type": "LightComponent", "enabled": false}]},
    {"name": "RainFx", "active": false},
    {"name": "SnowFx", "active": false}]},
  {"name": "Weather", "components": [{"type": "hava_degistir", "rain": "/Presets/RainFx", "snow": "/Presets/SnowFx",
    "sky_rain": "/Skies/Rain#SkyMaterial", "sky_snow": "/Skies/Snow#SkyMaterial", "sky_night": "/Skies/Night#SkyMaterial",
    "color_fog_sunny": "#c0e0ffff", "color_fog_rainy": "#606870ff", "color_fog_snowy": "#e0e8f0ff", "color_fog_night": "#101830ff",
    "intensity_sunny": 0.5, "intensity_rain": 0.3, "intensity_snow": 0.6, "intensity_night": 0.2,
    "density_fog_sunny": 0.004, "density_fog_rainy": 0.02, "density_fog_snowy": 0.03, "density_fog_night": 0.05}]}
]})";

// The index is the stored value: 0 sunny, 1 rainy, 2 snowy, 3 night. Loops that start at 1 skip
// the sunny preset, which the scene already has active and lit.
const char* const kPresets[] = {"Presets/Sunny", "Presets/Rainy", "Presets/Snowy", "Presets/Night"};

// The log level is global to the process, so the destructor puts Info back for whatever test runs
// next.
struct Weather : ::testing::Test {
    TestWorld t;
    Weather() { Log::SetLevel(LogLevel::Error); }
    ~Weather() override { Log::SetLevel(LogLevel::Info); }

    // The value has to be stored before the frame runs, because the start step reads it there.
    // With nullopt the key stays unwritten, which is a case of its own. The single frame runs the
    // start step and leaves the one-second wait pending.
    void Load(std::optional<int> stored) {
        if (stored) Prefs::SetInt("hava_sarti", *stored);
        t.world.LoadSceneJson(kScene);
        t.RunFrames(1);
    }
    // The path must name an object of the loaded scene, since the result of the lookup is
    // dereferenced unchecked. Inactive objects are found as well, which the checks on switched-off
    // presets rely on.
    Object& O(const std::string& path) { return *t.world.Find(path); }
    bool LightOn(const std::string& path) { return O(path).GetComponent<LightComponent>()->Enabled(); }
    RenderSettingsComponent& Look() { return *O("Look").GetComponent<RenderSettingsComponent>(); }
    hava_degistir& Script() { return *O("Weather").GetComponent<hava_degistir>(); }
};

TEST_F(Weather, StartSwitchesOnTheStoredPresetsLightOnly) {
    // 0 and 7 match none of the presets 1 to 3, so for them all three lights must stay off. One
    // fixture serves all five values, hence the reset before each load.
    for (int v : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(v);
        TestWorld::Reset();
        Load(v);
        for (int p = 1; p < 4; ++p) {
            EXPECT_EQ(p == v, LightOn(kPresets[p])) << kPresets[p];
            EXPECT_FALSE(O(kPresets[p]).ActiveSelf()) << "the start step only switches the light";
        }
        EXPECT_TRUE(LightOn(kPresets[0]));
        // Linear is the scene's own mode. The sunny preset would turn it to Exponential, so for
        // value 0 this shows that the second stage has not run yet.
        EXPECT_EQ(FogMode::Linear, Look().fogMode);
    }
}

TEST_F(Weather, TheWholePresetFollowsOneGameSecondLater) {
    // The expected state after the second stage. Sunny keeps the scene's sky, ambient colour and
    // fog range (30 to 110) and changes only the intensity (0.4 to 0.5), the fog mode and the
    // density. The other three bring their own sky and fog range and set the ambient colour to
    // zero, alpha included. A value never written gives the same result as a stored 0.
    struct Case {
        std::optional<int> stored;
        const char* preset;  // active afterwards besides the sunny one
        const char* effect;  // precipitation switched on
        Color skyTop;        // the sky
        Color ambient;       // ambient sky colour
        float intensity;
        FogMode mode;
        float density, start, end;
    } cases[] = {
        {std::nullopt,
         nullptr,
         nullptr,
         {0, 0, 1, 1},
         {1, 1, 1, 1},
         0.5f,
         FogMode::Exponential,
         0.004f,
         30,
         110},
        {0, nullptr, nullptr, {0, 0, 1, 1}, {1, 1, 1, 1}, 0.5f, FogMode::Exponential, 0.004f, 30, 110},
        {1,
         "Presets/Rainy",
         "Presets/RainFx",
         {0.3f, 0.3f, 0.3f, 1},
         {0, 0, 0, 0},
         0.3f,
         FogMode::Linear,
         0.02f,
         -200,
         900},
        {2,
         "Presets/Snowy",
         "Presets/SnowFx",
         {0.8f, 0.8f, 0.9f, 1},
         {0, 0, 0, 0},
         0.6f,
         FogMode::Linear,
         0.03f,
         -250,
         750},
        {3, "Presets/Night", nullptr, {0, 0, 0.1f, 1}, {0, 0, 0, 0}, 0.2f, FogMode::Linear, 0.05f, -950, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "never written");
        TestWorld::Reset();
        Load(c.stored);
        // The frame in Load plus 0.9 s stays short of the second, and the 0.2 s further down
        // carries the run past it, so neither check sits on the boundary itself.
        t.RunFor(0.9);
        // This check and the next cover different cases. An early second stage would show here for
        // values 1 to 3, whose number differs from 0, and in the fog mode for sunny, the one
        // preset that leaves Linear.
        EXPECT_EQ(0, Script().suankiHavaDurumu);
        EXPECT_EQ(FogMode::Linear, Look().fogMode) << "nothing before the second is up";
        t.RunFor(0.2);
        EXPECT_EQ(c.stored.value_or(0), Script().suankiHavaDurumu);
        EXPECT_TRUE(O("Presets/Sunny").ActiveSelf()) << "nothing is switched off";
        // Comparing pointers is enough for the sunny entry because p is taken from this very
        // array. The case's preset is a separate literal, so it is compared as text, after the
        // null check.
        for (const char* p : kPresets)
            EXPECT_EQ(p == kPresets[0] || (c.preset && std::string(p) == c.preset), O(p).ActiveSelf()) << p;
        // A null effect must be ruled out first, as a std::string cannot be built from a null
        // pointer. Such a case expects both effects off.
        EXPECT_EQ(c.effect && std::string(c.effect) == "Presets/RainFx", O("Presets/RainFx").ActiveSelf());
        EXPECT_EQ(c.effect && std::string(c.effect) == "Presets/SnowFx", O("Presets/SnowFx").ActiveSelf());
        EXPECT_EQ(c.skyTop, Look().skyTopColor);
        EXPECT_EQ(c.ambient, Look().ambientColor);
        EXPECT_FLOAT_EQ(c.intensity, Look().ambientIntensity);
        EXPECT_EQ(c.mode, Look().fogMode);
        EXPECT_FLOAT_EQ(c.density, Look().fogDensity);
        EXPECT_FLOAT_EQ(c.start, Look().fogStart);
        EXPECT_FLOAT_EQ(c.end, Look().fogEnd);
    }
}

TEST_F(Weather, AValueOutsideTheFourChangesNothing) {
    Load(7);
    t.RunFor(2);
    EXPECT_EQ(0, Script().suankiHavaDurumu);
    // Falling back to sunny would have made this Exponential, so an unknown value is not treated
    // as 0.
    EXPECT_EQ(FogMode::Linear, Look().fogMode);
    EXPECT_FLOAT_EQ(30, Look().fogStart);
    // The outer parentheses keep the macro from splitting the colour at its commas.
    EXPECT_EQ((Color{0, 0, 1, 1}), Look().skyTopColor);
    for (int p = 1; p < 4; ++p) EXPECT_FALSE(O(kPresets[p]).ActiveSelf());
}

TEST_F(Weather, TheSecondStageUsesTheValueStoredByThenAndWaitsInGameTime) {
    Load(0);
    Prefs::SetInt("hava_sarti", 1);  // the service's answer arrives within the first second
    // With the scale at 0, three seconds of frames add nothing to the wait. If it counted real
    // time, the rainy preset would be active by the check below.
    Time::SetTimeScale(0);
    t.RunFor(3);
    EXPECT_EQ(FogMode::Linear, Look().fogMode);
    EXPECT_FALSE(O("Presets/Rainy").ActiveSelf()) << "a paused game does not count the second";
    Time::SetTimeScale(1);
    t.RunFor(1.1);
    // The two stages read the value separately: the start step saw 0 and left the sunny light on,
    // while the second stage sees 1 and applies the rainy preset, whose own light stays off.
    EXPECT_TRUE(LightOn("Presets/Sunny"));
    EXPECT_FALSE(LightOn("Presets/Rainy")) << "only the start step switches lights";
    EXPECT_TRUE(O("Presets/Rainy").ActiveSelf());
    EXPECT_TRUE(O("Presets/RainFx").ActiveSelf());
    EXPECT_FLOAT_EQ(-200, Look().fogStart);
}

TEST_F(Weather, MissingPresetsAndSettingsEndNothing) {
    Prefs::SetInt("hava_sarti", 2);
    // The script stands alone here, with no presets, no look settings and none of its references
    // set. Load is bypassed because it always uses the full scene, so the value is stored by hand
    // first.
    t.world.LoadSceneJson(R"({"objects": [{"name": "Weather", "components": [{"type": "hava_degistir"}]}]})");
    t.RunFor(1.5);
    // The field starts at 0, so a 2 shows that the second stage ran in spite of everything it
    // could not find.
    EXPECT_EQ(2, t.world.Find("Weather")->GetComponent<hava_degistir>()->suankiHavaDurumu);
}

}  // namespace
}  // namespace ss::test
