/*
 * Passes a press, or the registered RewardX5 operation, to the ad manager with str as the
 * placement key.
 */
#include "game/screens/WatchXX.h"

#include "game/ads/AdsManager_A.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(WatchXX, Behaviour) {
    c.Field("str", &WatchXX::str);
    c.Operation("RewardX5", &WatchXX::RewardX5);
}

void WatchXX::RewardX5() {
    // Looked up on each press; with no manager the request is dropped after a warning.
    if (AdsManager_A* ads = AdsManager_A::Instance())
        ads->ShowRewarded(str);
    else
        Log::Warn("WatchXX: no ad manager in this run");
}

void WatchXX::OnPointerDown(const PointerEvent&) { RewardX5(); }

}  // namespace ss
