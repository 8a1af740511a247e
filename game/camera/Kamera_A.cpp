/*
 * Moves a camera rig after a player's body in physics steps and plays three timed effects on it.
 * They share flags: a running shake or a pending jump stops the follow, and a set flag turns away
 * a second shake or pulse. The offset measured at creation gives both the follow's goal and the
 * size of the jump. Shake and pulse clear their own flags at the end, so deactivation has to do it
 * when it cuts them short.
 */
#include "game/camera/Kamera_A.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/scene/camera_component.h"

namespace ss {

namespace {
constexpr float kTeleportDelay = 0.1f;  // game seconds
constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeRate = 20.0f;
constexpr float kPulsePhaseSeconds = 0.5f;
constexpr float kPulseRate = 15.0f;
constexpr float kPulseWideFov = 70.0f;
constexpr float kPulseMinFov = 60.0f;
}  // namespace

SS_REGISTER(Kamera_A, Behaviour) {
    c.Field("player", &Kamera_A::player);
    c.Field("initialCameraPoint", &Kamera_A::initialCameraPoint);
    c.Field("speed", &Kamera_A::speed);
    c.Operation("KameraTeleport", &Kamera_A::KameraTeleport);
    c.Operation("CameraShaker", &Kamera_A::CameraShaker);
    c.Operation("FovEfekt", &Kamera_A::FovEfekt);
    c.Operation("Teleport", &Kamera_A::Teleport);
}

void Kamera_A::OnCreate() {
    Transform& cam = GetTransform();
    if (initialCameraPoint) {
        const Transform& start = initialCameraPoint->GetTransform();
        cam.SetPositionAndRotation(start.Position(), start.Rotation());
    }
    // Measured after the start pose is applied, so the follow keeps that pose's distance: camera
    // (0, 5, -10) and player (0, 1, 0) give (0, 4, -10).
    if (player) offset = cam.Position() - player->GetTransform().Position();
}

void Kamera_A::OnDisable() {
    if (GetObject().ActiveInHierarchy()) return;  // only disabled: the routines keep running
    shaking = false;
    if (fovayarliyor) {
        // The routine's last lines will not run now, so the view is put back here. The saved value
        // belongs to the running pulse, hence the flag test first.
        if (CameraComponent* cam = GetComponent<CameraComponent>()) cam->SetVerticalFov(pulseInitialFov_);
        fovayarliyor = false;
    }
}

void Kamera_A::OnPhysicsStep() {
    if (shaking || teleporting || !player) return;
    RigidBody* body = GetComponent<RigidBody>();
    RigidBody* target = player->GetComponent<RigidBody>();
    if (!body || !target) {
        Log::WarnOnce("Kamera_A: the rig and its player both need a rigid body to follow");
        return;
    }
    // Each step closes a share of the gap, not a fixed distance: speed 1 and a 0.02 s step cover
    // 2% of it, so a rig 5 m behind moves 0.1 m.
    const Vec3 goal = target->Position() + offset;
    // From the transform: a shake or teleport placed it there and the body catches up only
    // during the next step.
    body->MovePosition(Lerp(GetTransform().Position(), goal, Time::DeltaTime() * speed));
}

void Kamera_A::KameraTeleport() {
    teleporting = true;
    Invoke("Teleport", kTeleportDelay);
}

// From wherever the camera is now, not from the player.
void Kamera_A::Teleport() {
    Transform& cam = GetTransform();
    cam.SetPosition(cam.Position() + offset);
    teleporting = false;
}

void Kamera_A::CameraShaker() {
    if (!shaking) StartRoutine(CamShake());
}

void Kamera_A::FovEfekt() {
    if (fovayarliyor) return;
    if (!GetComponent<CameraComponent>()) {
        Log::WarnOnce("Kamera_A: no camera for the field-of-view pulse");
        return;
    }
    StartRoutine(FovAyarlayici());
}

Routine Kamera_A::CamShake() {
    shaking = true;
    float timer = 0;
    while (timer <= kShakeSeconds) {
        const float dt = Time::DeltaTime();
        timer += dt;
        const float rx = Random::Range(-1.0f, 1.0f);
        const float ry = Random::Range(-1.0f, 1.0f);
        Transform& cam = GetTransform();
        const Vec3 p = cam.Position();
        // Each step starts from where the last one left the camera, so the moves add up as a
        // random walk. A 0.02 s frame gives a share of 0.4, at most 0.4 m per axis. Nothing here
        // undoes the drift; the follow eases it away once the flag clears.
        cam.SetPosition(Lerp(p, Vec3{p.x + rx, p.y + ry, p.z}, dt * kShakeRate));
        co_await NextFrame();
    }
    shaking = false;
}

Routine Kamera_A::FovAyarlayici() {
    float timer = 0;
    const float fovSpeed = kPulseRate;
    fovayarliyor = true;
    CameraComponent* cam = GetComponent<CameraComponent>();
    const float initialFov = cam->VerticalFov();
    pulseInitialFov_ = initialFov;

    // Widen.
    while (timer <= kPulsePhaseSeconds) {
        const float dt = Time::DeltaTime();
        timer += dt;
        // From 60 degrees, 0.02 s frames give a share of 0.3: 63, then 65.1. A view that starts at
        // 50 would reach 56, but the clamp lifts it to 60 on the first step.
        cam->SetVerticalFov(
            Clamp(Lerp(cam->VerticalFov(), kPulseWideFov, dt * fovSpeed), kPulseMinFov, kPulseWideFov));
        co_await NextFrame();
    }
    // Return: always at least one step, still inside the pulse's range.
    timer = 0;
    do {
        const float dt = Time::DeltaTime();
        timer += dt;
        cam->SetVerticalFov(
            Clamp(Lerp(cam->VerticalFov(), initialFov, dt * fovSpeed), kPulseMinFov, kPulseWideFov));
        co_await NextFrame();
    } while (timer <= kPulsePhaseSeconds);
    // Exactly back where it started, even when that lies outside the pulse's range.
    cam->SetVerticalFov(initialFov);
    fovayarliyor = false;
}

}  // namespace ss
