/*
 * Works from frame-to-frame differences, so the distance between the two objects at the start
 * needs no storing. Remember saves the followed pose as the baseline, and OnFrame applies the
 * change since then.
 */
#include "game/figure/AyakTakip.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(AyakTakip, Behaviour) { c.Field("takipEdilecek", &AyakTakip::takipEdilecek); }

// Needs takipEdilecek to be set; the callers test it first.
void AyakTakip::Remember() {
    const Transform& followed = takipEdilecek->GetTransform();
    lastPosition_ = followed.Position();
    lastEuler_ = followed.EulerAngles();
    remembered_ = true;
}

void AyakTakip::OnStart() {
    if (takipEdilecek) Remember();
}

void AyakTakip::OnFrame() {
    if (!takipEdilecek) {
        Log::WarnOnce("AyakTakip: nothing to follow on ", GetObject().Name());
        return;
    }
    if (!remembered_) {  // set after start: follow from here
        Remember();
        return;
    }
    const Transform& followed = takipEdilecek->GetTransform();
    const Vec3 dp = followed.Position() - lastPosition_;
    const Vec3 de = followed.EulerAngles() - lastEuler_;
    Transform& own = GetTransform();
    const Vec3 p = own.Position();
    // When the followed object rises by 0.2, this one sinks by 0.2.
    own.SetPosition({p.x, p.y - dp.y, p.z - dp.z});
    const Vec3 e = own.EulerAngles();
    own.SetEulerAngles({e.x + de.x, e.y, e.z});
    // Without a new baseline the same displacement would be applied again next frame.
    Remember();
}

}  // namespace ss
