// What a tester of the community features wants to see in a headless run's report: the weather
// as applied to the scene, the friend lists as read, the last link handed to the browser.
#include <nlohmann/json.hpp>

#include "game/community/RecordList.h"
#include "game/community/arama.h"
#include "game/community/ark_istek.h"
#include "game/community/ark_liste_id.h"
#include "game/community/ark_liste_isim.h"
#include "game/community/hava_degistir.h"
#include "game/community/istek_yolladiklarim.h"
#include "game/community/son_20.h"
#include "platform/core/object.h"
#include "platform/core/report_sections.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/render/scene/render_settings_component.h"

namespace ss {

namespace {
// Gives the first T the world lists, or null when it has none, so callers can report an absent
// script instead of failing.
template <class T>
const T* First(const World& world) {
    const std::vector<T*> all = world.FindComponents<T>(true);
    return all.empty() ? nullptr : all.front();
}

// A missing script becomes JSON null, while a script whose lists are empty becomes an object with
// two empty arrays; a reader can tell the two apart.
nlohmann::json Lists(const RecordList* list) {
    if (!list) return nullptr;
    return {{"ids", list->ids}, {"ids_2", list->ids_2}};
}

// Needs a current world, which the section's World::Exists check guarantees before this is called.
// Without a weather script the whole block is null, fog and ambient included.
nlohmann::json Weather() {
    const hava_degistir* w = First<hava_degistir>(World::Current());
    if (!w) return nullptr;
    // An unset scene reference reads as false, the same as an object that is hidden itself or
    // through a parent.
    auto active = [](const Object* o) { return o && o->ActiveInHierarchy(); };
    nlohmann::json out = {{"applied", w->suankiHavaDurumu},
                          {"active",
                           {{"Isik_sunny", active(w->Isik_sunny)},
                            {"Isik_rainy", active(w->Isik_rainy)},
                            {"Isik_snowy", active(w->Isik_snowy)},
                            {"Isik_night", active(w->Isik_night)},
                            {"rain", active(w->rain)},
                            {"snow", active(w->snow)}}}};
    const RenderSettings s = RenderSettingsComponent::CurrentSettings();
    // Indexed by the numeric value of fogMode, so the names must keep the enum's order: value 1
    // reports "Linear". A mode added to the enum needs its name here too.
    const char* modes[] = {"Off", "Linear", "Exponential"};
    out["fog"] = {{"mode", modes[static_cast<int>(s.fogMode)]},
                  {"density", s.fogDensity},
                  {"start", s.fogStart},
                  {"end", s.fogEnd}};
    out["ambient"] = {{"color", {s.ambientColor.r, s.ambientColor.g, s.ambientColor.b, s.ambientColor.a}},
                      {"intensity", s.ambientIntensity}};
    out["skyTop"] = {s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b};
    return out;
}

// Initialising this constant is what registers the section, before anyone asks for a report; the
// value itself is not read. The data is gathered only when the inner function runs, so it shows
// the world at that moment.
[[maybe_unused]] const bool kCommunitySection = [] {
    ReportSections::Add("community", [](nlohmann::json& out) {
        // With no world there is nothing to search, and out is left as it was handed in.
        if (!World::Exists()) return;
        const World& world = World::Current();
        const ark_liste_isim* names = First<ark_liste_isim>(world);
        out = {{"weather", Weather()},
               {"friends", Lists(First<ark_liste_id>(world))},
               {"received", Lists(First<ark_istek>(world))},
               {"sent", Lists(First<istek_yolladiklarim>(world))},
               {"latest", Lists(First<son_20>(world))},
               {"search", Lists(First<arama>(world))},
               {"names", names ? nlohmann::json(names->ids) : nlohmann::json(nullptr)},
               {"lastOpenedURL", Device::LastOpenedURL()}};
    });
    return true;
}();
}  // namespace

}  // namespace ss
