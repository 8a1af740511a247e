#pragma once
// The ad-mediation service: start-up with the SDK key, remote variables, a banner, and the
// interstitial and rewarded formats with their notifications. A local stand-in driven by the
// settings, with every call and notification recorded (see SdkServices):
//   "ads": {
//     "initDelay": 0.5,                          real seconds from InitializeSdk to "initialised"
//     "remoteVariables": {"interstitial_timer": "3000"},       texts, once initialised
//     "interstitial": {"loadDelay": 1, "fill": true, "loadErrorCode": 204,
//                      "displayFails": false, "displayErrorCode": -23, "showSeconds": 3},
//     "rewarded":     {"loadDelay": 1, "fill": true, "loadErrorCode": 204,
//                      "displayFails": false, "displayErrorCode": -23,
//                      "rewardSeconds": 5, "closeSeconds": 1}}
// The settings of a load are read when it is requested, so a test or a developer can switch a
// format between filling and failing while the game runs.
//
// Life of an ad, per format and ad unit:
//   Load: one load at a time; loadDelay real seconds later it fills ("loaded") or fails
//   ("loadFailed" with loadErrorCode). A load requested while one is running, or while an ad is
//   already loaded, adds nothing. An empty ad unit id fails.
//   Show: takes the loaded ad. With nothing loaded, with another ad on screen, or with
//   displayFails, the next frame brings "displayFailed" (displayErrorCode). Otherwise the
//   test-ad screen comes up (see TestAdScreen) and the notifications follow in this order:
//   "displayed" (next frame); rewarded only: "receivedReward" once rewardSeconds have run;
//   "hidden" when the ad is closed. Loading the next ad may go on meanwhile.
//   Closing: in the windowed game the player closes the screen with its button (a rewarded ad
//   closed before its countdown ends gives no reward) and the countdown runs in real time.
//   Headless, the ad closes by itself on game time: an interstitial after showSeconds, a
//   rewarded ad closeSeconds after its reward.
// Process-wide; notifications are delivered on the main thread in the frame's input phase.
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/sdk/sdk_clock.h"
#include "platform/sdk/sdk_event.h"

namespace ss {

enum class AdFormat { Interstitial, Rewarded };
enum class BannerPosition { TopCenter, BottomCenter };

// What a format notification carries.
struct AdEvent {
    std::string adUnitId;
    int errorCode = 0;        // load failed, display failed
    std::string rewardLabel;  // reward received
    int rewardAmount = 0;
};

struct AdFormatEvents {
    SdkEvent<const AdEvent&> onLoaded;
    SdkEvent<const AdEvent&> onLoadFailed;
    SdkEvent<const AdEvent&> onDisplayFailed;
    SdkEvent<const AdEvent&> onDisplayed;
    SdkEvent<const AdEvent&> onClicked;
    SdkEvent<const AdEvent&> onHidden;
    SdkEvent<const AdEvent&> onReceivedReward;  // rewarded only
    void RemoveAll(const void* owner);
};

// Where one ad unit stands, for the mediation debugger and tests.
struct AdSlotState {
    bool loading = false;
    bool loaded = false;
    bool showing = false;
    int loads = 0;          // loads started
    int lastErrorCode = 0;  // of the last failed load, 0 if the last load filled
};

// The ad on screen.
struct ShownAd {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    SdkTime clock = SdkTime::Game;  // what its countdown runs on
    double shownAt = 0;             // on that clock
    float rewardSeconds = 0;        // rewarded only
    bool rewarded = false;          // the reward has been given
};

class AdService {
 public:
    // ---- start-up ----
    static void SetSdkKey(const std::string& key);
    // "initialised" follows initDelay real seconds later (again on every call).
    static void InitializeSdk();
    static bool IsInitialized();
    static SdkEvent<>& OnSdkInitialized();

    // ---- remote variables: the configured text once initialised, else the default ----
    static std::string GetVariableString(const std::string& name, const std::string& defaultValue);

    // ---- banner ----
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static bool BannerCreated(const std::string& adUnitId);
    static bool BannerShowing(const std::string& adUnitId);
    static Color BannerBackground(const std::string& adUnitId);

    // ---- interstitial ----
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId);
    static AdFormatEvents& InterstitialEvents();

    // ---- rewarded ----
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId);
    static AdFormatEvents& RewardedEvents();

    // ---- the ad on screen ----
    static const ShownAd* Shown();
    // The player closed it (the screen's button; headless, the auto-close).
    static void CloseShownAd();
    // The player pressed the ad itself.
    static void ClickShownAd();

    // ---- developer panel ----
    static void ShowMediationDebugger();
    static void HideMediationDebugger();
    static bool MediationDebuggerShowing();
    // One line per format: ad unit and state.
    static std::vector<std::string> DescribeState();

    static AdSlotState SlotState(AdFormat format, const std::string& adUnitId);
    static const char* FormatName(AdFormat format);

    static void Reset();
};

}  // namespace ss
