#pragma once
// The pause screen of play: the HUD's one pause button stops the game under a dimmed overlay
// that offers Resume, Restart (the level again, straight into play) and Menu. It lives on an
// object that is always active, so the button can reach it; the overlay is its child. The
// overlay goes away by itself when play does (a level won or lost, a shop opened). The time
// scale is the flow controller's: pausing sets it to 0 and resuming to 1. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Object;

class PauseMenu : public Behaviour {
 public:
    Object* overlay = nullptr;    // the dim and the card, hidden until a pause
    Object* gamePanel = nullptr;  // play is on while this shows

    void Pause();
    void Resume();
    void Restart();
    void Menu();
    bool Paused() const;

    void OnAfterFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ss
