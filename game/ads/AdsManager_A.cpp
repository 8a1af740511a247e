#include "game/ads/AdsManager_A.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <functional>
#include <map>

#include "game/ads/EventVariables.h"
#include "game/field/TrambolinGift.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/core/show.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/math/color.h"
#include "platform/math/mathf.h"
#include "platform/prefs/pref_batch.h"
#include "platform/sdk/ad_service.h"
#include "platform/ui/text.h"

namespace ss {

AdsManager_A* AdsManager_A::instance_ = nullptr;

namespace {

// The 3rd, 6th, 9th ... request of the run offers an interstitial.
constexpr int kInterstitialEvery = 3;
// Failed loads and the interstitial check wait this long, in game seconds.
constexpr float kRetrySeconds = 2.0f;
constexpr float kStartRemoteDelayTime = 3000;
constexpr float kStartRemoteMinLevel = 0;
constexpr const char* kRemoteDefault = "0";
// The banner's background: fully transparent, so only the ad itself covers the game.
constexpr Color kBannerBackground{0, 0, 0, 0};

// The rewarded placements and the gift value each reports when it pays out.
struct Placement {
    const char* key;
    int gift;
    int pose;  // the pose whose watched flag the placement sets, or -1
};
constexpr Placement kPlacements[] = {
    {"JumpUpg", 1, -1},  {"SpinUpg", 2, -1},  {"X5", 3, -1},    {"Trambolin", 4, -1},
    {"jumpGift", 5, -1}, {"cageGift", 6, -1}, {"Pose2", 8, 2},  {"Pose3", 9, 3},
    {"Pose4", 10, 4},    {"Pose5", 11, 5},    {"Pose6", 12, 6}, {"Pose7", 13, 7},
};

const Placement* FindPlacement(const std::string& key) {
    for (const Placement& p : kPlacements)
        if (key == p.key) return &p;
    return nullptr;
}

// A decimal integer as the remote variables and the payout text hold it: optional blanks
// around an optional sign and digits, within the 32-bit range. Anything else does not parse.
bool ParseDecimal(const std::string& text, int& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;
    if (b == e) return false;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
    if (ec != std::errc{} || end != text.data() + e) return false;
    out = value;
    return true;
}

std::map<int, std::function<void()>>& RewardSubscribers() {
    static std::map<int, std::function<void()>> s;
    return s;
}
int g_nextRewardToken = 1;

}  // namespace

void ResetAdsManagerInstance() { AdsManager_A::instance_ = nullptr; }

SS_REGISTER(AdsManager_A, Behaviour) {
    Registry::AddEnumNames(typeid(SdkState), {{"Integration", 0}, {"Test", 1}, {"Release", 2}});
    c.Field("sdkKey", &AdsManager_A::sdkKey);
    c.Field("sdkState", &AdsManager_A::sdkState);
    c.Field("interstitialAdUnitId", &AdsManager_A::interstitialAdUnitId);
    c.Field("rewardedAdUnitId", &AdsManager_A::rewardedAdUnitId);
    c.Field("bannerAdUnitId", &AdsManager_A::bannerAdUnitId);
    c.Field("adsTimer", &AdsManager_A::adsTimer);
    c.Operation("Getir", &AdsManager_A::Getir);
    c.Operation("InitializeBannerAds", &AdsManager_A::InitializeBannerAds);
    c.Operation("InitializeAndLoadBanner", &AdsManager_A::InitializeAndLoadBanner);
    c.Operation("ShowBanner", &AdsManager_A::ShowBanner);
    c.Operation("HideBanner", &AdsManager_A::HideBanner);
    c.Operation("LoadInterstitial", &AdsManager_A::LoadInterstitial);
    c.Operation("LoadIntersitial", &AdsManager_A::LoadIntersitial);
    c.Operation("LoadRewardedAd", &AdsManager_A::LoadRewardedAd);
    c.Operation("ShowIntersitial", &AdsManager_A::ShowIntersitial);
    c.Operation("ShowRewarded", &AdsManager_A::ShowRewarded);
}

SS_STATIC_RESET(AdsManager_A) {
    ResetAdsManagerInstance();
    RewardSubscribers().clear();
    g_nextRewardToken = 1;
}

int AdsManager_A::SubscribeReceiveReward(std::function<void()> handler) {
    const int token = g_nextRewardToken++;
    RewardSubscribers()[token] = std::move(handler);
    return token;
}

void AdsManager_A::UnsubscribeReceiveReward(int token) { RewardSubscribers().erase(token); }

// ---------------------------------------------------------------- life

void AdsManager_A::OnCreate() {
    // Each scene load brings a copy; the first manager keeps the run's counters. The copy
    // removes itself on its first frame: a destroy from inside creation, while the scene is
    // still being built, would free it under the loader.
    if (instance_ && instance_ != this) {
        duplicate_ = true;
        return;
    }
    instance_ = this;
    // The installation's key, ad units and mode win over whatever the scene holds.
    auto setting = [](const char* path, std::string& field) {
        std::string value = Settings::GetString(path);
        if (!value.empty()) field = value;
    };
    setting("ads.sdkKey", sdkKey);
    setting("ads.interstitialAdUnitId", interstitialAdUnitId);
    setting("ads.rewardedAdUnitId", rewardedAdUnitId);
    setting("ads.bannerAdUnitId", bannerAdUnitId);
    const std::string state = Settings::GetString("ads.sdkState");
    const int stateNumber = Settings::GetInt("ads.sdkState", -1);
    if (state == "Integration" || stateNumber == 0)
        sdkState = SdkState::Integration;
    else if (state == "Test" || stateNumber == 1)
        sdkState = SdkState::Test;
    else if (state == "Release" || stateNumber == 2)
        sdkState = SdkState::Release;
    else if (!state.empty() || stateNumber != -1)
        Log::Warn("AdsManager_A: unknown ads.sdkState, keeping the scene's");
    LetsGo();
}

void AdsManager_A::OnStart() {
    if (duplicate_) GetWorld().Destroy(GetObject());
}

void AdsManager_A::OnFrame() {
    if (!duplicate_) adsTimer += Time::DeltaTime();
}

void AdsManager_A::OnDestroy() {
    if (instance_ != this) return;
    instance_ = nullptr;
    AdService::OnSdkInitialized().RemoveAll(this);
    AdService::InterstitialEvents().RemoveAll(this);
    AdService::RewardedEvents().RemoveAll(this);
}

bool AdsManager_A::Missing(const void* p, const char* what) {
    if (p) return false;
    Log::WarnOnce("AdsManager_A: no ", what, " in this scene; skipped");
    return true;
}

// ---------------------------------------------------------------- start-up

void AdsManager_A::LetsGo() {
    RemoteDelayTime = kStartRemoteDelayTime;
    RemoteMinLevel = kStartRemoteMinLevel;
    GetWorld().KeepAcrossLoads(GetObject());
    Log::Info("AdsManager_A is ready.");
    AdService::OnSdkInitialized().Add(this, [this] { OnSdkInitialized(); });
    if (Device::IsReachable()) AdService::OnSdkInitialized().Add(this, [this] { ReadRemoteVariables(); });
    AdService::SetSdkKey(sdkKey);
    AdService::InitializeSdk();
}

void AdsManager_A::OnSdkInitialized() {
    if (sdkState == SdkState::Integration) return;
    InitializeRewardedAds();
    InitializeInterstitialAds();
    InitializeBannerAds();
    if (sdkState == SdkState::Test) AdService::ShowMediationDebugger();
}

void AdsManager_A::Getir() {
    if (Device::IsReachable()) AdService::OnSdkInitialized().Add(this, [this] { ReadRemoteVariables(); });
}

// A value that is not a decimal integer ends the reading; what was read before it stays.
void AdsManager_A::ReadRemoteVariables() {
    int value = 0;
    std::string text = AdService::GetVariableString("interstitial_timer", kRemoteDefault);
    if (!ParseDecimal(text, value))
        return Log::Warn("AdsManager_A: interstitial_timer is not a number: ", text);
    RemoteDelayTime = static_cast<float>(value);
    Log::Info("interstitial_delay", value);

    text = AdService::GetVariableString("min_level_interstitial", kRemoteDefault);
    if (!ParseDecimal(text, value))
        return Log::Warn("AdsManager_A: min_level_interstitial is not a number: ", text);
    RemoteMinLevel = static_cast<float>(value);
    Log::Info("min_level", value);

    // Read for a skin offer that does not exist yet; the value is not kept.
    text = AdService::GetVariableString("skin_popup_freq", kRemoteDefault);
    if (!ParseDecimal(text, value)) Log::Warn("AdsManager_A: skin_popup_freq is not a number: ", text);
}

// ---------------------------------------------------------------- formats

void AdsManager_A::InitializeBannerAds() {
    AdService::CreateBanner(bannerAdUnitId, BannerPosition::TopCenter);
    AdService::SetBannerBackgroundColor(bannerAdUnitId, kBannerBackground);
}

void AdsManager_A::InitializeAndLoadBanner() { InitializeBannerAds(); }
void AdsManager_A::ShowBanner() { AdService::ShowBanner(bannerAdUnitId); }
void AdsManager_A::HideBanner() { AdService::HideBanner(bannerAdUnitId); }

void AdsManager_A::InitializeInterstitialAds() {
    AdFormatEvents& e = AdService::InterstitialEvents();
    e.onLoadFailed.Add(this, [this](const AdEvent&) { Invoke("LoadInterstitial", kRetrySeconds); });
    e.onDisplayFailed.Add(this, [this](const AdEvent&) { LoadInterstitial(); });
    e.onHidden.Add(this, [this](const AdEvent&) { LoadInterstitial(); });
    LoadInterstitial();
}

void AdsManager_A::InitializeRewardedAds() {
    AdFormatEvents& e = AdService::RewardedEvents();
    e.onLoadFailed.Add(this, [this](const AdEvent&) { Invoke("LoadRewardedAd", kRetrySeconds); });
    e.onDisplayFailed.Add(this, [this](const AdEvent&) { LoadRewardedAd(); });
    e.onDisplayed.Add(this, [this](const AdEvent&) { LoadRewardedAd(); });
    // The key stays until its reward is paid: a service may report the ad hidden before it
    // reports the reward. The next ShowRewarded sets the key of the next ad.
    e.onHidden.Add(this, [this](const AdEvent&) { LoadRewardedAd(); });
    e.onReceivedReward.Add(this, [this](const AdEvent&) { OnRewardReceived(); });
    LoadRewardedAd();
}

void AdsManager_A::LoadInterstitial() { AdService::LoadInterstitial(interstitialAdUnitId); }
void AdsManager_A::LoadIntersitial() { LoadInterstitial(); }
void AdsManager_A::LoadRewardedAd() { AdService::LoadRewardedAd(rewardedAdUnitId); }
bool AdsManager_A::IsIntersitialReady() const { return AdService::IsInterstitialReady(interstitialAdUnitId); }
bool AdsManager_A::IsRewardedAdReady() const { return AdService::IsRewardedAdReady(rewardedAdUnitId); }

// ---------------------------------------------------------------- interstitial

void AdsManager_A::ShowIntersitial() {
    if (val % kInterstitialEvery == kInterstitialEvery - 1) {
        if (checkRoutine_) StopRoutine(checkRoutine_);
        checkRoutine_ = {};
        if (IsIntersitialReady()) {
            AdService::ShowInterstitial(interstitialAdUnitId);
        } else {
            Log::Info("Interstitial is not ready.");
            checkRoutine_ = StartRoutine(CheckInterstitial());
        }
    }
    ++val;  // every call counts, shown or not
}

// Only makes sure an ad gets loaded; the next qualifying call shows it.
Routine AdsManager_A::CheckInterstitial() {
    while (true) {
        LoadInterstitial();
        co_await WaitGameSeconds(kRetrySeconds);
        if (IsIntersitialReady()) co_return;
    }
}

// ---------------------------------------------------------------- rewarded

void AdsManager_A::ShowRewarded(std::string key) {
    currentRw = std::move(key);
    // Copied: the request can reload the scene ("X5"), and currentRw is ours to keep.
    const std::string placement = currentRw;
    RequestAction(placement);
    if (IsRewardedAdReady()) {
        Time::SetTimeScale(1);
        AdService::ShowRewardedAd(rewardedAdUnitId);
    } else {
        Log::Info("Rewarded is not ready.");
        LoadRewardedAd();
    }
}

// What a placement grants at once, before any ad is shown: upgrades, the five-fold payout,
// the gift trampoline and the poses are paid whether or not the ad is then watched.
void AdsManager_A::RequestAction(const std::string& key) {
    const Placement* placement = FindPlacement(key);
    if (!placement) return;  // an unknown key shows an ad and grants nothing
    PrefBatch grant;         // a grant is saved whole: the five-fold payout with its next level
    UIManager* ui = UIManager::_instance;
    if (key == "JumpUpg" || key == "SpinUpg") {
        if (key == "JumpUpg")
            PrefManager::SetJumpUpg(SaturatingAdd(PrefManager::GetJumpUpg(), 1));
        else
            PrefManager::SetSpinUpg(SaturatingAdd(PrefManager::GetSpinUpg(), 1));
        if (!Missing(ui, "screen manager")) ui->CheckUpgrades();
    } else if (key == "X5") {
        moneyx5 = 0;
        Text* payout = ui ? ui->finalMoneyX5 : nullptr;
        if (!Missing(payout, "five-fold payout text") && !ParseDecimal(payout->text, moneyx5)) moneyx5 = 0;
        Log::Info("MoneyX5 : ", moneyx5);
        // A damaged payout text must not wrap the balance round.
        PrefManager::SetMoney(SaturatingAdd(PrefManager::GetMoney(), moneyx5));
        if (LevelManager* levels = LevelManager::_instance; !Missing(levels, "level sequence"))
            levels->NextLevel();
    } else if (key == "Trambolin") {
        if (PrefManager::GetTrambolin() <= 1) {
            PrefManager::SetTrambolin(PrefManager::GetTrambolin() + 1);
            if (TrambolinGift* gifts = TrambolinGift::_instance; !Missing(gifts, "gift trampolines"))
                gifts->CheckTrambolin();
            GameManager* game = GameManager::_instance;
            Object* giftCam = game ? game->m_giftCam : nullptr;
            if (!Missing(giftCam, "gift camera")) giftCam->SetActive(false);
            if (!Missing(ui, "screen manager")) {
                Show(ui->m_GamePanel, true);
                Show(ui->giftPanel, false);
            }
        }
    } else if (placement->pose >= 0) {
        PrefManager::SetPoseWatched(placement->pose);
    }
    EventVariables::RWStart(placement->gift);
}

void AdsManager_A::OnRewardReceived() {
    const std::string key = currentRw;
    RewardAction(key);
    Time::SetTimeScale(1);  // whatever the key
    currentRw.clear();      // paid: a later reward of another ad must not pay this one again
    const auto subscribers = RewardSubscribers();
    for (const auto& [token, handler] : subscribers)
        if (handler) handler();
}

// What a placement grants when its reward arrives; the jump and cage gifts are paid only here.
void AdsManager_A::RewardAction(const std::string& key) {
    const Placement* placement = FindPlacement(key);
    if (!placement) return;
    UIManager* ui = UIManager::_instance;
    if (key == "jumpGift") {
        PrefManager::SetJumpGift(1);
        if (!Missing(ui, "screen manager")) Show(ui->watchJump, false);
        Time::SetTimeScale(1);
        RagdollController* ragdoll = CharacterManager::LivePlayer();
        if (!Missing(ragdoll, "live character for the jump gift")) ragdoll->ExtraJumpGift();
    } else if (key == "cageGift") {
        PrefManager::SetCageGift(1);
        if (!Missing(ui, "screen manager")) Show(ui->watchCave, false);
        Time::SetTimeScale(1);
        if (LevelManager* levels = LevelManager::_instance; !Missing(levels, "level sequence"))
            Show(levels->giftCage, true);
        if (ui) Show(ui->m_GamePanel, true);
    } else if (placement->pose >= 0) {
        PrefManager::SetPoseWatched(placement->pose);
    }
    EventVariables::RWComplete(placement->gift);
}

}  // namespace ss
