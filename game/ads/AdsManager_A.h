#pragma once
// The one point of contact with the ad service: starts it, sets up the banner, interstitial and
// rewarded formats, keeps an interstitial and a rewarded ad loaded, decides which calls of the
// interstitial hook show one, shows rewarded videos for named placements and pays each
// placement out, and reads three tuning values from the service's remote variables.
//
// There is one manager for the whole run of the app: the first one created keeps its object
// across scene loads and later copies remove themselves, so the interstitial counter runs
// across levels. Nothing here is saved. The SDK key, the ad unit ids and sdkState come from the
// settings ("ads.sdkKey", "ads.sdkState", "ads.interstitialAdUnitId", ...) when they are there,
// else from scene data. Retries wait in game time, so they hold while the time scale is 0.
// Main thread only.
#include <functional>
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

enum class SdkState { Integration = 0, Test = 1, Release = 2 };

class AdsManager_A : public Behaviour {
 public:
    // The single manager (null before the first one is created).
    static AdsManager_A* Instance() { return instance_; }

    std::string sdkKey;
    SdkState sdkState = SdkState::Integration;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    float adsTimer = 0;  // game seconds since the manager started

    std::string currentRw;      // the placement whose ad was requested last; see ShowRewarded
    float RemoteDelayTime = 0;  // remote "interstitial_timer"; nothing reads it yet
    float RemoteMinLevel = 0;   // remote "min_level_interstitial"; nothing reads it yet
    int val = 0;                // interstitial requests so far in this run
    int moneyx5 = 0;            // coins paid by the last "X5"

    // Raised after a placement has been paid out at reward time.
    static int SubscribeReceiveReward(std::function<void()> handler);
    static void UnsubscribeReceiveReward(int token);

    // The start-up sequence: runs once, when the first manager is created.
    void LetsGo();
    // While the network is reachable: re-reads the remote variables at the service's next
    // "initialised". For a UI event.
    void Getir();

    void InitializeBannerAds();
    void InitializeAndLoadBanner();
    void ShowBanner();
    void HideBanner();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    // Load requests. LoadInterstitial and LoadRewardedAd are the manager's own (its 2 s retries
    // call them by name); LoadIntersitial is the one for other callers.
    void LoadInterstitial();
    void LoadIntersitial();
    void LoadRewardedAd();
    bool IsIntersitialReady() const;
    bool IsRewardedAdReady() const;

    // Offers an interstitial on the 3rd, 6th, 9th ... call of the app run.
    void ShowIntersitial();
    // Shows a rewarded video for a placement key ("X5", "Trambolin", "JumpUpg", "Pose3", ...)
    // after carrying out what that placement grants at request time. currentRw keeps the key
    // until that ad's reward has been paid, whether the service reports the ad hidden before or
    // after the reward.
    void ShowRewarded(std::string key);

    void OnStart() override;
    void OnFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    void OnSdkInitialized();
    void ReadRemoteVariables();
    void RequestAction(const std::string& key);
    void RewardAction(const std::string& key);
    void OnRewardReceived();
    Routine CheckInterstitial();
    // True (and a log line, once per name) when p is null.
    bool Missing(const void* p, const char* what);

    bool duplicate_ = false;  // a later scene's copy, on its way out
    RoutineHandle checkRoutine_;
    friend void ResetAdsManagerInstance();
    static AdsManager_A* instance_;
};

}  // namespace ss
