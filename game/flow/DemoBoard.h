#pragma once
#include "platform/core/behaviour.h"

namespace ss {

class Image;
class Text;

// A tiny board for checking the runner and the window without the whole game: a tap counter
// kept in the store and a bar that fills with game time (tests/fixtures/demo).
class DemoBoard : public Behaviour {
 public:
    Text* m_TapText = nullptr;
    Image* m_Bar = nullptr;
    float m_BarSeconds = 4;  // seconds of game time for one full bar

    void OnStart() override;
    void OnFrame() override;
    void Tap();

 private:
    void ShowTaps();
};

}  // namespace ss
