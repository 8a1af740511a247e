#pragma once
// The level sequence: the ordered level roots and the trampoline variants of the scene, with the
// current index of each kept in the store ("level", "trambolin"). Everything is hidden in the
// menu; Active shows the current level and trampoline when play starts. A stored index beyond
// its list (the scene's lists were shortened, a damaged store) is taken modulo the list's length
// at creation and stored so, before anything else of the scene reads it: the scene creates the
// level sequence first. Both lists must hold at least one entry. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class Object;

class LevelManager : public Behaviour {
 public:
    static LevelManager* _instance;  // set at creation, cleared on destroy

    Object* m_MenuLevel = nullptr;      // menu scenery, shown only while no level is active
    std::vector<Object*> m_Levels;      // level roots in play order; level 0 is the tutorial
    std::vector<Object*> m_Trambolins;  // trampoline variants; exactly one is active in play
    int m_LevelId = 0;                  // the current level, loaded from "level"
    Object* giftCage = nullptr;         // the cage gift, hidden at activation

    // Shows the current level and trampoline, hides the menu scenery and shows the left-right
    // hint on level 0 and in the first three activations of the process run.
    void Active();
    // Confetti at once, the final panel 0.5 s of game time later.
    void LevelCompleted();
    // Stores the next level (wrapping to 0 after the last) and reloads the scene.
    void NextLevel();
    // The final panel's next-level button: pays the base payout of the level just won
    // (200 x level + 200, what the panel shows) into "money", then NextLevel.
    void NextLevelButton();
    // Stores the next trampoline variant (wrapping to 0) and shows it.
    void NextTrambolin();

    int TrambolinId() const { return m_TrambolinId; }
    // Activations since the process started (kept across reloads).
    static int ActivationCount() { return vall; }

    void CheckData(DataCheck& check) const override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    friend void ResetLevelManagerStatics();
    static int vall;
    int m_TrambolinId = 0;  // the current trampoline, loaded from "trambolin"

    Routine ShowFinalPanel();
};

}  // namespace ss
