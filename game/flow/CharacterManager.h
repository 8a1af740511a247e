#pragma once
// The character roster. In the menu one roster character stands as a still model and the arrows
// browse the roster; browsing onto an unlocked character makes it the saved choice ("character"),
// a locked one only shows the locked screen. Play spawns a live copy of the saved choice
// (m_TempCharacter), which every other part of the game reaches through this roster. The roster
// also forwards holds to the live copy, turns ground contact into a death and slows time while
// the copy lies dead.
//
// A stored "character" outside the roster is set back to 0 and stored so, at creation; the
// roster must hold at least one character. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class Object;
class RagdollController;
class Transform;

class CharacterManager : public Behaviour {
 public:
    static CharacterManager* _instance;  // set at creation, cleared on destroy

    std::vector<Object*> m_Characters;  // complete ragdoll figures; index = character index
    int m_CharacterId = 0;              // the character in view (browsing position)
    Object* m_TempCharacter = nullptr;  // the live copy for play; null until the first spawn
    float m_TempPosY = 0;               // world height the live copy starts at

    // Sets the unlocked flag of the character in view (the argument is not used).
    void CharacterUnlocked(int charid);
    void HideAllCharacters();
    // Spawns the live copy of the saved character (not necessarily the one in view).
    void Active();
    void RightCharacter();
    void LeftCharacter();
    // Destroys the live copy, if any.
    void Reset();
    // A head on a trampoline: no effect.
    void Die();
    // Ground contact: once per attempt (a live copy), and never once the level is won or the copy
    // is dead, logs the level failure; above the tutorial level it also kills the live copy and
    // shows the lost panel.
    void DieGround();
    void Turn(bool turn);
    // The live copy's hips, or null without a live copy.
    Transform* GetHips();
    // The live copy's ragdoll controller, or null without a live copy.
    RagdollController* LiveRagdoll() const;
    // The same through the scene's roster: what the rules that reach the player's figure use.
    static RagdollController* LivePlayer() { return _instance ? _instance->LiveRagdoll() : nullptr; }

    // While the live copy lies dead, eases the time scale down to 0.3 in real time.
    void OnFrame() override;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    int RosterIndex(int index) const;  // an index taken modulo the roster, for browsing
    int SavedCharacter();              // "character", brought into the roster and stored
    int attempt_ = 0;                  // live copies spawned in this scene load
    int failLoggedAttempt_ = -1;       // the attempt whose failure has been logged
    void Browse(int step);
    void Show(int index, bool on);
};

}  // namespace ss
