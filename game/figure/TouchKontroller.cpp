/*
 * Turns a press on the tutorial hint into slow motion through OneTurn, a routine that spends timer
 * in small steps and marks the live figure as turning. Separately, OnPhysicsStep reads keys and
 * drives the joints and the hips body that OnStart looked up once from the object fields. The
 * flags basildi and basildi2 carry that rig from tuck to release to return across steps. The two
 * halves share no fields.
 */
#include "game/figure/TouchKontroller.h"

#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/quat.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"

namespace ss {

namespace {
constexpr float kSlowScale = 0.3f;
constexpr float kSlowStep = 0.01f;  // budget spent per pass, and the game-time wait per pass

// Developer rig.
constexpr float kRigSpin = 10.0f;            // S and D, per step
constexpr float kRigReleaseMaxSpin = 60.0f;  // releasing A
constexpr float kRigReleaseKick = 20.0f;
constexpr float kRigReleaseSpin = 30.0f;
constexpr float kRigDegreesPerSecond = 90.0f;  // joint target rate at speed 1

// The tuck the rig pulls the joints into while A is held (joint axes, degrees).
const Quat kShoulderR = Quat::Euler(0, 0, -90);
const Quat kShoulderL = Quat::Euler(0, 0, 90);
const Quat kSpine = Quat::Euler(0, 0, 30);
const Quat kUpperLeg = Quat::Euler(0, 0, 100);
const Quat kLowerLeg = Quat::Euler(0, 0, -120);
const Quat kFoot = Quat::Euler(0, 0, 20);

// A null object gives a null joint, which Towards skips, so a limb left unset drops out of the
// rig.
ConfigurableJoint* JointOf(Object* o) { return o ? o->GetComponent<ConfigurableJoint>() : nullptr; }

void Towards(ConfigurableJoint* joint, const Quat& target, float degrees) {
    if (joint) joint->targetRotation = RotateTowards(joint->targetRotation, target, degrees);
}
}  // namespace

SS_REGISTER(TouchKontroller, Behaviour) {
    c.Field("timer", &TouchKontroller::timer);
    c.Field("shoulder_R", &TouchKontroller::shoulder_R);
    c.Field("shoulder_L", &TouchKontroller::shoulder_L);
    c.Field("spine", &TouchKontroller::spine);
    c.Field("upperLeg_L", &TouchKontroller::upperLeg_L);
    c.Field("upperLeg_R", &TouchKontroller::upperLeg_R);
    c.Field("lowerLeg_L", &TouchKontroller::lowerLeg_L);
    c.Field("lowerLeg_R", &TouchKontroller::lowerLeg_R);
    c.Field("foot_L", &TouchKontroller::foot_L);
    c.Field("foot_R", &TouchKontroller::foot_R);
    c.Field("hips", &TouchKontroller::hips);
    c.Field("speed", &TouchKontroller::speed);
}

void TouchKontroller::OnStart() {
    shoulderR_ = JointOf(shoulder_R);
    shoulderL_ = JointOf(shoulder_L);
    spine_ = JointOf(spine);
    upperLegL_ = JointOf(upperLeg_L);
    upperLegR_ = JointOf(upperLeg_R);
    lowerLegL_ = JointOf(lowerLeg_L);
    lowerLegR_ = JointOf(lowerLeg_R);
    footL_ = JointOf(foot_L);
    footR_ = JointOf(foot_R);
    hipsBody_ = hips ? hips->GetComponent<RigidBody>() : nullptr;
}

void TouchKontroller::OnPointerDown(const PointerEvent&) {
    UIManager* ui = UIManager::_instance;
    // The visible hint is the gate: a press does nothing unless TutTurn is showing, and hiding it
    // below closes the gate again.
    if (!ui || !ui->TutTurn || !ui->TutTurn->ActiveInHierarchy()) return;
    Log::Info("Tut1");
    StartRoutine(OneTurn());
    ui->TutTurn->SetActive(false);
}

void TouchKontroller::OnPointerUp(const PointerEvent&) {}

Routine TouchKontroller::OneTurn() {
    // The budget is never refilled: later taps only put time back to normal.
    while (timer > 0) {
        Time::SetTimeScale(kSlowScale);
        // Looked up on every pass because the live copy can be destroyed or replaced while the
        // routine waits.
        if (auto* figure = CharacterManager::LivePlayer()) figure->m_Status = Status::turn;
        // Spends a fixed 0.01 rather than measured time; float rounding may carry timer just past
        // zero, hence the loop's > 0 test.
        timer -= kSlowStep;
        co_await WaitGameSeconds(kSlowStep);
    }
    Time::SetTimeScale(1);
}

void TouchKontroller::OnPhysicsStep() {
    if (!hipsBody_) return;
    RigidBody& body = *hipsBody_;
    const Vec3 forward = body.GetTransform().Forward();
    if (Input::GetKey("S")) body.AddTorque(forward * kRigSpin, ForceMode::VelocityChange);
    if (Input::GetKey("D")) body.AddTorque(forward * -kRigSpin, ForceMode::VelocityChange);

    // At speed 1 and a step of 0.02 s this is 1.8 degrees, so a shoulder needs 50 steps, about 1
    // s, for its 90 degrees.
    const float degrees = kRigDegreesPerSecond * speed * Time::DeltaTime();
    if (Input::GetKey("A")) {
        basildi = true;
        // Pressing A again during the return cancels it; the joints tuck from wherever they had
        // got to.
        basildi2 = false;
        Towards(shoulderR_, kShoulderR, degrees);
        Towards(shoulderL_, kShoulderL, degrees);
        Towards(spine_, kSpine, degrees);
        Towards(upperLegL_, kUpperLeg, degrees);
        Towards(upperLegR_, kUpperLeg, degrees);
        Towards(lowerLegL_, kLowerLeg, degrees);
        Towards(lowerLegR_, kLowerLeg, degrees);
        Towards(footL_, kFoot, degrees);
        Towards(footR_, kFoot, degrees);
        return;
    }
    // True only on the first step after A is let go, so the kick and spin are applied once per
    // release.
    if (basildi) {
        // Letting go of A throws the tucked figure into a fast spin.
        basildi = false;
        basildi2 = true;
        // Raised before the torque below, since a lower cap would cut the added spin short.
        body.maxAngularVelocity = kRigReleaseMaxSpin;
        body.AddForce(body.GetTransform().Right() * -kRigReleaseKick, ForceMode::Impulse);
        body.AddTorque(forward * kRigReleaseSpin, ForceMode::VelocityChange);
    }
    if (basildi2) {
        // Back to the joints' starting pose.
        ConfigurableJoint* joints[] = {shoulderR_, shoulderL_, spine_, upperLegL_, upperLegR_,
                                       lowerLegL_, lowerLegR_, footL_, footR_};
        bool settled = true;
        // Missing joints count as settled; one joint still short of identity keeps the return
        // running for another step.
        for (ConfigurableJoint* j : joints) {
            Towards(j, Quat::Identity(), degrees);
            if (j && !(j->targetRotation == Quat::Identity())) settled = false;
        }
        if (settled) basildi2 = false;
    }
}

}  // namespace ss
