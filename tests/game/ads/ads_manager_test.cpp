// The ad manager on the local ad service: start-up per mode, remote variables, the
// interstitial rule, every rewarded placement's grants, and the reload rules.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "game/ads/AdsManager_A.h"
#include "game/ads/EventVariables.h"
#include "game/figure/RagdollController.h"
#include "game/flow/CharacterManager.h"
#include "game/screens/UIManager.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/ad_service.h"
#include "platform/sdk/sdk_test_support.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace ss::test {
namespace {
using nlohmann::json;

class AdsManagerRules : public ::testing::Test {
 protected:
    AdsManagerRules() { Fresh(); }
    ~AdsManagerRules() override { Device::Reset(); }

    void Fresh(const std::string& extraSettings = "{}") {
        world_.reset();
        world_.emplace();
        world_->world.SetContentRoot(SS_SOURCE_DIR "/tests/fixtures/monetisation");
        settings.Set(kAdSettings);
        settings.Merge(extraSettings);
        Prefs::SetInt("OnceGame", 1);  // past the first-run seeding: the coins are ours to set
    }
    TestWorld& W() { return *world_; }
    AdsManager_A& Ads() { return *AdsManager_A::Instance(); }
    void Load() {
        W().world.LoadScene(0);
        W().RunFrames(1);
        ASSERT_NE(nullptr, AdsManager_A::Instance());
    }
    // The service has started and both formats have loaded (0.5 s + 1 s).
    void LoadReady() {
        Load();
        W().RunFor(1.6);
        ASSERT_TRUE(Ads().IsRewardedAdReady());
        ASSERT_TRUE(Ads().IsIntersitialReady());
    }
    bool On(const std::string& path) {
        Object* o = W().world.Find(path);
        return o && o->ActiveInHierarchy();
    }
    // The reward events the social service got, as their gift values.
    std::vector<int> Completed() {
        std::vector<int> out;
        for (const json& a : CallArgs("social", "logAppEvent"))
            if (a["name"] == "RWComplete") out.push_back(a["parameters"]["fb_description"].get<int>());
        return out;
    }
    int Started() {
        int n = 0;
        for (const json& a : CallArgs("social", "logAppEvent")) n += a["name"] == "RWStart";
        return n;
    }

