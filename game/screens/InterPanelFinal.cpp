/*
 * Passes each enable on to the ad manager's instance, or logs a warning when there is none.
 */
#include "game/screens/InterPanelFinal.h"

#include "game/ads/AdsManager_A.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(InterPanelFinal, Behaviour) {}

void InterPanelFinal::OnEnable() {
    if (AdsManager_A* ads = AdsManager_A::Instance())
        ads->ShowIntersitial();
    else
        Log::Warn("InterPanelFinal: no ad manager in this run");
}

}  // namespace ss
