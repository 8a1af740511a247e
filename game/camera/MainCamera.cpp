#include "game/camera/MainCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene/camera_component.h"

namespace ss {

MainCamera* MainCamera::_instance = nullptr;

namespace {
RigidBody* LiveHips() {
    RagdollController* ragdoll = CharacterManager::LivePlayer();
    return ragdoll ? ragdoll->m_Hips : nullptr;
}
}  // namespace

SS_REGISTER(MainCamera, Behaviour) {
    c.Field("m_MainCamera", &MainCamera::m_MainCamera);
    c.Field("m_MenuTransform", &MainCamera::m_MenuTransform);
    c.Field("m_GameTransform", &MainCamera::m_GameTransform);
    c.Field("m_FinishTransform", &MainCamera::m_FinishTransform);
    c.Field("m_Factor", &MainCamera::m_Factor);
    c.Field("followHeight", &MainCamera::followHeight);
    c.Field("riseWithFigure", &MainCamera::riseWithFigure);
    c.Field("riseFactor", &MainCamera::riseFactor);
    c.Field("shakeSeconds", &MainCamera::shakeSeconds);
    c.Field("shakeStrength", &MainCamera::shakeStrength);
    c.Field("pulseDegrees", &MainCamera::pulseDegrees);
    c.Field("pulseSeconds", &MainCamera::pulseSeconds);
    c.Operation("MenuTarget", &MainCamera::MenuTarget);
    c.Operation("GameTarget", &MainCamera::GameTarget);
    c.Operation("FinishTarget", &MainCamera::FinishTarget);
    c.Operation("Shake", &MainCamera::Shake);
    c.Operation("Pulse", &MainCamera::Pulse);
}

SS_STATIC_RESET(MainCamera) { MainCamera::_instance = nullptr; }

void MainCamera::OnCreate() {
    _instance = this;
    m_targetTransform = m_MenuTransform;
}

void MainCamera::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void MainCamera::MenuTarget() { m_targetTransform = m_MenuTransform; }
void MainCamera::GameTarget() { m_targetTransform = m_GameTransform; }
// The finish screen keeps whatever view the game left.
void MainCamera::FinishTarget() {}

void MainCamera::Shake(float strength) {
    const float amount = std::max(0.0f, strength) * shakeStrength;
    const float runningNow = shakeSeconds > 0 ? shakeAmount_ * shakeLeft_ / shakeSeconds : 0.0f;
    if (amount <= runningNow || shakeSeconds <= 0) return;
    shakeAmount_ = amount;
    shakeLeft_ = shakeSeconds;
}

void MainCamera::Pulse(float strength) {
    const float amount = std::max(0.0f, strength) * pulseDegrees;
    if (!m_MainCamera || pulseSeconds <= 0 || amount <= 0) return;
    float done = 0;  // where on its way out the new pulse starts
    if (pulseLeft_ > 0) {
        // Only a stronger one takes over, from the same resting field of view and from the
        // width the view has now, so it never jumps.
        if (amount <= pulseAmount_) return;
        const float now = m_MainCamera->VerticalFov() - pulseBaseFov_;
        done = std::asin(std::clamp(now / amount, 0.0f, 1.0f)) / std::numbers::pi_v<float>;
    } else {
        pulseBaseFov_ = m_MainCamera->VerticalFov();
    }
    pulseAmount_ = amount;
    pulseLeft_ = pulseSeconds * (1.0f - done);
}

// Real time, like the shake: out and back along half a sine, so it starts and ends at rest.
void MainCamera::StepPulse() {
    if (pulseLeft_ <= 0 || !m_MainCamera) return;
    pulseLeft_ = std::max(0.0f, pulseLeft_ - Time::UnscaledDeltaTime());
    const float done = 1.0f - pulseLeft_ / pulseSeconds;
    m_MainCamera->SetVerticalFov(
        pulseLeft_ > 0 ? pulseBaseFov_ + pulseAmount_ * std::sin(std::numbers::pi_v<float> * done)
                       : pulseBaseFov_);
}

void MainCamera::OnAfterFrame() {
    if (!m_targetTransform) return;
    if (!m_MainCamera) {
        Log::WarnOnce("MainCamera: no camera to move");
        return;
    }
    StepPulse();
    Transform& cam = m_MainCamera->GetTransform();
    const Transform& target = m_targetTransform->GetTransform();
    const float t = m_Factor * Time::DeltaTime();
    // The easing goes on from where it left the camera, not from a shaken pose.
    if (offset_) cam.SetPosition(steady_);
    offset_ = false;

    Vec3 goal = target.Position();
    bool rising = false;
    if (m_targetTransform == m_GameTransform) {
        if (RigidBody* hips = LiveHips()) {
            const float h = hips->GetTransform().Position().y;
            if (h >= followHeight) {
                if (riseWithFigure) {
                    // The view climbs with a high bounce, so the figure keeps its size on screen.
                    goal.y += h - followHeight;
                    rising = true;
                } else {
                    // The whole height is taken off, so the view jumps sideways by followHeight
                    // when the hips cross it; the easing turns that jump into a slide.
                    goal.x -= h;
                }
            }
            goal.z = hips->Position().z;
        } else {
            Log::WarnOnce("MainCamera: game view without a live figure; holding the viewpoint's depth");
        }
    }
    Vec3 eased = Lerp(cam.Position(), goal, t);
    // The climb keeps closer pace than the rest of the view: a figure shooting up must not leave
    // the frame before the view has followed. It comes down at the same pace.
    if (riseWithFigure && m_targetTransform == m_GameTransform && (rising || cam.Position().y > goal.y))
        eased.y = Lerp(cam.Position().y, goal.y, std::clamp(riseFactor * Time::DeltaTime(), 0.0f, 1.0f));
    cam.SetPosition(eased);
    cam.SetRotation(Lerp(cam.Rotation(), target.Rotation(), t));

    if (shakeLeft_ > 0) {
        // Real time: a shake at a fall runs its course however slow the game has gone.
        shakeLeft_ = std::max(0.0f, shakeLeft_ - Time::UnscaledDeltaTime());
        const float amount = shakeSeconds > 0 ? shakeAmount_ * shakeLeft_ / shakeSeconds : 0.0f;
        steady_ = cam.Position();
        offset_ = true;
        const Vec3 right = cam.Rotation() * Vec3{1, 0, 0};
        const Vec3 up = cam.Rotation() * Vec3{0, 1, 0};
        cam.SetPosition(steady_ + right * (random_.NextFloat(-1, 1) * amount) +
                        up * (random_.NextFloat(-1, 1) * amount));
    }
}

}  // namespace ss
