#include "game/screens/DelayedShow.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/show.h"

namespace ss {

SS_REGISTER(DelayedShow, Behaviour) {
    c.Field("target", &DelayedShow::target);
    c.Field("seconds", &DelayedShow::seconds);
}

void DelayedShow::OnEnable() {
    Show(target, false);
    // One wait at a time: an enable while an older wait runs starts the delay afresh.
    if (wait_) StopRoutine(wait_);
    wait_ = StartRoutine(ShowLater());
}

Routine DelayedShow::ShowLater() {
    co_await WaitGameSeconds(seconds);
    wait_ = {};
    Show(target, true);
}

}  // namespace ss
