/*
 * Trails the player with its own object; while no player is set, the object stays where it is.
 */
#include "game/camera/kamera_takip.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/math/vec3.h"

namespace ss {

namespace {
constexpr Vec3 kFollowOffset{-5.4f, 5.0f, 2.5f};  // behind, above and to the side of the player
}

SS_REGISTER(kamera_takip, Behaviour) { c.Field("player", &kamera_takip::player); }

void kamera_takip::OnAfterFrame() {
    if (!player) return;
    Transform& cam = GetTransform();
    const Vec3 goal = player->GetTransform().Position() + kFollowOffset;
    // The frame time is the blend factor: a 0.02 second frame closes 2% of the remaining gap.
    cam.SetPosition(Lerp(cam.Position(), goal, Time::DeltaTime()));
}

}  // namespace ss
