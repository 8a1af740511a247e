/*
 * Turns a press-and-hold into a spin, and handles a figure's death, limp pose and jump gift. Turn
 * writes the hold flags and starts the TurnValue routine, which picks a direction and keeps
 * m_TurnValue set; the two share onceturn, which both guards against a second routine and tells
 * the running one to stop. Die and RagdollWin go through RagdollFree to loosen the joints, and on
 * the path that ends the attempt Die then hands over to GameManager.
 */
#include "ragdoll/RagdollController.h"

#include "game/CharacterManager.h"
#include "game/GameManager.h"
#include "game/PrefManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/rigid_body.h"

namespace ss {

namespace {
constexpr int kTutorialLevel = 0;
constexpr float kSpinTurnValue = 90.0f;
constexpr double kSpinDirectionWaitReal = 0.01;  // long enough to see which way the figure turns
constexpr float kGiftBaseForce = 5.0f;
constexpr double kGiftShowGameSeconds = 20.0;

// Joint 5 keeps its settings when the figure goes limp.
constexpr size_t kJointKeptWhenRelaxing = 5;
constexpr JointDrive kRelaxedDrive{0.1f, 0.0f, 200000.0f};
constexpr SoftJointLimitSpring kRelaxedLimitSpring{2.0f, 0.3f};
constexpr SoftJointLimit kRelaxedZLimit{30.0f, 0.0f, 0.0f};

// Flight: only the flip axis (the hips' own z) turns, and the figure stays in the y-z plane.
constexpr Freeze kFlightSet = Freeze::PositionX | Freeze::RotationX | Freeze::RotationY;

void ShowAll(const std::vector<Object*>& objects, bool on) {
    for (Object* o : objects)
        if (o) o->SetActive(on);
}
}  // namespace

SS_REGISTER(RagdollController, Behaviour) {
    // Pairs the numbers of the Status enum in the header with their names; the list is written by
    // hand, so a status added there needs an entry here too.
    Registry::AddEnumNames(typeid(Status), {{"fall", 0},
                                            {"coll_foot", 1},
                                            {"coll_head", 2},
                                            {"coll_face", 3},
                                            {"coll_back", 4},
                                            {"turn", 5},
                                            {"up", 6},
                                            {"airwalk", 7},
                                            {"grab_tuck", 8},
                                            {"leg_grab_tuck", 9},
                                            {"relaxed", 10},
                                            {"tuck", 11},
                                            {"fallup", 12},
                                            {"pos6", 13},
                                            {"pos7", 14}});
    c.Field("m_Hips", &RagdollController::m_Hips);
    c.Field("m_JointTransforms", &RagdollController::m_JointTransforms);
    c.Field("m_Force", &RagdollController::m_Force);
    c.Field("m_MaxDrag", &RagdollController::m_MaxDrag);
    c.Field("m_TurnAngVelocity", &RagdollController::m_TurnAngVelocity);
    c.Field("jumpGifts", &RagdollController::jumpGifts);
    c.Field("m_Status", &RagdollController::m_Status);
    c.Operation("Turn", &RagdollController::Turn);
    c.Operation("Die", &RagdollController::Die);
    c.Operation("RagdollFree", &RagdollController::RagdollFree);
    c.Operation("RagdollWin", &RagdollController::RagdollWin);
    c.Operation("ExtraJumpGift", &RagdollController::ExtraJumpGift);
}

void RagdollController::OnCreate() {
    m_Custom = false;
    m_TurnStatus = Status::turn;
}

void RagdollController::OnEnable() { m_ScoreAng = 0; }

void RagdollController::OnStart() {
    if (m_Hips) m_Hips->drag = m_MaxDrag;
    // Both strengths begin at the scene value. This has to run before a jump gift, since running
    // it later would put tempForce back from 5 to m_Force.
    tempForce = m_Force;
    tempForcex = m_Force;
}

// Without hips this gives 0, so TurnValue sees a difference of 0 and takes the negative direction.
float RagdollController::HipsEulerZ() const { return m_Hips ? m_Hips->GetTransform().EulerAngles().z : 0.0f; }

void RagdollController::Turn(bool turn) {
    if (turn) {
        m_Press = true;
        m_Custom = true;
        if (m_Hips) m_Hips->maxAngularVelocity = m_TurnAngVelocity;
        // Further Turn(true) calls during the same hold find this false and start no second
        // routine.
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
    if (PrefManager::GetLevel() != kTutorialLevel) m_Status = Status::fall;
    m_Press = false;
    m_Custom = false;
    // The routine does not clear this when its loop ends, so the release has to.
    m_TurnValue = 0;
    if (m_Hips) m_Hips->SetAngularVelocity(Vec3::Zero());
    // Ends the loop in TurnValue at its next check and lets the next hold start a routine.
    onceturn = true;
}

Routine RagdollController::TurnValue() {
    previousAngle = HipsEulerZ();
    if (m_Hips) tempRotHips = m_Hips->GetTransform().Rotation();
    co_await WaitRealSeconds(kSpinDirectionWaitReal);
    // The pose is the one numbered after m_TurnStatus: turn (5) gives up (6), relaxed (10) gives
    // tuck (11).
    m_Status = static_cast<Status>(static_cast<int>(m_TurnStatus) + 1);
    // A plain difference, not wrapped: the way the figure was already turning decides.
    const float d = HipsEulerZ() - previousAngle;
    while (!onceturn) {
        // d stays fixed for the hold: going from 20 to 24 degrees is 4 and gives +90, from 24 to
        // 20 gives -90, and no movement also gives -90. A step from 2 to 359 is 357, beyond 180,
        // so it counts as turning backwards.
        m_TurnValue = (d > 0.0f && d <= 180.0f) ? kSpinTurnValue : -kSpinTurnValue;
        co_await NextPhysicsStep();
    }
}

bool RagdollController::OnBonusLevel() const { return false; }
bool RagdollController::OnBossLevel() const { return false; }

void RagdollController::Die() {
    // Checked before RagdollFree, so a death reported after a win leaves the joints and the finish
    // alone.
    if (GameManager::_instance && GameManager::_instance->win) return;
    if (OnBonusLevel()) return;
    RagdollFree();
    if (OnBossLevel()) {
        // A boss fight goes on with a fresh figure.
        if (CharacterManager* roster = CharacterManager::_instance) {
            if (roster->m_TempCharacter) roster->m_TempCharacter->SetActive(false);
            roster->Active();
        }
        return;
    }
    // Set before Finish, so whatever Finish runs already sees the figure as dead.
    dead = true;
    if (GameManager::_instance) GameManager::_instance->Finish();
    SetEnabled(false);
}

void RagdollController::RagdollFree() {
    for (size_t i = 0; i < m_JointTransforms.size(); ++i) {
        Object* part = m_JointTransforms[i];
        ConfigurableJoint* joint = part ? part->GetComponent<ConfigurableJoint>() : nullptr;
        if (!joint) continue;
        // Joint 5 gets the identity target too; the skip below spares only its motion, drive and
        // limit settings.
        joint->targetRotation = Quat::Identity();
        if (i == kJointKeptWhenRelaxing) continue;
        // The same value on every pass, so one relaxed joint is enough to set it.
        if (m_Hips) m_Hips->SetFreeze(kFlightSet);
        joint->angularXMotion = JointMotion::Limited;
        joint->angularYMotion = JointMotion::Limited;
        joint->angularZMotion = JointMotion::Limited;
        joint->angularXDrive = kRelaxedDrive;
        joint->angularYZDrive = kRelaxedDrive;
        joint->angularYZLimitSpring = kRelaxedLimitSpring;
        joint->angularZLimit = kRelaxedZLimit;
    }
}

void RagdollController::RagdollWin() { RagdollFree(); }

void RagdollController::ExtraJumpGift() {
    ShowAll(jumpGifts, true);
    // Set, not added, so a second gift leaves it at 5; giftHide does not undo it.
    tempForce = kGiftBaseForce;
    StartRoutine(giftHide());
}

Routine RagdollController::giftHide() {
    co_await WaitGameSeconds(kGiftShowGameSeconds);
    ShowAll(jumpGifts, false);
}

}  // namespace ss
