#pragma once
// The behaviour on the root of every playable figure: one hips body (m_Hips) and a chain of body
// parts joined to it. So far it holds what the game flow needs: the hold that spins the figure
// (Turn), death (Die) with its limp fall, the jump gift and the flip score the screens show.
// Bounce shaping, landing classification, pose blending and flip counting are not here yet.
//
// The roster parks every roster character with this controller disabled and enables it on the
// live copy it spawns for play. Routines it starts (the spin, the gift hide) are not stopped by
// disabling it. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/quat.h"

namespace ss {

class Object;
class RigidBody;

// The figure's state and pose. The numbers are stored in recordings, so they never change.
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

class RagdollController : public Behaviour {
   public:
    // ---- scene data ----
    RigidBody* m_Hips = nullptr;             // every force, height and rotation refers to it
    std::vector<Object*> m_JointTransforms;  // jointed body parts in joint order (5 never relaxes)
    float m_Force = 0;                       // bounce strength; the scene value is the base
    float m_MaxDrag = 0;                     // hips linear drag while rising (and at start)
    float m_TurnAngVelocity = 0;             // hips angular speed cap while a hold is active
    std::vector<Object*> jumpGifts;          // markers shown while the jump gift lasts

    // ---- state other parts read and write ----
    Status m_Status = Status::fall;
    Status m_TurnStatus = Status::turn;  // the status the last CustomTurn chose
    bool m_Press = false;                // a hold is active
    bool m_Custom = false;               // a held or chosen status is in force
    float m_TurnValue = 0;               // +90 / -90 while held, 0 otherwise
    bool onceturn = true;                // no spin routine is running
    float previousAngle = 0;             // hips world Euler z when the current spin began
    Quat tempRotHips;                    // spin reference for flip counting
    float tempForce = 0;                 // base bounce strength (5 after the jump gift)
    float tempForcex = 0;                // bounce strength of the current landing streak
    bool dead = false;                   // never cleared for this figure
    float m_ScoreAng = 0;                // flips of this attempt, shown on the screens
    float m_ScoreAngCombo = 0;           // flips within the current hold
    float m_TempScoreAngCombo = 0;

    // Starts (true) or ends (false) a hold. Ending it stops the spin at once and, outside the
    // tutorial level, drops the figure into the falling pose.
    void Turn(bool turn);
    // Ends the attempt: ignored once the level is won and on bonus levels, swaps in a fresh
    // figure on boss levels, otherwise the figure goes limp, `dead` is set, the flow controller
    // shows the finish score and this controller disables itself.
    void Die();
    // Every joint lets go: identity targets and soft, limited joints (the limp fall of a death
    // and the relaxed pose of a won level).
    void RagdollFree();
    void RagdollWin();
    // The jump gift: shows the gift markers, raises the base bounce strength to 5 for the rest
    // of this figure's life and hides the markers after 20 s of game time.
    void ExtraJumpGift();

    void OnStart() override;

   protected:
    void OnCreate() override;
    void OnEnable() override;

   private:
    // Decides the spin direction once per hold from how the figure was already turning, then
    // keeps m_TurnValue set every physics step until the hold ends.
    Routine TurnValue();
    Routine giftHide();
    float HipsEulerZ() const;
    // Level kinds from the level sequence's current level. Bonus and boss levels are not part of
    // the game yet, so both read false until levels carry their kind.
    bool OnBonusLevel() const;
    bool OnBossLevel() const;
};

}  // namespace ss
