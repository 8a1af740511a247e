#pragma once
// The behaviour on the root of every playable figure: one hips body (m_Hips) and a chain of body
// parts joined to it by configurable joints. It decides the figure's status, shapes each bounce
// on the trampoline (drag, a per-step upward push, a strength that grows with good landings),
// applies the spin of a hold, classifies landings, counts flips (5 coins each), blends every
// joint towards the pose of the current status, and carries out death, relaxing, the guided
// final jump and the jump gift.
//
// World conventions: y is up, the trampoline surface lies at about height 0 (every height below
// is the hips' world y), the figure travels along world z and the hips' x is frozen. Flips turn
// about the hips' own z. A "plane angle" is atan2(right.y, right.z) of the local right axis in
// degrees.
//
// The roster parks every roster character with this controller disabled and enables it on the
// live copy it spawns for play; the recorded opponent is a second instance whose m_Status is
// written from outside. Enabling starts the score afresh and the figure from rest: every part's
// velocities become zero but the bodies stay awake (a sleeping body would hang in the air).
// Routines it starts (the spin, the flip arming, the guided jump, the gift hide) are not stopped
// by disabling it. A disabled figure takes no spin or steering from the player; a won one lets
// go of its hold, heads for the last trampoline and makes the guided final jump from its centre.
// Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/math/curve.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/joint_drive.h"

namespace ss {

class Object;
class RigidBody;

// The figure's state and pose. The numbers are stored in recordings, so they never change.
// Values outside 0..14 happen (pose 7's hold gives 15, the developer panel steps anywhere).
enum class Status : int {
    fall = 0,
    coll_foot = 1,
    coll_head = 2,
    coll_face = 3,
    coll_back = 4,
    turn = 5,
    up = 6,
    airwalk = 7,
    grab_tuck = 8,
    leg_grab_tuck = 9,
    relaxed = 10,
    tuck = 11,
    fallup = 12,
    pos6 = 13,
    pos7 = 14,
};

// The enumerator's name, or the number for a value without one ("15", "-1").
std::string StatusName(Status s);

// One joint of a pose: where its target rotation goes and the Y/Z drive it takes at once.
struct PoseJoint {
    Quat targetRotation;
    JointDrive angularYZDrive;

    static void Reflect(RecordFields<PoseJoint>& r) {
        r.Field("targetRotation", &PoseJoint::targetRotation)
            .Field("angularYZDrive", &PoseJoint::angularYZDrive);
    }
};

// The pose of one status: entry i belongs to joint i of m_JointTransforms.
struct PoseTemplate {
    std::vector<PoseJoint> joints;

    static void Reflect(RecordFields<PoseTemplate>& r) { r.Field("joints", &PoseTemplate::joints); }
};

class RagdollController : public Behaviour {
 public:
    // ---- scene data ----
    RigidBody* m_Hips = nullptr;             // every force, height and rotation refers to it
    std::vector<Object*> m_JointTransforms;  // jointed body parts in joint order (5 never relaxes)
    std::vector<PoseTemplate> m_Positions;   // pose templates, indexed by status value
    float m_Force = 0;                       // bounce strength; the scene value is the base
    float m_MinDrag = 0;                     // hips linear drag while descending
    float m_MaxDrag = 0;                     // hips linear drag while rising (and at start)
    float m_Torque = 0;                      // spin torque factor (times m_TurnValue)
    float m_AnimTime = 0;                    // pose blend rate, 1/s, for every other status
    float m_AnimTimeFall = 0;                // pose blend rate for fall
    float m_AnimTimeColl = 0;                // pose blend rate for the landings and fallup
    float m_ForceAngVelocity = 0;            // hips angular speed cap set at each unheld bounce push
    float m_TurnAngVelocity = 0;             // hips angular speed cap while a hold is active
    Object* testCube = nullptr;              // orientation of an upright figure, for landings
    bool isPose = false;                     // skip the bounce and landing logic
    bool isAI = false;                       // the recorded opponent's figure
    Object* lastTrambolin = nullptr;         // the level's last trampoline: win homing's target
    AnimationCurve finalCurvey;              // final jump height profile on 0..1
    AnimationCurve finalCurvez;              // final jump depth profile on 0..1
    float JumpTimer = 1;                     // guided-jump clock
    float jumpLimitTime = 4;                 // guided-jump clock limit
    std::vector<Object*> jumpGifts;          // markers shown while the jump gift lasts
    std::vector<std::string> flipClips;      // flip sounds (content/sounds names)

    // ---- state other parts read and write ----
    Status m_Status = Status::fall;
    Status m_TurnStatus = Status::turn;  // the status the last CustomTurn chose
    bool m_Press = false;                // a hold is active
    bool m_Custom = false;               // a held or chosen status is in force
    bool m_Coll = false;                 // hips at or below 0.4 after the last physics step
    float m_TurnValue = 0;               // +90 / -90 while held, 0 otherwise
    bool onceturn = true;                // no spin routine is running
    float previousAngle = 0;             // hips world Euler z when the current spin began
    Quat tempRotHips;                    // hips orientation when the current hold began
    bool onceJump = true;                // the strength may be updated once on this descent
    float tempForce = 0;                 // base bounce strength (5 after the jump gift)
    float tempForcex = 0;                // bounce strength of the current landing streak
    bool jumping = false;                // the guided final jump has started; never cleared
    bool dead = false;                   // never cleared for this figure
    Vec3 jumperTempPos;                  // hips position when the guided jump started

