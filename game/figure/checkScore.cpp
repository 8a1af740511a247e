#include "game/figure/checkScore.h"

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/Level.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace ss {

namespace {
constexpr double kPhotoDelaySeconds = 0.1;  // real time before the photo is taken
constexpr double kPhotoShowSeconds = 5.3;   // real time the photo stays up
constexpr double kReleaseSeconds = 0.3;     // real time before the figure is let go
constexpr double kCountDelaySeconds = 3.0;  // game time before the target counts
constexpr float kAnchorSpeed = 2;           // metres per second towards the anchor
constexpr float kAnchorTurnRate = 3;        // rotation lerp fraction per second

RigidBody* LiveHips() {
    RagdollController* ragdoll = CharacterManager::LivePlayer();
    return ragdoll ? ragdoll->m_Hips : nullptr;
}

Object* PhotoFrame() {
    UIManager* ui = UIManager::_instance;
    return ui && ui->photo ? ui->photo->Parent() : nullptr;
}
}  // namespace

SS_REGISTER(checkScore, Behaviour) {
    c.Field("once", &checkScore::once);
    c.Field("stayed", &checkScore::stayed);
}

void checkScore::OnTriggerStay(Collider& other) {
    RigidBody* hips = LiveHips();
    if (!hips || &other.GetObject() != &hips->GetObject()) return;
    stayed = true;
    if (!once) return;
    once = false;
    StartRoutine(Release());
    Lock();
}

void checkScore::Lock() {
    if (RagdollController* ragdoll = CharacterManager::LivePlayer()) {
        ragdoll->SetEnabled(false);
        if (ragdoll->m_Hips) ragdoll->m_Hips->isKinematic = true;
    }
    StartRoutine(Photo());
    Time::SetTimeScale(0);
}

// Real time throughout: the game stands still while the photo is up.
Routine checkScore::Photo() {
    if (Object* frame = PhotoFrame()) frame->SetActive(true);
    co_await WaitRealSeconds(kPhotoDelaySeconds);
    if (UIManager* ui = UIManager::_instance) ui->TakePhoto();
    co_await WaitRealSeconds(kPhotoShowSeconds);
    if (Object* frame = PhotoFrame()) frame->SetActive(false);
    Time::SetTimeScale(1);
}

Routine checkScore::Release() {
    co_await WaitRealSeconds(kReleaseSeconds);
    stayed = false;
    if (RagdollController* ragdoll = CharacterManager::LivePlayer()) {
        if (ragdoll->m_Hips) ragdoll->m_Hips->isKinematic = false;
        ragdoll->m_Status = Status::fall;
        ragdoll->SetEnabled(true);
    }
    // Game time: the count waits for play to resume after the photo.
    co_await WaitGameSeconds(kCountDelaySeconds);
    if (Level* level = Level::Current()) {
        level->m_system.motionCountRt += 1;
        level->MotionShow();
    } else {
        Log::Warn("checkScore ", GetObject().Name(), ": no current level; the pose target is not counted");
    }
}

Object* checkScore::Anchor() const {
    Object* parent = GetObject().Parent();
    Object* anchor = parent ? parent->Child(0) : nullptr;
    if (!anchor)
        Log::WarnOnce("checkScore ", GetObject().Name(),
                      ": no anchor (first child of the parent); hips not drawn");
    return anchor;
}

void checkScore::OnFrame() {
    if (!stayed) return;
    const float dt = Time::DeltaTime();
    RigidBody* hips = LiveHips();
    Object* anchor = Anchor();
    if (hips && anchor && dt > 0) {
        // Through the body, not its transform: moving the transform would drag every body part
        // under the hips along as a teleport, and the joints fling a figure so moved apart.
        const Transform& a = anchor->GetTransform();
        hips->MovePosition(MoveTowards(hips->Position(), a.Position(), kAnchorSpeed * dt));
        hips->MoveRotation(Lerp(hips->Rotation(), a.Rotation(), dt * kAnchorTurnRate));
    }
    // Only a frame whose physics step found the hips inside draws them; otherwise a figure that
    // flew out of the volume would be pulled back for good. While time stands still (dt 0) the
    // hold is kept until the release.
    if (dt > 0) stayed = false;
}

}  // namespace ss
