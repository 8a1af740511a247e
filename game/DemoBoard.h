#pragma once
#include "platform/core/behaviour.h"

namespace ss {

class Image;
class Text;

// A small stand-in board shown until the real menu and levels are in the content: a tap
// counter kept in the store and a bar that fills with game time.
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
