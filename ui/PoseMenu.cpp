#include "ui/PoseMenu.h"

#include "game/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

PoseMenu* PoseMenu::_instance = nullptr;

namespace {
// The fixed layout of an entry.
constexpr int kContent = 0;  // its child kWatchMarker is the watch marker
constexpr int kSelected = 1;
constexpr int kLock = 2;
constexpr int kWatchMarker = 1;

void Show(Object* o, bool on) {
    if (o) o->SetActive(on);
}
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
    const std::vector<Object*> entries = GetObject().Children();
    for (Object* entry : entries) Show(entry->Child(kSelected), false);
    for (Object* entry : entries) Show(entry->Child(kLock), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Object* content = entries[i]->Child(kContent))
            Show(content->Child(kWatchMarker), PrefManager::GetPoseWatched(static_cast<int>(i)) != 1);
    }
    // A stored selection beyond the grid marks nothing.
    if (Object* selected = GetObject().Child(PrefManager::GetPoseSelected())) Show(selected->Child(kSelected), true);
}

}  // namespace ss
