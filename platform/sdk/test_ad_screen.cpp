#include "platform/sdk/test_ad_screen.h"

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
        countdown->SetText("Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0, left)))));
    }
}

void TestAdScreen::OnFrame() { Refresh(); }

// Presses on the close button go to the button; anything else on the screen is the ad itself.
void TestAdScreen::OnPointerDown(const PointerEvent&) { AdService::ClickShownAd(); }

}  // namespace ss
