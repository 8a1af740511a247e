/*
 * Turns a press into a stored pose selection, then has the pose grid redraw itself from the store.
 */
#include "game/screens/PoseObject.h"

#include "game/flow/PrefManager.h"
#include "game/screens/PoseMenu.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(PoseObject, Behaviour) { c.Operation("SelectPose", &PoseObject::SelectPose); }

// Selecting does not ask whether the pose was watched.
void PoseObject::SelectPose() {
    Object* entry = GetObject().Parent();
    // Without a grandparent there is no grid around the entry, so its sibling index would not be a
    // pose index and the stored selection stays.
    if (entry && entry->Parent())
        PrefManager::SetPoseSelected(entry->SiblingIndex());
    else
        Log::Warn("PoseObject: ", GetObject().Path(), " is not inside a pose entry");
    if (PoseMenu::_instance) PoseMenu::_instance->ReloadPoseMenu();
}

void PoseObject::OnPointerDown(const PointerEvent&) { SelectPose(); }

}  // namespace ss
