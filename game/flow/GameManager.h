#pragma once
// The flow controller: first-run seeding, the menu texts, starting play, restarting after a
// death, returning to the menu, pause and resume, the finish screen after a death and the two
// in-level gifts (cage and jump: the first of each free, later ones for a rewarded video).
//
// The one scene holds menu and game, so every restart, level advance and return to the menu is
// a reload of scene 0. The static resGame decides whether a fresh load shows the menu or goes
// straight into play. The screen manager must be created before this controller in each load:
// creation writes the menu texts. Main thread only.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class CharacterManager;
class LevelManager;
class MainCamera;
class Object;
class UIManager;

class GameManager : public Behaviour {
 public:
    static GameManager* _instance;  // set at creation, cleared on destroy
    // Restart request: kept across reloads; set by PlayButton after a death, cleared by BackMenu.
    static bool resGame;

    LevelManager* m_LevelManager = nullptr;
    CharacterManager* m_CharacterManager = nullptr;
    UIManager* m_UIManager = nullptr;
    MainCamera* m_MainCamera = nullptr;
    Object* m_SkinCamera = nullptr;  // switched by the skin screen
    Object* m_giftCam = nullptr;     // camera rig of the gift-trampoline screen

    float Score = 0;       // flips in this play (written by the flip scoring)
    float ScoreCombo = 0;  // flips within the current press
    bool win = false;      // the level is won; while set, deaths are ignored

    Object* finalConfetti = nullptr;  // switched on when a level is won
    Object* menuCharacter = nullptr;  // the menu's character, hidden when play starts

    // Starts play on the saved level. After a death it sets resGame and reloads into play.
    void PlayButton();
    // The finish score after a beat of 0.9 s of real time (the time scale may be near 0 by then).
    void Finish();
    // Clears resGame and reloads into the menu.
    void BackMenu();
    // Stores the name field's text as "PlayerName" unless it is empty.
    void SetNamePLayer();
    std::string GetNamePLayer();
    void WatchedCage();
    void WatchedJump();
    // Shows the pose warning badge while the pose named by "PoseAlert" is locked; never hides it.
    void CheckPoseWarning();
    void TimePaused();
    void TimeResume();

    // First frame of the scene load: play at once on a restart, the pose badge, time scale 1.
    void OnStart() override;
    // The target frame rate, every frame.
    void OnFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    Routine ShowFinishPanel();
    // The scene fields, falling back to the single instances when the scene left them empty.
    UIManager* Ui() const;
    CharacterManager* Roster() const;
    LevelManager* Levels() const;
    MainCamera* Camera() const;
    // True when p is null; names the missing piece once.
    bool Missing(const void* p, const char* what);
};

}  // namespace ss
