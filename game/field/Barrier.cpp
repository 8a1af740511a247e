#include "game/field/Barrier.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/log/log.h"

namespace ss {

namespace {
constexpr float kMoved = 1e-5f;  // metres
}

SS_REGISTER(Barrier, Behaviour) {
    c.Field("barrierProp", &Barrier::barrierProp);
    c.Field("tempPos", &Barrier::tempPos);
}

void Barrier::OnStart() { tempPos = GetTransform().Position(); }

void Barrier::OnFrame() {
    // Float noise of a body at rest is not a move.
    if (Distance(GetTransform().Position(), tempPos) <= kMoved) return;
    if (barrierProp) {
        barrierProp->SetActive(true);
    } else {
        Log::WarnOnce("Barrier ", GetObject().Name(), ": no barrierProp to reveal");
    }
}

}  // namespace ss
