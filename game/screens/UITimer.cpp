/*
 * Turns this object every frame to match the filler image's current fill, keeping no state between
 * frames.
 */
#include "game/screens/UITimer.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"
#include "platform/ui/image.h"

namespace ss {

namespace {
constexpr float kFullTurnDegrees = 360.0f;
}

SS_REGISTER(UITimer, Behaviour) { c.Field("filler", &UITimer::filler); }

void UITimer::OnFrame() {
    if (!filler) {
        Log::WarnOnce("UITimer on ", GetObject().Path(), " has no filler image");
        return;
    }
    // A fill of 0.25 gives 90 degrees; x and y rotation are overwritten with zero.
    GetTransform().SetLocalEulerAngles(Vec3(0, 0, filler->FillAmount() * kFullTurnDegrees));
}

}  // namespace ss
