#pragma once
// The one point of contact with the ad service. There is one manager for the whole run of the
// app: the first one created keeps its object across scene loads and later copies remove
// themselves, so the interstitial counter runs across levels. Nothing here is saved.
//
// No ad service is wired in yet: no interstitial or rewarded ad is ever ready, which the
// manager logs, and no placement's reward is granted.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class AdsManager_A : public Behaviour {
 public:
    // The single manager (null before the first one is created).
    static AdsManager_A* Instance() { return instance_; }

    // Shows a rewarded video for a placement key ("X5", "Trambolin", "JumpUpg", ...).
    void ShowRewarded(std::string key);
    // Offers an interstitial on the 3rd, 6th, 9th ... call of the app run.
    void ShowIntersitial();

    bool IsIntersitialReady() const;
    bool IsRewardedAdReady() const;

    std::string currentRw;  // the placement requested last
    int val = 0;            // interstitial requests so far in this run

    void OnStart() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    bool duplicate_ = false;  // a later scene's copy, on its way out
    friend void ResetAdsManagerInstance();
    static AdsManager_A* instance_;
};

}  // namespace ss
