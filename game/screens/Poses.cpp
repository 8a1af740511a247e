/*
 * Draws a pose grid from a list of objects whose parents are the entries, reading unlocked,
 * watched and selected state from PrefManager. Enabling stores the starting values first and then
 * redraws, so the drawing already includes them.
 */
#include "game/screens/Poses.h"

#include "game/flow/PrefManager.h"
#include "game/screens/PoseMenu.h"
#include "game/screens/shop_entry.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"

namespace ss {

Poses* Poses::_instance = nullptr;

namespace {
using namespace shop_entry;
constexpr int kWatchMarker = 0;  // of the content: hidden once watched
}  // namespace

SS_REGISTER(Poses, Behaviour) {
    c.Field("pose", &Poses::pose);
    c.Operation("ReloadPoseMenu", &Poses::ReloadPoseMenu);
}

SS_STATIC_RESET(Poses) { Poses::_instance = nullptr; }

void Poses::OnCreate() { _instance = this; }

void Poses::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void Poses::OnEnable() {
    PrefManager::SetPoseUnlocked(0);
    PrefManager::SetPoseUnlocked(1);
    PrefManager::SetPoseWatched(1);
    PrefManager::SetPose(1);
    ReloadPoseMenu();
}

void Poses::ReloadPoseMenu() {
    // Entry k is the parent of list element k; an empty slot or a parentless one is skipped.
    std::vector<Object*> entries;
    // An empty slot is kept as null rather than dropped, because later entries would otherwise
    // move down and read another pose's state.
    for (PoseMenu* p : pose) entries.push_back(p ? p->GetObject().Parent() : nullptr);
    for (Object* entry : entries)
        if (entry) Show(entry->Child(kSelected), false);
    for (size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k]) continue;
        if (PrefManager::GetPoseUnlocked(static_cast<int>(k)) == 1) {
            Show(entries[k]->Child(kContent), true);
            Show(entries[k]->Child(kLock), false);
        } else {
            // Only the lock changes here; the content keeps whatever visibility it had.
            Show(entries[k]->Child(kLock), true);
        }
    }
    // This pass only hides markers; it does not bring one back for a pose that is no longer
    // watched.
    for (size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k] || PrefManager::GetPoseWatched(static_cast<int>(k)) != 1) continue;
        if (Object* content = entries[k]->Child(kContent)) Show(content->Child(kWatchMarker), false);
    }
    // The range test comes before the indexing: with 3 entries, a stored 5 or -1 marks nothing.
    const int selected = PrefManager::GetPoseSelected();
    if (selected >= 0 && selected < static_cast<int>(entries.size()) &&
        entries[static_cast<size_t>(selected)])
        Show(entries[static_cast<size_t>(selected)]->Child(kSelected), true);
}

}  // namespace ss
