#pragma once
// The visible test ad: a full-screen panel on the SDK overlay canvas (see SdkOverlay) with the
// format's title, the reward countdown of a rewarded ad and a close button. It covers the game,
// so presses go to the ad while it is up. AdService shows and hides it; the close button calls
// Close, a press anywhere else on the panel counts as a click on the ad. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Text;

class TestAdScreen : public Behaviour {
 public:
    Text* title = nullptr;
    Text* countdown = nullptr;  // "Reward in 5" ... then "Reward granted"; empty for interstitials
    Object* closeButton = nullptr;

    void Close();
    // Rewrites the texts from the ad on screen.
    void Refresh();

    void OnFrame() override;
    void OnPointerDown(const PointerEvent&) override;
};

}  // namespace ss
