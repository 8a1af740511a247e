#include "game/screens/SkinObject.h"

#include "game/flow/PrefManager.h"
#include "game/screens/Skinmenu.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(SkinObject, Behaviour) { c.Operation("SelectSkin", &SkinObject::SelectSkin); }

void SkinObject::SelectSkin() {
    // The entry is our parent; its place in the grid is the skin index.
    Object* entry = GetObject().Parent();
    if (entry && entry->Parent())
        PrefManager::SetSkinSelected(entry->SiblingIndex());
    else
        Log::Warn("SkinObject: ", GetObject().Path(), " is not inside a skin entry");
    if (Skinmenu::_instance) Skinmenu::_instance->ReloadSkinMenu();
}

void SkinObject::OnPointerDown(const PointerEvent&) { SelectSkin(); }

}  // namespace ss
