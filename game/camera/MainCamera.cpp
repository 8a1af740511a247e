#include "game/camera/MainCamera.h"

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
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
    c.Operation("MenuTarget", &MainCamera::MenuTarget);
    c.Operation("GameTarget", &MainCamera::GameTarget);
    c.Operation("FinishTarget", &MainCamera::FinishTarget);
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

void MainCamera::OnAfterFrame() {
    if (!m_targetTransform) return;
    if (!m_MainCamera) {
        Log::WarnOnce("MainCamera: no camera to move");
        return;
    }
    Transform& cam = m_MainCamera->GetTransform();
    const Transform& target = m_targetTransform->GetTransform();
    const float t = m_Factor * Time::DeltaTime();

    Vec3 goal = target.Position();
    if (m_targetTransform == m_GameTransform) {
        if (RigidBody* hips = LiveHips()) {
            // The whole height is taken off, so the view jumps sideways by followHeight when the
            // hips cross it; the easing turns that jump into a slide.
            const float h = hips->GetTransform().Position().y;
            if (h >= followHeight) goal.x -= h;
            goal.z = hips->Position().z;
        } else {
            Log::WarnOnce("MainCamera: game view without a live figure; holding the viewpoint's depth");
        }
    }
    cam.SetPosition(Lerp(cam.Position(), goal, t));
    cam.SetRotation(Lerp(cam.Rotation(), target.Rotation(), t));
}

}  // namespace ss
