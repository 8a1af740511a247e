/*
 * Gathers the state of a run into one JSON object and formats it as text. BuildReport reads the
 * clocks, the world's counters and the shared preference store, walks the object tree through
 * AddUi and lets ReportSections fill the game part. Values are read at the moment of the call, so
 * call it after the last frame that should count.
 */
#include "app/report.h"

#include "game/community/CommunityIdentity.h"
#include "platform/core/report_sections.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace ss {
using nlohmann::json;

namespace {
// An object without a RectTransform gets no entry, but its children are still visited. Inactive
// objects reached here are listed too, with active false. Entries are keyed by path, so of two
// objects with the same path the later one remains.
void AddUi(const Object& o, json& ui) {
    if (o.GetComponent<RectTransform>()) {
        json entry;
        entry["active"] = o.ActiveInHierarchy();
        if (auto* t = o.GetComponent<Text>()) entry["text"] = t->text;
        // On an object with both components the field's text replaces the Text's.
        if (auto* f = o.GetComponent<InputField>()) entry["text"] = f->text;
        if (auto* i = o.GetComponent<Image>()) entry["fill"] = i->FillAmount();
        if (auto* t = o.GetComponent<Toggle>()) entry["isOn"] = t->isOn;
        ui[o.Path()] = entry;
    }
    for (const Object* c : o.Children()) AddUi(*c, ui);
}
}  // namespace

json BuildReport(const World& world, uint64_t frames) {
    json r;
    r["frames"] = frames;
    r["real_seconds"] = Time::RealTime();
    r["game_seconds"] = Time::GameTime();
    r["time_scale"] = Time::TimeScale();
    r["scene_loads"] = world.SceneLoads();
    r["scene"] = world.SceneIndex();
    // Starts as an empty object, so a store without entries reports {} and not null.
    json prefs = json::object();
    for (const PrefStore::Entry& e : Prefs::Store().All()) {
        // The install's community secret proves who the player is; a report is no place for it.
        if (e.key == CommunityIdentity::kSecretKey) {
            prefs[e.key] = "(kept secret)";
            continue;
        }
        // A text whose key is already taken gets a second name: number 3 and then text "x" under
        // "a" give "a": 3 and "a (text)": "x".
        if (e.kind == PrefStore::Kind::Int)
            prefs[e.key] = e.intValue;
        else
            prefs[prefs.contains(e.key) ? e.key + " (text)" : e.key] = e.text;
    }
    r["prefs"] = prefs;
    // Whether that progress is really on disk: a write that failed is never shown as saved.
    const PrefStore& store = Prefs::Store();
    r["store"] = {{"file", store.Path()},
                  {"saved", store.IsPersistent()},
                  {"unsaved", store.UnsavedCount()},
                  {"movedAside", store.MovedAsidePath()}};
    json ui = json::object();
    for (const Object* root : world.Roots()) AddUi(*root, ui);
    r["ui"] = ui;
    json game = json::object();
    ReportSections::WriteAll(game);
    r["game"] = game;
    return r;
}

std::string ReportText(const json& report) {
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace ss
