/*
 * Answers a layer 8 contact by instantiating the template where the template itself stands, not at
 * the contact point.
 */
#include "game/field/BonusCollision.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

namespace {
constexpr int kPlayerLayer = 8;
}

SS_REGISTER(BonusCollision, Behaviour) { c.Field("particleGold", &BonusCollision::particleGold); }

void BonusCollision::OnContactBegin(const Contact& contact) {
    if (contact.otherLayer != kPlayerLayer) return;
    if (!particleGold) {
        Log::WarnOnce("BonusCollision ", GetObject().Name(), ": no particleGold; no burst");
        return;
    }
    const Transform& at = particleGold->GetTransform();
    Object& burst = GetWorld().Instantiate(*particleGold, at.Position(), at.Rotation());
    // Switches the copy on explicitly, so the burst does not depend on the template being active.
    burst.SetActive(true);
}

}  // namespace ss
