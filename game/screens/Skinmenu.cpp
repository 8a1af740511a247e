/*
 * Draws which skins are unlocked, watched and selected, with the stored flags as its source. Each
 * enable first writes the starting flags and then redraws; a press on an entry stores the new
 * selection and calls the redraw through the shared instance pointer. An entry's position among
 * the children is its skin index, so reordering the grid changes which flags it shows.
 */
#include "game/screens/Skinmenu.h"

#include "game/flow/PrefManager.h"
#include "game/screens/shop_entry.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

Skinmenu* Skinmenu::_instance = nullptr;

namespace {
using namespace shop_entry;
constexpr int kWatchMarker = 1;  // of the content
}  // namespace

SS_REGISTER(Skinmenu, Behaviour) { c.Operation("ReloadSkinMenu", &Skinmenu::ReloadSkinMenu); }

SS_STATIC_RESET(Skinmenu) { Skinmenu::_instance = nullptr; }

void Skinmenu::OnCreate() { _instance = this; }

void Skinmenu::OnDestroy() {
    // A newer grid may have taken the pointer already; then it is left alone.
    if (_instance == this) _instance = nullptr;
}

// Skins 0 to 2 are free; every opening starts from skin 0 selected.
void Skinmenu::OnEnable() {
    PrefManager::SetSkinUnlocked(0);
    PrefManager::SetSkinWatched(0);
    PrefManager::SetSkinUnlocked(0);
    PrefManager::SetSkinSelected(0);
    PrefManager::SetSkinUnlocked(1);
    PrefManager::SetSkinWatched(1);
    PrefManager::SetSkin(1);
    PrefManager::SetSkinUnlocked(2);
    ReloadSkinMenu();
}

void Skinmenu::ReloadSkinMenu() {
    const std::vector<Object*> entries = GetObject().Children();
    // Every selected marker goes off first, so the one switched on at the end is the only one
    // left.
    for (Object* entry : entries) Show(entry->Child(kSelected), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        Object* entry = entries[i];
        if (PrefManager::GetSkinUnlocked(static_cast<int>(i)) == 1) {
            Show(entry->Child(kContent), true);
            Show(entry->Child(kLock), false);
        } else {
            Show(entry->Child(kLock), true);  // the content is left as it is
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (PrefManager::GetSkinWatched(static_cast<int>(i)) != 1) continue;
        if (Object* content = entries[i]->Child(kContent)) Show(content->Child(kWatchMarker), false);
    }
    // A stored selection beyond the grid marks nothing.
    if (Object* selected = GetObject().Child(PrefManager::GetSkinSelected()))
        Show(selected->Child(kSelected), true);
}

}  // namespace ss
