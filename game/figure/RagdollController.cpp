/*
 * Drives a jointed figure that bounces on a trampoline. On the way down the physics step
 * classifies the landing into m_Status, turns that status into a bounce strength in m_Force, and
 * on the way up applies it as an upward push. After the frame, flips are counted and the joints
 * blend towards the template whose index is m_Status, so that field links physics and pose. A hold
 * enters through Turn, whose routine sets the m_TurnValue that the torque calls multiply by. Once
 * the guided jump sets jumping, the bounce logic is skipped and the jump routine sets the hips'
 * velocity.
 */
#include "game/figure/RagdollController.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/camera/MainCamera.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/report_sections.h"
#include "platform/core/routine.h"
#include "platform/core/show.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/text.h"

namespace ss {

namespace {
constexpr int kTutorialLevel = 0;
constexpr float kRadToDeg = 57.29578f;

// Heights are the hips' world y; the trampoline surface is at about 0.
constexpr float kUprightLockHeight = 0.3f;
// The lock has different limits in each direction: a foot landing is held from 0.3 on the way
// down, but on the way up it turns freely again from -0.1.
constexpr float kUprightLockRiseHeight = -0.1f;
constexpr float kDampHeight = 0.3f;
// A divisor applied on every falling step above kDampHeight, so it compounds: seven steps cut the
// speed roughly in half (1.1^7 is about 1.95).
constexpr float kDescentDamping = 1.1f;
constexpr float kFallupLow = 0.05f;
constexpr float kFallupHigh = 0.7f;
constexpr float kPushHeight = 0.3f;
constexpr float kStrengthLow = 0.2f;
constexpr float kStrengthHigh = 0.3f;
// Compared at the end of a physics step and read by Collision in the next one, so a landing is
// classified only after a step that ended at or below this height.
constexpr float kCollHeight = 0.4f;
constexpr float kLandingHeight = 1.0f;

constexpr float kLockedAngularDrag = 1.0f;
constexpr float kFlightAngularDrag = 0.05f;

// Landing classification, degrees.
constexpr float kHeadLow = 53.0f;    // exclusive
constexpr float kHeadHigh = 143.0f;  // inclusive
// Both foot limits are exclusive, as are the face and back limits that meet them. An offset of
// exactly -25 or 15 therefore matches no rule and keeps the current status.
constexpr float kFootLow = -25.0f;
constexpr float kFootHigh = 15.0f;
constexpr float kFaceHigh = 120.0f;
constexpr float kBackLow = -120.0f;

constexpr float kFootBoost = 1.2f;
constexpr float kBackBoost = 1.05f;
// Replaces the bounce strength outright instead of multiplying it, whatever the streak had
// reached.
constexpr float kHeadForce = 2.0f;

constexpr float kSpinTurnValue = 90.0f;
constexpr double kSpinDirectionWaitReal = 0.01;  // long enough to see which way the figure turns
constexpr float kGiftBaseForce = 5.0f;
constexpr double kGiftShowGameSeconds = 20.0;
constexpr float kMoveFactor = 10.0f;

// Win homing towards the last trampoline, then the guided jump from its centre.
constexpr float kHomingSpeed = 0.6f;
constexpr float kHomingCentre = 0.1f;
constexpr float kJumpStartLow = -0.1f;
constexpr float kJumpStartHigh = 0.01f;
constexpr float kCameraFollowRate = 2.0f;

// Guided jump.
constexpr float kJumpHeightScale = 4.0f;
constexpr float kJumpDepthScale = 2.2f;
constexpr float kJumpSteerSpeed = 5.0f;
constexpr float kJumpPush = 15.0f;
// The jump clock runs three times as fast as game time. With the default fields it goes from 1 to
// 4, which takes one second.
constexpr float kJumpClockRate = 3.0f;

// Developer key Z starts the jump only just above the surface on the way down.
constexpr float kDevJumpHigh = 0.1f;

// Flip counting.
constexpr float kFlipTurn = 300.0f;
constexpr int kCoinsPerFlip = 5;

// Joint 5 keeps its settings when the figure goes limp.
constexpr size_t kJointKeptWhenRelaxing = 5;
constexpr JointDrive kRelaxedDrive{0.1f, 0.0f, 200000.0f};
constexpr SoftJointLimitSpring kRelaxedLimitSpring{2.0f, 0.3f};
constexpr SoftJointLimit kRelaxedZLimit{30.0f, 0.0f, 0.0f};

// Flight: only the flip axis (the hips' own z) turns, and the figure stays in the y-z plane.
constexpr Freeze kFlightSet = Freeze::PositionX | Freeze::RotationX | Freeze::RotationY;
// Standing on the trampoline: no turning at all.
constexpr Freeze kUprightLock = Freeze::PositionX | Freeze::Rotation;

// Serves both StatusName and the registry's enum names. The values must match the enum, because
// m_Status is also used directly as an index into m_Positions.
const std::vector<std::pair<std::string, int>> kStatusNames = {
    {"fall", 0},     {"coll_foot", 1}, {"coll_head", 2}, {"coll_face", 3}, {"coll_back", 4},
    {"turn", 5},     {"up", 6},        {"airwalk", 7},   {"grab_tuck", 8}, {"leg_grab_tuck", 9},
    {"relaxed", 10}, {"tuck", 11},     {"fallup", 12},   {"pos6", 13},     {"pos7", 14}};

bool Saved(int level) { return PrefManager::GetLevel() == level; }

nlohmann::json ToJson(Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The live figure in a headless run's report.
[[maybe_unused]] const bool kFigureSection = [] {
    // The initialiser exists for its side effect of adding the section during static
    // initialisation. The inner callback looks the figure up when it is called, so it reports the
    // figure alive at that moment, or null.
    ReportSections::Add("figure", [](nlohmann::json& out) {
        RagdollController* rc = CharacterManager::LivePlayer();
        if (!rc) {
            out = nullptr;
            return;
        }
        out = {{"status", StatusName(rc->m_Status)},
               {"statusNumber", static_cast<int>(rc->m_Status)},
               {"m_Force", rc->m_Force},
               {"m_ScoreAng", rc->m_ScoreAng},
               {"m_ScoreAngCombo", rc->m_ScoreAngCombo},
               {"dead", rc->dead},
               {"jumping", rc->jumping}};
        if (rc->m_Hips) {
            out["hipsPosition"] = ToJson(rc->m_Hips->Position());
            out["hipsRotation"] = ToJson(rc->m_Hips->Rotation().EulerAngles());
        } else {
            out["hipsPosition"] = nullptr;
            out["hipsRotation"] = nullptr;
        }
    });
    return true;
}();
}  // namespace

std::string StatusName(Status s) {
    const int v = static_cast<int>(s);
    for (const auto& [name, value] : kStatusNames)
        if (value == v) return name;
    return std::to_string(v);
}

SS_REGISTER(RagdollController, Behaviour) {
    Registry::AddEnumNames(typeid(Status), kStatusNames);
    c.Field("m_Hips", &RagdollController::m_Hips);
    c.Field("m_JointTransforms", &RagdollController::m_JointTransforms);
    c.Field("m_Positions", &RagdollController::m_Positions);
    c.Field("m_Force", &RagdollController::m_Force);
    c.Field("m_MinDrag", &RagdollController::m_MinDrag);
    c.Field("m_MaxDrag", &RagdollController::m_MaxDrag);
    c.Field("m_Torque", &RagdollController::m_Torque);
    c.Field("m_AnimTime", &RagdollController::m_AnimTime);
    c.Field("m_AnimTimeFall", &RagdollController::m_AnimTimeFall);
    c.Field("m_AnimTimeColl", &RagdollController::m_AnimTimeColl);
    c.Field("m_ForceAngVelocity", &RagdollController::m_ForceAngVelocity);
    c.Field("m_TurnAngVelocity", &RagdollController::m_TurnAngVelocity);
    c.Field("testCube", &RagdollController::testCube);
    c.Field("isPose", &RagdollController::isPose);
    c.Field("isAI", &RagdollController::isAI);
    c.Field("lastTrambolin", &RagdollController::lastTrambolin);
    c.Field("finalCurvey", &RagdollController::finalCurvey);
    c.Field("finalCurvez", &RagdollController::finalCurvez);
    c.Field("JumpTimer", &RagdollController::JumpTimer);
    c.Field("jumpLimitTime", &RagdollController::jumpLimitTime);
    c.Field("jumpGifts", &RagdollController::jumpGifts);
    c.Field("flipClips", &RagdollController::flipClips);
    c.Field("m_Status", &RagdollController::m_Status);
    c.Field("m_TurnStatus", &RagdollController::m_TurnStatus);
    // Bound to the overload that takes a plain int, under the name of the one that takes a Status.
    c.Operation("CustomTurn", &RagdollController::CustomTurnIndex);
    c.Operation("Turn", &RagdollController::Turn);
    c.Operation("AddTorque", &RagdollController::AddTorque);
    c.Operation("AddTorque2", &RagdollController::AddTorque2);
    c.Operation("Move", &RagdollController::Move);
    c.Operation("Die", &RagdollController::Die);
    c.Operation("RagdollFree", &RagdollController::RagdollFree);
    c.Operation("RagdollWin", &RagdollController::RagdollWin);
    c.Operation("ExtraJumpGift", &RagdollController::ExtraJumpGift);
    c.Operation("JumpPool", &RagdollController::JumpPool);
}

// ---------------------------------------------------------------- lifecycle

void RagdollController::CheckData(DataCheck& check) const {
    // BlendPose copes with a mismatch by stopping at the shorter list, which would leave the
    // remaining joints on their old targets, so the difference is reported here.
    for (size_t s = 0; s < m_Positions.size(); ++s)
        if (m_Positions[s].joints.size() != m_JointTransforms.size())
            check.Fail("m_Positions", "template " + std::to_string(s) + " has " +
                                          std::to_string(m_Positions[s].joints.size()) +
                                          " joints, the figure has " +
                                          std::to_string(m_JointTransforms.size()));
}

void RagdollController::OnCreate() {
    m_Custom = false;
    // A hold shows the status one above m_TurnStatus, so without any CustomTurn call the first
    // hold shows up (5 + 1 = 6).
    m_TurnStatus = Status::turn;
}

void RagdollController::OnEnable() {
    m_ScoreAng = 0;
    // The figure starts from rest. Our bodies would stay asleep under gravity, so rest means
    // zero velocities on every part rather than sleep: the figure keeps falling.
    for (RigidBody* body : GetObject().GetComponentsInChildren<RigidBody>()) {
        body->SetVelocity(Vec3::Zero());
        body->SetAngularVelocity(Vec3::Zero());
    }
}

void RagdollController::OnStart() {
    if (m_Hips) m_Hips->drag = m_MaxDrag;
    // From here on m_Force is a working value that changes with each landing, and tempForce keeps
    // the base. tempForcex equal to tempForce is how UpdateBounceStrength recognises that no
    // streak is running.
    tempForce = m_Force;
    tempForcex = m_Force;
}

// ---------------------------------------------------------------- angles

float RagdollController::PlaneAngle(const Quat& q) {
    // The figure turns in the y-z plane, so the local right axis is enough to give its angle:
    // pointing along +z it reads 0, along +y 90 and along -y -90.
    const Vec3 right = q * Vec3::Right();
    return std::atan2(right.y, right.z) * kRadToDeg;
}

// Wrapping gives the short way round: from 170 to -170 is 20, not -340.
float RagdollController::SignedDelta(float from, float to) { return DeltaAngle(from, to); }

Status RagdollController::ClassifyLanding(float eulerZ, float r, Status current) {
    // The head rule is tested first and ignores r, so an Euler z of 60 is a head landing at any
    // offset. With an Euler z of 10, r = 0 gives foot, 40 gives face, -60 gives back, and 130
    // leaves the current status.
    if (eulerZ > kHeadLow && eulerZ <= kHeadHigh) return Status::coll_head;
    if (r > kFootLow && r < kFootHigh) return Status::coll_foot;
    if (r > kFootHigh && r < kFaceHigh) return Status::coll_face;
    if (r > kBackLow && r < kFootLow) return Status::coll_back;
    return current;
}

float RagdollController::GetDir() const {
    if (!m_Hips) return 0;
    // The wrapped difference is moved onto 0 to 360, so a figure 10 degrees behind the reference
    // reads 350. CountFlips depends on this when it decides whether a cycle has really begun.
    const float d = SignedDelta(PlaneAngle(tempRotHips), PlaneAngle(m_Hips->Rotation()));
    const float measure = d >= 0 ? d : d + 360.0f;
    return measure >= 360.0f ? 0.0f : measure;  // a hair below 0 must not read as a full turn
}

bool RagdollController::CycleUnderWay(float turnMeasure) {
    return turnMeasure > 0.0f && turnMeasure < kFlipTurn;
}
bool RagdollController::FlipCompleted(float turnMeasure) { return turnMeasure > kFlipTurn; }

float RagdollController::HipsEulerZ() const { return m_Hips ? m_Hips->Rotation().EulerAngles().z : 0.0f; }

// ---------------------------------------------------------------- physics step

void RagdollController::OnPhysicsStep() {
    if (!m_Hips) {
        Log::WarnOnce("RagdollController: no hips body on ", GetObject().Name());
        return;
    }
    // The recorded opponent's hips are placed by its playback and its status replayed: none of
    // the player's bounce, homing, developer keys or camera follow acts on it.
    if (isAI) return;
    RigidBody& hips = *m_Hips;
    // Lambdas rather than stored values, so each test below reads the body again after velocity
    // changes made earlier in the same step.
    auto height = [&] { return hips.Position().y; };
    auto vy = [&] { return hips.Velocity().y; };

    // Rotation lock: a foot landing stands still on the way in and out of the membrane.
    if (m_Status == Status::coll_foot &&
        ((height() < kUprightLockHeight && vy() < 0) || (height() < kUprightLockRiseHeight && vy() > 0))) {
        // Drag and freeze flags are written on every step in both branches, so a change made to
        // them elsewhere lasts only until the next step that gets this far.
        hips.angularDrag = kLockedAngularDrag;
        hips.SetFreeze(kUprightLock);
    } else {
        hips.angularDrag = kFlightAngularDrag;
        hips.SetFreeze(kFlightSet);
    }

    if (!jumping && !dead && !isPose) {
        // Runs before m_Coll is refreshed at the end of the block, so it works with the previous
        // step's value, and before the fall assignment below, which may replace its result.
        Collision();
        if (height() > kDampHeight && vy() < 0) {
            hips.SetVelocity(hips.Velocity() / kDescentDamping);
            // Above 0.3 this overwrites a status Collision has just set, so outside the tutorial
            // an unheld landing status only starts to last from 0.3 down. That is also where the
            // upright lock and the strength update read it.
            if (!m_Press && !m_Custom && !Saved(kTutorialLevel)) m_Status = Status::fall;
        }
        if (vy() > 0) {
            // Rising arms the next strength update, which gives at most one update per descent.
            onceJump = true;
            hips.drag = m_MaxDrag;
            // Below 0.05 the landing status is left alone, so the figure keeps its landing pose
            // while it is deep in the membrane.
            if (height() > kFallupLow && height() < kFallupHigh && !m_Press && !m_Custom)
                m_Status = Status::fallup;
            if (height() < kPushHeight) {
                // Added on each rising step below 0.3, not once per bounce: with m_Force at 2,
                // three such steps add 6 to the upward speed before drag and gravity. A velocity
                // change ignores the body's mass.
                hips.AddForce(Vec3::Up() * m_Force, ForceMode::VelocityChange);
                // Skipped during a hold, because Turn has already set the spin cap for it.
                if (!m_Press) hips.maxAngularVelocity = m_ForceAngVelocity;
            }
        } else if (vy() < 0) {
            hips.drag = m_MinDrag;
            if (height() > kStrengthLow && height() < kStrengthHigh && onceJump) {
                onceJump = false;
                // Called at most once per descent, in a band below the height where fall is
                // assigned, so it sees the landing just classified. A figure still in a hold
                // arrives with the hold's status and gets the base strength.
                UpdateBounceStrength();
            }
        }
        m_Coll = height() <= kCollHeight;
    }

    const bool homing = (GameManager::_instance && GameManager::_instance->win) || Input::GetKey("A");
    // Outside the bounce block, so it is called whether or not that block ran. The guided jump
    // itself is kept from starting twice by the jumping test in WinHoming.
    if (homing) WinHoming(height(), vy());
    DeveloperKeys(height(), vy());
    CameraFollow();
}

void RagdollController::Collision() {
    const float h = m_Hips->Position().y;
    // The comparisons are negated instead of reversed so that a NaN height or speed also leaves
    // the status unchanged.
    if (!(h < kLandingHeight) || !m_Coll || m_Press || m_Custom || !(m_Hips->Velocity().y < 0)) return;
    if (!testCube)
        Log::WarnOnce("RagdollController: no upright reference (testCube) on ", GetObject().Name(),
                      "; only head landings are told apart");
    // Without the reference no plane-offset rule can match (NaN compares false).
    const float r = testCube ? SignedDelta(PlaneAngle(testCube->GetTransform().Rotation()),
                                           PlaneAngle(m_Hips->Rotation()))
                             : std::numeric_limits<float>::quiet_NaN();
    m_Status = ClassifyLanding(HipsEulerZ(), r, m_Status);
}

void RagdollController::UpdateBounceStrength() {
    // Worked example with a base of 3: the first foot landing gives 3 × 1.2 = 3.6 and then 3.6 ×
    // 1.2 = 4.32, the next foot landing 5.184, and a back landing after that 5.4432. A head
    // landing then gives 2 for one bounce and puts the streak back to 3.
    float factor = 0;
    if (m_Status == Status::coll_foot) factor = kFootBoost;
    if (m_Status == Status::coll_back) factor = kBackBoost;
    if (factor > 0) {
        // The first boosted landing after a reset counts twice; a streak value below the base
        // (the jump gift raised it) is kept until a landing of another kind.
        if (tempForcex == tempForce) tempForcex = tempForce * factor;
        if (tempForcex > tempForce) tempForcex = tempForcex * factor;
        m_Force = tempForcex;
    } else if (m_Status == Status::coll_head) {
        tempForcex = tempForce;
        m_Force = kHeadForce;
    } else {
        tempForcex = tempForce;
        m_Force = tempForce;
    }
}

void RagdollController::WinHoming(float h, float vy) {
    if (!lastTrambolin) {
        Log::WarnOnce("RagdollController: no last trampoline to home on");
        return;
    }
    // Positive when the hips are past the trampoline along z, so the push goes the opposite way.
    // It keeps acting inside the centre band too, and only an exact zero gets none.
    const float dz = m_Hips->Position().z - lastTrambolin->GetTransform().Position().z;
    if (dz > 0) Move(-kHomingSpeed);
    if (dz < 0) Move(kHomingSpeed);
    // The jump needs all of these at once: the hips sinking, close to the surface, and within 0.1
    // of the centre on either side. The jumping test matters because homing is called again on
    // every step after a win.
    if (h > kJumpStartLow && h < kJumpStartHigh && vy < 0 && dz > -kHomingCentre && dz < kHomingCentre &&
        !jumping)
        StartJump();
}

void RagdollController::DeveloperKeys(float h, float vy) {
    if (Input::GetKeyDown("Z") && h > 0 && h < kDevJumpHigh && vy < 0 && !jumping) StartJump();
    if (Input::GetKeyDown("D") && !jumping) StartJump();
    if (Input::GetKeyDown("S")) ++debugCounter_;
}

void RagdollController::CameraFollow() {
    // Only z follows the hips, while x and y stay wherever the view already is. The view moves at
    // most 2 units per second, so it trails a faster figure and closes in without overshooting.
    MainCamera* rig = MainCamera::_instance;
    if (!rig || !rig->m_GameTransform) return;
    Transform& view = rig->m_GameTransform->GetTransform();
    const Vec3 at = view.Position();
    const Vec3 goal{at.x, at.y, m_Hips->Position().z};
    view.SetPosition(MoveTowards(at, goal, kCameraFollowRate * Time::DeltaTime()));
}

// ---------------------------------------------------------------- operations

void RagdollController::CustomTurn(Status m_temp) {
    m_TurnStatus = m_temp;
    // While this is set the physics step assigns no landing, fall or fallup status. Turn(false)
    // clears it, but m_TurnStatus stays, so later holds still use the choice: after CustomTurn
    // with 8, a hold shows 9.
    m_Custom = true;
    m_Status = m_temp;
}

void RagdollController::CustomTurnIndex(int status) { CustomTurn(static_cast<Status>(status)); }

void RagdollController::Turn(bool turn) {
    if (turn) {
        m_Press = true;
        m_Custom = true;
        if (m_Hips) m_Hips->maxAngularVelocity = m_TurnAngVelocity;
        // Turn(true) may arrive repeatedly during one hold, and this flag lets only the first call
        // start a spin routine. It is cleared before the start because the routine's loop runs
        // only while it is false.
        if (onceturn) {
            onceturn = false;
            StartRoutine(TurnValue());
        }
        // A new hold starts a new combo.
        m_TempScoreAngCombo = 0;
        m_ScoreAngCombo = 0;
        if (GameManager::_instance) GameManager::_instance->ScoreCombo = 0;
        return;
    }
    // The tutorial keeps the held pose after a release so the hint stays readable.
    if (!Saved(kTutorialLevel)) m_Status = Status::fall;
    m_Press = false;
    m_Custom = false;
    m_TurnValue = 0;
    if (m_Hips) m_Hips->SetAngularVelocity(Vec3::Zero());
    // Also the stop signal for the spin routine, whose loop ends at its next check.
    onceturn = true;
}

Routine RagdollController::TurnValue() {
    previousAngle = HipsEulerZ();
    // The reference GetDir measures from, so the first flip of a hold counts from the orientation
    // at its start.
    if (m_Hips) tempRotHips = m_Hips->Rotation();
    co_await WaitRealSeconds(kSpinDirectionWaitReal);
    // Each chosen status is followed by its held pose in the numbering. Choosing pos7 gives 15,
    // which normally has no template, so BlendPose leaves the joints as they are.
    m_Status = static_cast<Status>(static_cast<int>(m_TurnStatus) + 1);
    // A plain difference, not wrapped: the way the figure was already turning decides.
    const float d = HipsEulerZ() - previousAngle;
    // The flag is tested before the write, so the zero that Turn(false) puts into m_TurnValue is
    // not overwritten by a last pass.
    while (!onceturn) {
        // An Euler z going from 10 to 14 gives d = 4 and a spin of +90. Going from 14 to 10, or
        // not moving at all, gives -90, so a hold always spins one way or the other.
        m_TurnValue = (d > 0.0f && d <= 180.0f) ? kSpinTurnValue : -kSpinTurnValue;
        co_await NextPhysicsStep();
    }
}

void RagdollController::AddTorque() {
    if (!m_Hips) return;
    // No frame time is involved, so the spin gained depends on how often this is called. The cap
    // that Turn puts on the hips' angular speed is what limits it.
    m_Hips->AddTorque(m_Hips->GetTransform().Forward() * (m_Torque * m_TurnValue), ForceMode::VelocityChange);
}

void RagdollController::AddTorque2(int rotValue) {
    if (!m_Hips) return;
    // The absolute value removes the direction of the current spin, so the sign of rotValue alone
    // decides which way this turns. Outside a hold m_TurnValue is 0 and so is the torque.
    m_Hips->AddTorque(Vec3::Right() * (m_Torque * static_cast<float>(rotValue) * std::fabs(m_TurnValue)),
                      ForceMode::VelocityChange);
}

void RagdollController::Move(float movespeed) {
    if (!m_Hips) return;
    // Scaled by time, so the effect does not depend on the step length: calling it with 0.6 for
    // one second adds 6 to the speed along z.
    m_Hips->AddForce(Vec3::Forward() * (Time::DeltaTime() * movespeed * kMoveFactor),
                     ForceMode::VelocityChange);
}

bool RagdollController::OnBonusLevel() const {
    const Level* level = Level::Current();
    return level && level->m_system.bonus;
}

bool RagdollController::OnBossLevel() const {
    const Level* level = Level::Current();
    return level && level->m_system.boss;
}

void RagdollController::Die() {
    // The win and bonus checks come before RagdollFree, so an ignored death leaves the joints
    // untouched.
    if (GameManager::_instance && GameManager::_instance->win) return;
    if (OnBonusLevel()) return;
    RagdollFree();
    if (OnBossLevel()) {
        // A boss fight goes on with a fresh figure.
        if (CharacterManager* roster = CharacterManager::_instance) {
            if (roster->m_TempCharacter) roster->m_TempCharacter->SetActive(false);
            roster->Active();
        }
        // Returns before dead is set and before Finish, so the attempt stays open for the
        // replacement figure.
        return;
    }
    dead = true;
    if (GameManager::_instance) GameManager::_instance->Finish();
    SetEnabled(false);
}

void RagdollController::RagdollFree() {
    for (size_t i = 0; i < m_JointTransforms.size(); ++i) {
        Object* part = m_JointTransforms[i];
        ConfigurableJoint* joint = part ? part->GetComponent<ConfigurableJoint>() : nullptr;
        if (!joint) continue;
        // Applies to joint 5 as well. The skip below spares only its limits and drives.
        joint->targetRotation = Quat::Identity();
        if (i == kJointKeptWhenRelaxing) continue;
        // Lifts the upright lock at once. Die disables the controller right afterwards, so a
        // figure that dies standing cannot count on a later physics step to unfreeze its rotation.
        if (m_Hips) m_Hips->SetFreeze(kFlightSet);
        joint->angularXMotion = JointMotion::Limited;
        joint->angularYMotion = JointMotion::Limited;
        joint->angularZMotion = JointMotion::Limited;
        joint->angularXDrive = kRelaxedDrive;
        // BlendPose writes this drive and the target rotation again whenever it runs with a
        // template for the status, so the limp values last only once the controller no longer
        // updates.
        joint->angularYZDrive = kRelaxedDrive;
        joint->angularYZLimitSpring = kRelaxedLimitSpring;
        joint->angularZLimit = kRelaxedZLimit;
    }
}

void RagdollController::RagdollWin() { RagdollFree(); }

void RagdollController::ExtraJumpGift() {
    Show(jumpGifts, true);
    // Only the base changes here. m_Force keeps its value until a later descent reaches
    // UpdateBounceStrength.
    tempForce = kGiftBaseForce;
    StartRoutine(giftHide());
}

Routine RagdollController::giftHide() {
    co_await WaitGameSeconds(kGiftShowGameSeconds);
    Show(jumpGifts, false);
}

void RagdollController::JumpPool() { StartJump(); }

int RagdollController::GetScore() const { return Truncated(m_ScoreAng); }
float RagdollController::GetScoreCombo() const { return m_ScoreAngCombo; }

// ---------------------------------------------------------------- guided final jump

void RagdollController::StartJump() {
    m_Status = Status::airwalk;
    // Set before the routine starts. It takes the bounce block out of the physics step, which
    // would otherwise damp and push the velocity the jump sets, and replace the airwalk status.
    jumping = true;
    StartRoutine(Jumper());
}

// Once per frame; the clock grows by the frame time, so the jump takes the same game time at any
// frame rate and stands still while time does.
Routine RagdollController::Jumper() {
    if (!m_Hips) co_return;
    // Only z is used from this: the depth curve is relative to the start, while the height curve
    // gives a world height.
    jumperTempPos = m_Hips->Position();
    // The clock is not reset here but continues from the field's value. With the defaults 1 and 4,
    // t starts at 0.25, steering lasts until the clock reaches 2 (a third of a second), and the
    // push takes the remaining two thirds.
    while (JumpTimer < jumpLimitTime) {
        const float dt = Time::DeltaTime();
        const float t = JumpTimer / jumpLimitTime;
        if (JumpTimer < 0.5f * jumpLimitTime) {
            const Vec3 at = m_Hips->Position();
            // Evaluated only for t below 0.5, so the second half of both curves has no effect. A
            // height curve value of 0.5 asks for a world height of 2, and using the hips' own x
            // keeps the steering in the flight plane.
            const Vec3 goal{at.x, kJumpHeightScale * finalCurvey.Evaluate(t),
                            jumperTempPos.z - kJumpDepthScale * finalCurvez.Evaluate(t)};
            // Normalising keeps the speed at 5 whatever the distance, so the curves choose the
            // direction and not how fast the figure gets there.
            m_Hips->SetVelocity((goal - at).Normalized() * kJumpSteerSpeed);
        } else {
            // Builds on the velocity steering left behind. With the default clock this phase lasts
            // about two thirds of a second and adds about 10 along the figure's forward axis.
            m_Hips->SetVelocity(m_Hips->Velocity() + GetTransform().Forward() * (dt * kJumpPush));
        }
        JumpTimer += dt * kJumpClockRate;
        co_await NextFrame();
    }
}

// ---------------------------------------------------------------- after the frame

void RagdollController::OnAfterFrame() {
    CountFlips();
    BlendPose();
}

void RagdollController::CountFlips() {
    if (!m_Hips) return;
    if (!m_Press) {
        turnOnce = true;
        return;
    }
    // The first held frame of a cycle only starts the routine that arms it, and counting is
    // possible from a later frame. A completed flip sets turnOnce again, so a long hold passes
    // through here once per flip.
    if (turnOnce) {
        turnOnce = false;
        waitCounterOnce = false;
        StartRoutine(WaitTurnCounter());
        return;
    }
    // The angle alone is not enough: a figure that has slipped 2 degrees behind the reference
    // reads 358, which is over 300. waitCounterOnce demands that the reading was between 0 and 300
    // first.
    if (FlipCompleted(GetDir()) && waitCounterOnce) {
        tempRotHips = m_Hips->Rotation();  // the next flip measures from here
        turnOnce = true;
        waitCounterOnce = false;
        m_TempScoreAng += 1;
        m_TempScoreAngCombo += 1;
        // Saturating, so a balance near the integer limit stays there instead of wrapping to a
        // negative number.
        const int money = SaturatingAdd(PrefManager::GetMoney(), kCoinsPerFlip);
        PrefManager::SetMoney(money);
        if (UIManager* ui = UIManager::_instance; ui && ui->totalMoneyGame)
            ui->totalMoneyGame->text = std::to_string(money);
    }
    // Not reached on released frames or on the frame that starts a cycle, so the last published
    // values stand after a release until the next hold clears the combo.
    m_ScoreAng = m_TempScoreAng;
    m_ScoreAngCombo = m_TempScoreAngCombo;
    if (GameManager* gm = GameManager::_instance) {
        gm->Score = m_ScoreAng;
        gm->ScoreCombo = m_ScoreAngCombo;
    }
}

Routine RagdollController::WaitTurnCounter() {
    co_await WaitUntil([this] { return CycleUnderWay(GetDir()); });
    if (!flipClips.empty()) {
        // The upper bound is excluded, so the index stays valid, and the empty list has already
        // been ruled out.
        const std::string& clip =
            flipClips[static_cast<size_t>(Random::RangeExclusive(0, static_cast<int>(flipClips.size())))];
        if (AudioSource* source = GetComponent<AudioSource>()) {
            source->PlayOneShot(clip);
        } else {
            Log::WarnOnce("RagdollController: no sound source on ", GetObject().Name(),
                          " for the flip sound");
        }
    }
    // Set outside the sound branches, so flips still count when there are no clips or no audio
    // source.
    waitCounterOnce = true;
}

void RagdollController::BlendPose() {
    const int s = static_cast<int>(m_Status);
    // Statuses without a template (pose 7's hold, the developer panel's far steps) keep the pose.
    if (s < 0 || static_cast<size_t>(s) >= m_Positions.size()) return;
    const PoseTemplate& pose = m_Positions[static_cast<size_t>(s)];
    float rate = m_AnimTime;
    switch (m_Status) {
        case Status::fall:
            rate = m_AnimTimeFall;
            break;
        case Status::coll_foot:
        case Status::coll_head:
        case Status::coll_face:
        case Status::coll_back:
        case Status::fallup:
            rate = m_AnimTimeColl;
            break;
        default:
            break;
    }
    // With a rate of 10 and a frame of 0.02 s each joint covers a fifth of its remaining way. The
    // clamp makes a very long frame land exactly on the pose instead of passing it.
    const float fraction = Clamp01(Time::DeltaTime() * rate);
    const size_t n = std::min(m_JointTransforms.size(), pose.joints.size());
    for (size_t i = 0; i < n; ++i) {
        Object* part = m_JointTransforms[i];
        ConfigurableJoint* joint = part ? part->GetComponent<ConfigurableJoint>() : nullptr;
        if (!joint) continue;
        // Starts from the joint's present target rather than the previous template, so a status
        // change in mid-blend continues without a jump.
        joint->targetRotation = Slerp(joint->targetRotation, pose.joints[i].targetRotation, fraction);
        joint->angularYZDrive = pose.joints[i].angularYZDrive;
    }
}

}  // namespace ss
