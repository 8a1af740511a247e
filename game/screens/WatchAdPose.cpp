#include "game/screens/WatchAdPose.h"

#include <string>

#include "game/ads/AdsManager_A.h"
#include "game/flow/PrefManager.h"
#include "game/screens/PoseMenu.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(WatchAdPose, Behaviour) { c.Operation("WatchAdskin", &WatchAdPose::WatchAdskin); }

// The pose is marked watched and selected at the press, whether or not a video plays.
void WatchAdPose::WatchAdskin() {
    // We sit on the watch marker: marker -> content -> entry -> grid.
    Object* content = GetObject().Parent();
    Object* entry = content ? content->Parent() : nullptr;
    if (entry && entry->Parent()) {
        const int k = entry->SiblingIndex();
        if (AdsManager_A* ads = AdsManager_A::Instance())
            ads->ShowRewarded("Pose" + std::to_string(k));
        else
            Log::Warn("WatchAdPose: no ad manager in this run");
        PrefManager::SetPoseWatched(k);
        PrefManager::SetPoseSelected(k);
    } else {
        Log::Warn("WatchAdPose: ", GetObject().Path(), " is not inside a pose entry");
    }
    if (PoseMenu::_instance) PoseMenu::_instance->ReloadPoseMenu();
}

void WatchAdPose::OnPointerDown(const PointerEvent&) { WatchAdskin(); }

}  // namespace ss
