#include "monetisation/AdsManager_A.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

AdsManager_A* AdsManager_A::instance_ = nullptr;

namespace {
// The 3rd, 6th, 9th ... request of the run offers an interstitial.
constexpr int kInterstitialEvery = 3;
}  // namespace

void ResetAdsManagerInstance() { AdsManager_A::instance_ = nullptr; }

SS_REGISTER(AdsManager_A, Behaviour) {
    c.Operation("ShowRewarded", &AdsManager_A::ShowRewarded);
    c.Operation("ShowIntersitial", &AdsManager_A::ShowIntersitial);
}

SS_STATIC_RESET(AdsManager_A) { ResetAdsManagerInstance(); }

void AdsManager_A::OnCreate() {
    // Each scene load brings a copy; the first manager keeps the run's counters. The copy
    // removes itself on its first frame: a destroy from inside creation, while the scene is
    // still being built, would free it under the loader.
    if (instance_ && instance_ != this) {
        duplicate_ = true;
        return;
    }
    instance_ = this;
    GetWorld().KeepAcrossLoads(GetObject());
    Log::Info("AdsManager_A is ready.");
}

void AdsManager_A::OnStart() {
    if (duplicate_) GetWorld().Destroy(GetObject());
}

void AdsManager_A::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// No ad service is connected yet, so nothing is ever loaded.
bool AdsManager_A::IsIntersitialReady() const { return false; }
bool AdsManager_A::IsRewardedAdReady() const { return false; }

void AdsManager_A::ShowIntersitial() {
    // Showing one comes with the ad service; for now a qualifying call finds none loaded.
    if (val % kInterstitialEvery == kInterstitialEvery - 1 && !IsIntersitialReady())
        Log::Info("Interstitial is not ready.");
    ++val;  // every call counts, shown or not
}

// The placements' rewards come with the ad service; until then no ad is ready and nothing is granted.
void AdsManager_A::ShowRewarded(std::string key) {
    currentRw = std::move(key);
    if (!IsRewardedAdReady()) Log::Info("Rewarded is not ready.");
}

}  // namespace ss