    ScopedSettings settings;
    std::optional<TestWorld> world_;
};

TEST_F(AdsManagerRules, StartUpSetsUpTheFormatsByMode) {
    const struct {
        const char* mode;
        std::vector<std::string> ads;
    } cases[] = {
        {"Integration", {"setSdkKey", "initialize", "!sdkInitialized"}},
        {"Release",
         {"setSdkKey", "initialize", "!sdkInitialized", "rewardedLoad", "interstitialLoad", "createBanner",
          "setBannerBackgroundColor"}},
        {"Test",
         {"setSdkKey", "initialize", "!sdkInitialized", "rewardedLoad", "interstitialLoad", "createBanner",
          "setBannerBackgroundColor", "showMediationDebugger"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Fresh(std::string(R"({"ads": {"sdkState": ")") + c.mode + "\"}}");
        SdkLogCapture log;
        Load();
        EXPECT_EQ(1, log.Count("AdsManager_A is ready."));
        EXPECT_EQ(3000, Ads().RemoteDelayTime);
        W().RunFor(0.6);
        EXPECT_EQ(c.ads, RecordNames("ads"));
        // The remote variables are read in every mode.
        EXPECT_EQ(45, Ads().RemoteDelayTime);
        EXPECT_EQ(3, Ads().RemoteMinLevel);
        EXPECT_EQ(1, log.Count("interstitial_delay45"));
        EXPECT_EQ(1, log.Count("min_level3"));
        if (std::string(c.mode) != "Integration") {
            EXPECT_EQ(Color::Clear(), AdService::BannerBackground("b1"));
            EXPECT_FALSE(AdService::BannerShowing("b1")) << "created, not shown";
        }
    }
}

TEST_F(AdsManagerRules, RemoteVariablesStopAtTheFirstThatIsNotANumber) {
    const struct {
        const char* name;
        bool reachable;
        const char* vars;
        float delay, minLevel;
    } cases[] = {
        {"all numbers", true, R"({"interstitial_timer": "45", "min_level_interstitial": "3"})", 45, 3},
        {"timer broken", true, R"({"interstitial_timer": "4x", "min_level_interstitial": "3"})", 3000, 0},
        {"level broken", true, R"({"interstitial_timer": "45", "min_level_interstitial": ""})", 45, 0},
        {"not configured", true, R"({})", 0, 0},  // the default "0" parses
        {"no network", false, R"({"interstitial_timer": "45", "min_level_interstitial": "3"})", 3000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        settings.Merge(std::string(R"({"ads": {"remoteVariables": null}})"));
        settings.Merge(std::string(R"({"ads": {"remoteVariables": )") + c.vars + "}}");
        Device::SetReachable(c.reachable);
        Load();
        W().RunFor(0.6);
        EXPECT_EQ(c.delay, Ads().RemoteDelayTime);
        EXPECT_EQ(c.minLevel, Ads().RemoteMinLevel);
        EXPECT_TRUE(AdService::IsInitialized()) << "the service starts with or without the network";
    }
}

// Without the network at start-up the variables are left alone; Getir asks for them at the
// service's next start-up once the network is back.
TEST_F(AdsManagerRules, GetirReadsTheVariablesAtTheNextStartUp) {
    Device::SetReachable(false);
    Load();
    W().RunFor(0.6);
    EXPECT_EQ(3000, Ads().RemoteDelayTime);
    Ads().Getir();
    W().RunFor(0.6);
    EXPECT_EQ(3000, Ads().RemoteDelayTime) << "nothing until the service reports again";
    Device::SetReachable(true);
    Ads().Getir();
    AdService::InitializeSdk();
    W().RunFor(0.6);
    EXPECT_EQ(45, Ads().RemoteDelayTime);
    EXPECT_EQ(3, Ads().RemoteMinLevel);
}

// Counted over the run: the reload in the middle does not restart the count.
TEST_F(AdsManagerRules, EveryThirdInterstitialRequestOffersOne) {
    const struct {
        const char* name;
        bool fillAtStart;
        std::vector<int> shownAfterCall;
        int notReady;
    } cases[] = {
        {"always loaded", true, {0, 0, 1, 1, 1, 2}, 0},
        // The third finds none; the check routine loads one, but only the sixth shows it.
        {"none at the third", false, {0, 0, 0, 0, 0, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(std::string(R"({"ads": {"interstitial": {"fill": )") + (c.fillAtStart ? "true" : "false") +
              "}}}");
        SdkLogCapture log;
        Load();
        W().RunFor(1.6);
        std::vector<int> shown;
        for (int call = 1; call <= 6; ++call) {
            if (call == 4) settings.Merge(R"({"ads": {"interstitial": {"fill": true}}})");
            if (call == 2) {
                W().world.LoadScene(0);
                W().RunFrames(1);
            }
            Ads().ShowIntersitial();
            shown.push_back(CountCalls("ads", "interstitialShow"));
            W().RunFor(5);  // a shown one closes after 3 s and the next has loaded by then
            if (call == 4) {
                EXPECT_TRUE(Ads().IsIntersitialReady()) << "loaded, not shown";
            }
        }
        EXPECT_EQ(c.shownAfterCall, shown);
        EXPECT_EQ(c.notReady, log.Count("Interstitial is not ready."));
        EXPECT_EQ(6, Ads().val);
    }
}

// With nothing set up, only the check routine and the not-ready path ask for ads, and a
// failed load is not tried again.
TEST_F(AdsManagerRules, IntegrationModeSetsUpNothingAndRetriesNothing) {
    Fresh(
        R"({"ads": {"sdkState": "Integration", "rewarded": {"fill": false}, "interstitial": {"fill": false}}})");
    Load();
    W().RunFor(1);
    EXPECT_EQ(0u, AdService::RewardedEvents().onLoadFailed.Count());
    EXPECT_EQ(0u, AdService::InterstitialEvents().onLoadFailed.Count());
    Ads().ShowRewarded("Pose9");
    W().RunFor(10);
    EXPECT_EQ(1, CountCalls("ads", "rewardedLoad"));
    for (int i = 0; i < 3; ++i) Ads().ShowIntersitial();
    W().RunFor(4.1);
    EXPECT_EQ(3, CountCalls("ads", "interstitialLoad")) << "the check routine, every 2 s";
    EXPECT_FALSE(AdService::BannerCreated("b1"));
}

TEST_F(AdsManagerRules, AFailedLoadIsRetriedTwoGameSecondsLater) {
    Fresh(R"({"ads": {"rewarded": {"fill": false}}})");
    Load();
    W().RunFor(1.55);  // started at 0.5 s, failed at 1.5 s
    EXPECT_EQ(1, CountCalls("ads", "rewardedLoad"));
    W().RunFor(1.9);
    EXPECT_EQ(1, CountCalls("ads", "rewardedLoad"));
    W().RunFor(0.2);
    EXPECT_EQ(2, CountCalls("ads", "rewardedLoad"));
    // The second fails too, while a gift offer has stopped time: the retry waits for time.
    Time::SetTimeScale(0);
    W().RunFor(10);
    EXPECT_EQ(2, CountCalls("ads", "rewardedLoad"));
    EXPECT_EQ(2, AdService::SlotState(AdFormat::Rewarded, "r1").loads);
    Time::SetTimeScale(1);
    W().RunFor(2.05);
    EXPECT_EQ(3, CountCalls("ads", "rewardedLoad"));
    settings.Merge(R"({"ads": {"rewarded": {"fill": true}}})");  // the load under way still fails
    W().RunFor(4.1);
    EXPECT_TRUE(Ads().IsRewardedAdReady());
}

// After each display, failure to display and close a new load is asked for at once.
TEST_F(AdsManagerRules, FormatNotificationsAskForTheNextAd) {
    const struct {
        const char* format;
        bool displayFails;
        int afterDisplayed, afterHidden;  // load requests since the show
    } cases[] = {
        {"interstitial", false, 0, 1},
        {"interstitial", true, 1, 1},
        {"rewarded", false, 1, 2},  // on display and again on close
        {"rewarded", true, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string format = c.format;
        SCOPED_TRACE(format + (c.displayFails ? " failing" : ""));
        Fresh(std::string(R"({"ads": {")") + c.format + R"(": {"displayFails": )" +
              (c.displayFails ? "true" : "false") + "}}}");
        LoadReady();
        const std::string load = format + "Load";
        const int before = CountCalls("ads", load);
        if (format == "interstitial") {
            for (int i = 0; i < 3; ++i) Ads().ShowIntersitial();
        } else {
            Ads().ShowRewarded("Pose9");
        }
        W().RunFrames(1);
        EXPECT_EQ(c.afterDisplayed, CountCalls("ads", load) - before);
        W().RunFor(6.5);
        EXPECT_EQ(c.afterHidden, CountCalls("ads", load) - before);
        EXPECT_TRUE(format == "interstitial" ? Ads().IsIntersitialReady() : Ads().IsRewardedAdReady())
            << "the next ad is there";
    }
}

// The whole placement table: what each key grants at the request, what at the reward, and the
// gift value it reports.
TEST_F(AdsManagerRules, EachPlacementGrantsItsReward) {
    const std::vector<std::string> keys = {"JumpUpg",      "SpinUpg",      "giftTrambolin",
                                           "jumpGift",     "cageGift",     "Posewatched2",
                                           "Posewatched3", "Posewatched7", "money"};
    using Prefs_ = std::map<std::string, int>;
    const struct {
        std::string key;
        Prefs_ atRequest, atReward;  // changed keys only
        int started;
        std::vector<int> completed;
    } cases[] = {
        {"JumpUpg", {{"JumpUpg", 1}}, {}, 1, {1}},
        {"SpinUpg", {{"SpinUpg", 1}}, {}, 1, {2}},
        {"Trambolin", {{"giftTrambolin", 1}}, {}, 1, {4}},
        {"jumpGift", {}, {{"jumpGift", 1}}, 1, {5}},
        {"cageGift", {}, {{"cageGift", 1}}, 1, {6}},
        {"Pose2", {{"Posewatched2", 1}}, {}, 1, {8}},  // acts once, not twice
        {"Pose3", {{"Posewatched3", 1}}, {}, 1, {9}},
        {"Pose7", {{"Posewatched7", 1}}, {}, 1, {13}},
        {"Pose8", {}, {}, 0, {}},  // outside the table: an ad and nothing else
        {"pose3", {}, {}, 0, {}},  // keys are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Fresh();
        Prefs::SetInt("money", 100);
        LoadReady();
        CharacterManager::_instance->Active();  // a live figure for the jump gift
        auto snapshot = [&] {
            Prefs_ p;
            for (const auto& k : keys) p[k] = Prefs::GetInt(k);
            return p;
        };
        Prefs_ expected = snapshot();
        int rewards = 0;
        const int token = AdsManager_A::SubscribeReceiveReward([&] { ++rewards; });

        Ads().ShowRewarded(c.key);
        for (const auto& [k, v] : c.atRequest) expected[k] = v;
        EXPECT_EQ(expected, snapshot()) << "at the request";
        EXPECT_EQ(c.started, Started());
        EXPECT_EQ(1, CountCalls("ads", "rewardedShow"));
        EXPECT_EQ(c.key, Ads().currentRw);

        W().RunFor(1);
        EXPECT_EQ(c.key, Ads().currentRw) << "kept after the display";
        Time::SetTimeScale(0.5f);
        W().RunFor(8.5);  // 4 s more of the countdown at half speed
        for (const auto& [k, v] : c.atReward) expected[k] = v;
        EXPECT_EQ(expected, snapshot()) << "at the reward";
        EXPECT_EQ(c.completed, Completed());
        EXPECT_EQ(1.0f, Time::TimeScale()) << "the reward puts time back to normal, whatever the key";
        EXPECT_EQ("", Ads().currentRw);
        EXPECT_EQ(1, rewards);
        AdsManager_A::UnsubscribeReceiveReward(token);
    }
}

// The jump and cage gifts are paid only when the video has been watched to its reward.
TEST_F(AdsManagerRules, TheJumpAndCageGiftsNeedTheWholeVideo) {
    const struct {
        std::string key;
        bool watched;
    } cases[] = {{"jumpGift", true}, {"jumpGift", false}, {"cageGift", true}, {"cageGift", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + (c.watched ? " watched" : " closed early"));
        Fresh();
        SdkServices::SetInteractive(true);
        LoadReady();
        CharacterManager::_instance->Active();
        UIManager& ui = *UIManager::_instance;
        ui.m_GamePanel->SetActive(false);
        const bool jump = c.key == "jumpGift";
        Ads().ShowRewarded(c.key);
        W().RunFor(c.watched ? 5.5 : 2);
        AdService::CloseShownAd();  // the player's close button
        RagdollController* live =
            CharacterManager::_instance->m_TempCharacter->GetComponent<RagdollController>();
        EXPECT_EQ(c.watched ? 1 : 0, Prefs::GetInt(c.key));
        if (jump) {
            EXPECT_EQ(!c.watched, W().world.Find("UI/Game/WatchJump")->ActiveSelf());
            EXPECT_EQ(c.watched, live->tempForce == 5) << live->tempForce;
        } else {
            EXPECT_EQ(!c.watched, W().world.Find("UI/Game/WatchCave")->ActiveSelf());
            EXPECT_EQ(c.watched, On("Levels/GiftCage"));
            EXPECT_EQ(c.watched, ui.m_GamePanel->ActiveSelf());
        }
        EXPECT_EQ(c.watched ? std::vector<int>{jump ? 5 : 6} : std::vector<int>{}, Completed());
        // A paid key is gone; an unpaid one waits for a reward the service may still report.
        EXPECT_EQ(c.watched ? "" : c.key, Ads().currentRw);
    }
}

// A service may report the rewarded ad hidden before its reward: the reward still pays the
// placement of the ad that was watched, once, and the next ad pays its own.
TEST_F(AdsManagerRules, TheRewardPaysTheWatchedPlacementWhicheverNotificationComesFirst) {
    const struct {
        const char* name;
        bool hiddenFirst;
    } cases[] = {{"hidden, then the reward", true}, {"the reward, then hidden", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        LoadReady();
        CharacterManager::_instance->Active();
        AdFormatEvents& events = AdService::RewardedEvents();
        const AdEvent e{Ads().rewardedAdUnitId};
        for (const char* key : {"jumpGift", "cageGift"}) {
            Ads().ShowRewarded(key);
            AdService::CloseShownAd();  // the stand-in's own ad goes before its countdown ends
            W().RunFrames(1);
            if (c.hiddenFirst) events.onHidden.Raise(e);
            events.onReceivedReward.Raise(e);
            if (!c.hiddenFirst) events.onHidden.Raise(e);
            EXPECT_EQ(1, Prefs::GetInt(key)) << key;
            EXPECT_EQ("", Ads().currentRw);
        }
        EXPECT_EQ((std::vector<int>{5, 6}), Completed());
        events.onReceivedReward.Raise(e);  // nothing pending: nothing more is paid
        EXPECT_EQ((std::vector<int>{5, 6}), Completed());
    }
}

// The five-fold payout is paid and the level advanced at the request, ad or no ad.
TEST_F(AdsManagerRules, FiveFoldPaysAndAdvancesEvenWithoutAnAd) {
    const struct {
        std::string text;
        int paid;
        bool adReady;
    } cases[] = {{"5000", 5000, false}, {"5000", 5000, true}, {"5 000", 0, false}, {"", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.adReady ? " with an ad" : " without an ad"));
        Fresh();
        Prefs::SetInt("money", 250);
        Prefs::SetInt("level", 1);
        c.adReady ? LoadReady() : Load();
        const int loads = W().world.SceneLoads();
        UIManager::_instance->finalMoneyX5->SetText(c.text);
        Ads().ShowRewarded("X5");
        EXPECT_EQ(c.paid, Ads().moneyx5);
        EXPECT_EQ(250 + c.paid, Prefs::GetInt("money"));
        EXPECT_EQ(2, Prefs::GetInt("level"));
        EXPECT_EQ(loads + 1, W().world.SceneLoads()) << "the next level's scene";
        EXPECT_EQ(1, Started());
        EXPECT_EQ(c.adReady ? 1 : 0, CountCalls("ads", "rewardedShow"));
        W().RunFor(6.5);
        EXPECT_EQ(c.adReady ? std::vector<int>{3} : std::vector<int>{}, Completed());
        EXPECT_EQ(250 + c.paid, Prefs::GetInt("money")) << "paid once";
    }
}

TEST_F(AdsManagerRules, TheGiftTrampolineIsGrantedUpToTheTopGrade) {
    const struct {
        int grade;
        int after;
        bool granted;
    } cases[] = {{0, 1, true}, {1, 2, true}, {2, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        Fresh();
        Prefs::SetInt("giftTrambolin", c.grade);
        LoadReady();
        UIManager& ui = *UIManager::_instance;
        ui.m_GamePanel->SetActive(false);
        ui.giftPanel->SetActive(true);
        Ads().ShowRewarded("Trambolin");
        EXPECT_EQ(c.after, Prefs::GetInt("giftTrambolin"));
        EXPECT_TRUE(On("Tramps/R" + std::to_string(c.after))) << "the owned grade's trampoline";
        EXPECT_EQ(!c.granted, On("Tramps/R" + std::to_string(c.grade)));
        EXPECT_EQ(!c.granted, On("GiftCam"));
        EXPECT_EQ(c.granted, ui.m_GamePanel->ActiveSelf());
        EXPECT_EQ(!c.granted, ui.giftPanel->ActiveSelf());
        EXPECT_EQ(1, Started());
        EXPECT_EQ(1, CountCalls("ads", "rewardedShow")) << "the ad is shown either way";
    }
}

TEST_F(AdsManagerRules, WithoutAReadyAdTheRequestStandsAndALoadIsAsked) {
    Fresh(R"({"ads": {"rewarded": {"fill": false}}})");
    SdkLogCapture log;
    Load();
    W().RunFor(1.6);
    const int loads = CountCalls("ads", "rewardedLoad");
    Time::SetTimeScale(0);  // the pose screen is open
    Ads().ShowRewarded("Pose4");
    EXPECT_EQ(1, log.Count("Rewarded is not ready."));
    EXPECT_EQ(loads + 1, CountCalls("ads", "rewardedLoad"));
    EXPECT_EQ(1, Prefs::GetInt("Posewatched4"));
    EXPECT_EQ(0.0f, Time::TimeScale()) << "no ad, so time is left as it was";
    EXPECT_EQ(0, CountCalls("ads", "rewardedShow"));
}

}  // namespace
}  // namespace ss::test
