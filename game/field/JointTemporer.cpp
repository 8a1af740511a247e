#include "game/field/JointTemporer.h"

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace ss {

namespace {
constexpr int kPlayerLayer = 8;
constexpr int kOpponentLayer = 11;
constexpr float kPressDepth = 0.1f;  // the net sits this far below the body pressing it
constexpr float kFollowRate = 10;    // lerp fraction per second while pressed
constexpr float kReturnRate = 3;     // lerp fraction per second while free

bool IsFigure(const Collider& c) {
    const int layer = c.Layer();
    return layer == kPlayerLayer || layer == kOpponentLayer;
}

bool FigureDead() {
    const RagdollController* ragdoll = CharacterManager::LivePlayer();
    return ragdoll && ragdoll->dead;
}
}  // namespace

SS_REGISTER(JointTemporer, Behaviour) {
    c.Field("firstPos", &JointTemporer::firstPos);
    c.Field("entered", &JointTemporer::entered);
}

void JointTemporer::OnStart() { firstPos = GetTransform().Position(); }

void JointTemporer::OnTriggerStay(Collider& other) {
    if (!IsFigure(other)) return;
    entered = true;
    const RigidBody* body = other.AttachedRigidBody();
    const Vec3 at = body ? body->Position() : other.GetObject().GetTransform().Position();
    const Vec3 own = GetTransform().Position();
    // A dead figure slides about; only its height still presses the net.
    const Vec3 goal = FigureDead() ? Vec3{own.x, at.y - kPressDepth, own.z} : at - Vec3{0, kPressDepth, 0};
    const Vec3 now = Lerp(own, goal, Time::DeltaTime() * kFollowRate);
    GetTransform().SetPosition(now);
    if (now.y > firstPos.y) entered = false;
}

void JointTemporer::OnTriggerExit(Collider& other) {
    if (IsFigure(other)) entered = false;
}

void JointTemporer::OnFrame() {
    if (entered) return;
    GetTransform().SetPosition(Lerp(GetTransform().Position(), firstPos, Time::DeltaTime() * kReturnRate));
}

}  // namespace ss
