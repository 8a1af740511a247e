#include "game/screens/WatchAdSkin.h"

#include "game/flow/PrefManager.h"
#include "game/screens/Skinmenu.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(WatchAdSkin, Behaviour) { c.Operation("WatchAdskin", &WatchAdSkin::WatchAdskin); }

// The skin counts as watched at the press itself: no video is asked for.
void WatchAdSkin::WatchAdskin() {
    Object* entry = GetObject().Parent();
    if (entry && entry->Parent())
        PrefManager::SetSkinWatched(entry->SiblingIndex());
    else
        Log::Warn("WatchAdSkin: ", GetObject().Path(), " is not inside a skin entry");
    if (Skinmenu::_instance) Skinmenu::_instance->ReloadSkinMenu();
}

void WatchAdSkin::OnPointerDown(const PointerEvent&) { WatchAdskin(); }

}  // namespace ss
