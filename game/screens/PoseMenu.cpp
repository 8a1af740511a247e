/*
 * Draws the pose grid from the values PrefManager holds, taking an entry's place among the
 * children as its pose index. Enabling stores the free poses before it redraws, so their watch
 * markers are already hidden in that first drawing. The static instance lets other screens ask for
 * the same redraw after they change the store.
 */
#include "game/screens/PoseMenu.h"

#include "game/flow/PrefManager.h"
#include "game/screens/shop_entry.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

PoseMenu* PoseMenu::_instance = nullptr;

namespace {
using namespace shop_entry;
constexpr int kWatchMarker = 1;  // of the content
}  // namespace

SS_REGISTER(PoseMenu, Behaviour) { c.Operation("ReloadPoseMenu", &PoseMenu::ReloadPoseMenu); }

SS_STATIC_RESET(PoseMenu) { PoseMenu::_instance = nullptr; }

void PoseMenu::OnCreate() { _instance = this; }

void PoseMenu::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

// The plain flip and the first pose are always free.
void PoseMenu::OnEnable() {
    PrefManager::SetPoseUnlocked(0);
    PrefManager::SetPoseWatched(0);
    PrefManager::SetPoseWatched(1);
    ReloadPoseMenu();
}

void PoseMenu::ReloadPoseMenu() {
    // The vector position doubles as the pose index below, so reordering the children would pair
    // entries with other poses' stored values.
    const std::vector<Object*> entries = GetObject().Children();
    for (Object* entry : entries) Show(entry->Child(kSelected), false);
    for (Object* entry : entries) Show(entry->Child(kLock), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Any stored value other than 1 shows the marker.
        if (Object* content = entries[i]->Child(kContent))
            Show(content->Child(kWatchMarker), PrefManager::GetPoseWatched(static_cast<int>(i)) != 1);
    }
    // A stored selection beyond the grid marks nothing.
    if (Object* selected = GetObject().Child(PrefManager::GetPoseSelected()))
        Show(selected->Child(kSelected), true);
}

}  // namespace ss
