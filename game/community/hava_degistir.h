#pragma once
// The weather of the scene, as the community service decided it (the value hava_Sarti stored
// under "hava_sarti"): 0 sunny, 1 rainy, 2 snowy, 3 night; anything else changes nothing.
//
// At start it finds the four light presets by their tags (inactive ones too) and switches on the
// light of the stored value's preset; one second of game time later bek() applies the whole preset
// of the value stored by then: the preset object, rain or snow, the sky, the ambient light and the
// fog. Nothing is ever switched off, so a preset the scene left on stays on. A missing preset
// object or render settings leave that part alone, with one log line. Main thread only.
#include "platform/core/behaviour.h"
#include "platform/math/color.h"

namespace ss {

class Object;
class SkyMaterial;

class hava_degistir : public Behaviour {
 public:
    static constexpr int kSunny = 0, kRainy = 1, kSnowy = 2, kNight = 3;
    // Linear fog of the three grey presets, scene units: starts in front of the camera, so even
    // the nearest things are a little fogged.
    static constexpr float kFogStartRainy = -200, kFogEndRainy = 900;
    static constexpr float kFogStartSnowy = -250, kFogEndSnowy = 750;
    static constexpr float kFogStartNight = -950, kFogEndNight = 750;
    static constexpr float kApplyDelay = 1;  // game seconds from start to the full preset
    // What the scene may set intensities and densities to.
    static constexpr float kMaxIntensity = 8, kMaxDensity = 1;

    Object* rain = nullptr;
    Object* snow = nullptr;
    SkyMaterial* sky_sun = nullptr;  // the scene's own sky is the sunny one; kept for symmetry
    SkyMaterial* sky_rain = nullptr;
    SkyMaterial* sky_snow = nullptr;
    SkyMaterial* sky_night = nullptr;
    Color color_fog_sunny = Color::White();
    Color color_fog_rainy = Color::White();
    Color color_fog_snowy = Color::White();
    Color color_fog_night = Color::White();
    // Ambient sky colours of the presets: never assigned, so rain, snow and night take all
    // ambient colour away and leave the lights and the fog to set the mood.
    Color color_sun = Color::Clear();
    Color color_rain = Color::Clear();
    Color color_snow = Color::Clear();
    Color color_night = Color::Clear();
    float intensity_rain = 1;
    float intensity_sunny = 1;
    float intensity_snow = 1;
    float intensity_night = 1;
    float density_fog_sunny = 0.01f;
    float density_fog_rainy = 0.01f;
    float density_fog_snowy = 0.01f;
    float density_fog_night = 0.01f;

    Object* Isik_sunny = nullptr;
    Object* Isik_rainy = nullptr;
    Object* Isik_snowy = nullptr;
    Object* Isik_night = nullptr;
    int suankiHavaDurumu = 0;

    void OnStart() override;
    Routine bek();

    void CheckData(DataCheck& check) const override;

 private:
    void SwitchOnLight(Object* preset, const char* tag);
    void Apply(int value);
};

}  // namespace ss
