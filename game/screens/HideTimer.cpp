#include "game/screens/HideTimer.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace ss {

SS_REGISTER(HideTimer, Behaviour) { c.Field("HideTime", &HideTimer::HideTime); }

void HideTimer::OnEnable() {
    // Deactivation already ends the wait; a plain disable and enable must not leave an older,
    // shorter wait running beside the new one.
    if (hideRoutine_) StopRoutine(hideRoutine_);
    hideRoutine_ = StartRoutine(HideLater());
}

Routine HideTimer::HideLater() {
    co_await WaitGameSeconds(HideTime);
    hideRoutine_ = {};
    GetObject().SetActive(false);
}

}  // namespace ss
