#include "platform/sdk/test_ad_screen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/sdk/ad_service.h"
#include "platform/sdk/sdk_clock.h"
#include "platform/ui/text.h"

namespace ss {

SS_REGISTER(TestAdScreen, Behaviour) {
    c.Field("title", &TestAdScreen::title);
    c.Field("countdown", &TestAdScreen::countdown);
    c.Field("closeButton", &TestAdScreen::closeButton);
    c.Operation("Close", &TestAdScreen::Close);
}

void TestAdScreen::Close() { AdService::CloseShownAd(); }

void TestAdScreen::Refresh() {
    const ShownAd* ad = AdService::Shown();
    if (!ad) return;
    if (title) title->SetText(ad->format == AdFormat::Rewarded ? "Test rewarded video" : "Test interstitial");
    if (!countdown) return;
    if (ad->format != AdFormat::Rewarded) {
        countdown->SetText("");
    } else if (ad->rewarded) {
        countdown->SetText("Reward granted");
    } else {
        const double left = ad->rewardSeconds - (SdkClock::Now(ad->clock) - ad->shownAt);
        // Held to a range an int can show: the reward time comes from the settings file.
        const double seconds = std::ceil(std::clamp(left, 0.0, 1e9));
        countdown->SetText("Reward in " + std::to_string(static_cast<int>(seconds)));
    }
}

void TestAdScreen::OnFrame() { Refresh(); }

// Presses on the close button go to the button; anything else on the screen is the ad itself.
void TestAdScreen::OnPointerDown(const PointerEvent&) { AdService::ClickShownAd(); }

}  // namespace ss