    // Flip counting.
    float m_TurnAngle = 0;          // degrees turned about the flip axis since the reference, signed
    float m_ScoreAng = 0;           // published flips; 0 whenever the controller is enabled
    float m_ScoreAngCombo = 0;      // published flips of the current hold
    float m_TempScoreAng = 0;       // flips counted so far
    float m_TempScoreAngCombo = 0;  // flips counted in the current hold
    bool turnOnce = true;           // a new cycle starts on the next held frame
    bool waitCounterOnce = false;   // the cycle has left its start and its sound has played

    // A held or chosen status: m_TurnStatus = m_Status = m_temp, and the physics step leaves it.
    void CustomTurn(Status m_temp);
    void CustomTurnIndex(int status);  // CustomTurn for scene bindings (status number)
    // Starts (true) or ends (false) a hold. Ending it stops the spin at once and, outside the
    // tutorial level and the guided jump, drops the figure into the falling pose.
    void Turn(bool turn);
    // The spin of a hold: hips forward × m_Torque × m_TurnValue as a velocity change (nothing
    // while no hold is active, nothing while the controller is disabled). Called every frame by
    // the input.
    void AddTorque();
    // World right × m_Torque × rotValue × |m_TurnValue| as a velocity change (not while disabled).
    void AddTorque2(int rotValue);
    // Along world +z: frame (or physics-step) time × movespeed × 10, as a velocity change (not
    // while disabled).
    void Move(float movespeed);
    // Ends the attempt, once: ignored once the level is won, on bonus levels and by a figure
    // that is already dead; swaps in a fresh figure on boss levels; otherwise the figure goes
    // limp, `dead` is set, the flow controller shows the finish score and this controller
    // disables itself.
    void Die();
    // Every joint lets go: identity targets and soft, limited joints (the limp fall of a death
    // and the relaxed pose of a won level).
    void RagdollFree();
    void RagdollWin();
    // The jump gift: shows the gift markers, raises the base bounce strength to 5 for the rest
    // of this figure's life and hides the markers after 20 s of game time.
    void ExtraJumpGift();
    // Starts the guided final jump in the air-walk pose.
    void JumpPool();
    int GetScore() const;
    float GetScoreCombo() const;

    // Angles used by the landing and flip rules, in degrees.
    static float PlaneAngle(const Quat& q);          // atan2(right.y, right.z)
    static float SignedDelta(float from, float to);  // (to - from) wrapped into (-180, 180]
    // Landing classification from the hips' world Euler z and their plane offset r from the
    // upright reference; returns `current` when no rule matches.
    static Status ClassifyLanding(float eulerZ, float r, Status current);
    // The turn of the current flip cycle: m_TurnAngle, the rotation about the flip axis since
    // the reference, summed step by step with its sign (one way positive, the other negative).
    float GetDir() const { return m_TurnAngle; }
    // A cycle is under way (its sound plays) once the figure has turned either way, short of a
    // full turn; a flip counts at every full turn (360°), the same both ways.
    static bool CycleUnderWay(float turn);
    static bool FlipCompleted(float turn);

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;
    // A pose template must give every joint its pose.
    void CheckData(DataCheck& check) const override;

 protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

 private:
    void Collision();
    void UpdateBounceStrength();
    void WinHoming(float h, float vy);
    // Adds the hips' rotation about the flip axis since the last sample to m_TurnAngle while a
    // hold is active (every physics step and after every frame); without a hold the turn is 0.
    void TrackTurn();
    // The turn is measured afresh from the hips' orientation now.
    void RestartTurn();
    // Lets go of a hold the player can no longer finish (the level is won).
    void EndHold();
    void Steer(float movespeed);
    void CameraFollow();
    void DeveloperKeys(float h, float vy);
    void StartJump();
    void CountFlips();
    void BlendPose();
    // Decides the spin direction once per hold from how the figure was already turning, then
    // keeps m_TurnValue set every physics step until the hold ends.
    Routine TurnValue();
    Routine WaitTurnCounter();
    Routine Jumper();
    // After a win: the homing of the physics step, run for the disabled figure until the guided
    // jump starts.
    Routine AfterWin();
    Routine giftHide();
    float HipsEulerZ() const;
    // The current level's kind flags (false while no level is current).
    bool OnBonusLevel() const;
    bool OnBossLevel() const;

    int debugCounter_ = 0;         // key S
    float lastPlaneAngle_ = 0;     // hips plane angle at the last turn sample
    bool homingAfterWin_ = false;  // AfterWin is running
};

}  // namespace ss
