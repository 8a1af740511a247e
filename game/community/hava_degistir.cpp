/*
 * Turns a stored weather number into scene changes in two stages. OnStart() caches the four tagged
 * presets and enables one light component straight away, then starts bek(), which waits and hands
 * the number to Apply(). Apply() works on the cached presets, so the lookup has to come first. The
 * number is read afresh for each stage, so the two can differ when a new value is stored during
 * the wait; the light enabled first then stays enabled.
 */
#include "game/community/hava_degistir.h"

#include <functional>
#include <string>

#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/scene/light_component.h"
#include "platform/render/scene/render_settings_component.h"
#include "platform/render/scene/sky_material.h"

namespace ss {

SS_REGISTER(hava_degistir, Behaviour) {
    c.Field("rain", &hava_degistir::rain);
    c.Field("snow", &hava_degistir::snow);
    c.Field("sky_sun", &hava_degistir::sky_sun);
    c.Field("sky_rain", &hava_degistir::sky_rain);
    c.Field("sky_snow", &hava_degistir::sky_snow);
    c.Field("sky_night", &hava_degistir::sky_night);
    c.Field("color_fog_sunny", &hava_degistir::color_fog_sunny);
    c.Field("color_fog_rainy", &hava_degistir::color_fog_rainy);
    c.Field("color_fog_snowy", &hava_degistir::color_fog_snowy);
    c.Field("color_fog_night", &hava_degistir::color_fog_night);
    c.Field("intensity_rain", &hava_degistir::intensity_rain);
    c.Field("intensity_sunny", &hava_degistir::intensity_sunny);
    c.Field("intensity_snow", &hava_degistir::intensity_snow);
    c.Field("intensity_night", &hava_degistir::intensity_night);
    c.Field("density_fog_sunny", &hava_degistir::density_fog_sunny);
    c.Field("density_fog_rainy", &hava_degistir::density_fog_rainy);
    c.Field("density_fog_snowy", &hava_degistir::density_fog_snowy);
    c.Field("density_fog_night", &hava_degistir::density_fog_night);
    c.Operation("bek", &hava_degistir::bek);
}

namespace {
constexpr const char* kKey = "hava_sarti";

// The first object of the running scene with this tag, inactive ones included: the presets
// that are not today's weather wait switched off.
Object* FindTagged(const World& world, const std::string& tag) {
    // The lambda is held in a named std::function so that it can call itself. The search is depth
    // first: an object is tested before its children, and one root's whole tree before the next
    // root.
    std::function<Object*(Object*)> walk = [&](Object* o) -> Object* {
        // A destroyed object ends this branch, so its children are not searched either.
        if (o->IsDestroyed()) return nullptr;
        if (o->CompareTag(tag)) return o;
        for (Object* child : o->Children())
            if (Object* hit = walk(child)) return hit;
        return nullptr;
    };
    for (Object* root : world.Roots())
        if (Object* hit = walk(root)) return hit;
    return nullptr;
}
}  // namespace

void hava_degistir::OnStart() {
    const World& world = GetWorld();
    Isik_sunny = FindTagged(world, "Isik_sunny");
    Isik_rainy = FindTagged(world, "Isik_rainy");
    Isik_snowy = FindTagged(world, "Isik_snowy");
    Isik_night = FindTagged(world, "Isik_night");
    // This stage enables a light only; a value outside the four cases enables none, but bek()
    // still starts and reads the key again.
    switch (Prefs::GetInt(kKey)) {
        case kSunny:
            SwitchOnLight(Isik_sunny, "Isik_sunny");
            break;
        case kRainy:
            SwitchOnLight(Isik_rainy, "Isik_rainy");
            break;
        case kSnowy:
            SwitchOnLight(Isik_snowy, "Isik_snowy");
            break;
        case kNight:
            SwitchOnLight(Isik_night, "Isik_night");
            break;
        default:
            break;
    }
    StartRoutine(bek());
}

Routine hava_degistir::bek() {
    co_await WaitGameSeconds(kApplyDelay);
    // Reading the key after the wait, not before it, lets a value that arrived during the delay
    // take effect.
    Apply(Prefs::GetInt(kKey));
}

void hava_degistir::SwitchOnLight(Object* preset, const char* tag) {
    if (!preset) {
        Log::Warn("hava_degistir: no light preset tagged ", tag, " in the scene");
        return;
    }
    // Enabling the component does not activate the object that carries it; Apply() does that
    // later. A preset without a light component is passed over without a log line.
    if (LightComponent* light = preset->GetComponent<LightComponent>()) light->SetEnabled(true);
}

void hava_degistir::Apply(int value) {
    // The four values are consecutive, 0 to 3, so a range test is enough: -1 or 4 returns here
    // with nothing changed. The choice of preset below relies on this, because its last branch
    // takes whatever is neither rainy nor snowy as night.
    if (value < kSunny || value > kNight) return;
    RenderSettingsComponent* look = RenderSettingsComponent::Current();
    if (!look) Log::Warn("hava_degistir: the scene has no render settings; only the presets change");
    auto activate = [](Object* o) {
        if (o) o->SetActive(true);
    };

    // Sunny keeps the sky and ambient colour the scene already has and uses exponential fog, which
    // is shaped by density and not by a start and end distance.
    if (value == kSunny) {
        activate(Isik_sunny);
        suankiHavaDurumu = value;
        if (look) {
            look->fogColor = color_fog_sunny;
            look->ambientIntensity = intensity_sunny;
            look->fogDensity = density_fog_sunny;
            look->fogMode = FogMode::Exponential;
        }
        return;
    }

    struct Preset {
        Object* precipitation;
        Object* light;
        SkyMaterial* sky;
        Color ambient;
        float intensity;
        Color fog;
        float density;
        float fogStart, fogEnd;
    };
    // Night has no precipitation object; its nullptr is skipped by activate(). The initialisers
    // are positional, so they must follow the member order of Preset.
    const Preset p =
        value == kRainy ? Preset{rain,           Isik_rainy,      sky_rain,          color_rain,
                                 intensity_rain, color_fog_rainy, density_fog_rainy, kFogStartRainy,
                                 kFogEndRainy}
        : value == kSnowy
            ? Preset{snow,           Isik_snowy,      sky_snow,          color_snow,
                     intensity_snow, color_fog_snowy, density_fog_snowy, kFogStartSnowy,
                     kFogEndSnowy}
            : Preset{nullptr,         Isik_night,        sky_night,      color_night, intensity_night,
                     color_fog_night, density_fog_night, kFogStartNight, kFogEndNight};
    activate(p.precipitation);
    activate(p.light);
    if (look) {
        // The sky is applied before the ambient and fog values, so the preset's own values are
        // written last and stand whatever the sky sets.
        if (p.sky) p.sky->ApplyTo(*look);
        look->ambientColor = p.ambient;
        look->ambientIntensity = p.intensity;
        look->fogColor = p.fog;
        look->fogDensity = p.density;
    }
    // The member starts at 0, which is also kSunny, so a 0 here does not prove that a preset has
    // been applied.
    suankiHavaDurumu = value;
    if (look) {
        // Linear fog grows from start to end. By the usual formula rain gives (0 + 200) / (900 +
        // 200), about 18% fog right at the camera, snow 250 / 1000 = 25% and night 950 / 1700,
        // about 56%.
        look->fogMode = FogMode::Linear;
        look->fogStart = p.fogStart;
        look->fogEnd = p.fogEnd;
    }
}

// Reports each value out of range under its field name and goes on, so one pass can list several.
// The test is written as a negated "in range" so that NaN, for which both comparisons are false,
// fails too. The limits in the messages are plain text and must be changed together with
// kMaxIntensity and kMaxDensity.
void hava_degistir::CheckData(DataCheck& check) const {
    const std::pair<const char*, float> intensities[] = {{"intensity_rain", intensity_rain},
                                                         {"intensity_sunny", intensity_sunny},
                                                         {"intensity_snow", intensity_snow},
                                                         {"intensity_night", intensity_night}};
    for (const auto& [name, v] : intensities)
        if (!(v >= 0 && v <= kMaxIntensity)) check.Fail(name, "must be from 0 to 8");
    const std::pair<const char*, float> densities[] = {{"density_fog_sunny", density_fog_sunny},
                                                       {"density_fog_rainy", density_fog_rainy},
                                                       {"density_fog_snowy", density_fog_snowy},
                                                       {"density_fog_night", density_fog_night}};
    for (const auto& [name, v] : densities)
        if (!(v >= 0 && v <= kMaxDensity)) check.Fail(name, "must be from 0 to 1");
}

}  // namespace ss
