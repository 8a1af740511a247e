// The ad service stand-in: loads, the shown test ad and its notifications, start-up, the banner,
// the debugger panel and the recording of every call.
#include "platform/sdk/ad_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/core/report_sections.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/sdk/mediation_debugger.h"
#include "platform/sdk/sdk_overlay.h"
#include "platform/sdk/sdk_test_support.h"
#include "platform/sdk/test_ad_screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Runs the ad service in a test world with short, fixed delays. A test usually subscribes with
// Listen, loads and shows an ad, lets frames run, and compares the notifications gathered in heard
// with the expected list. The overlay helpers On, TextAt and Tap take paths below the overlay's
// root object.
class AdServiceTest : public ::testing::Test {
 protected:
    // The constructor body runs after all members are built, so Fresh can already use the world,
    // the settings and the list declared further down.
    AdServiceTest() { Fresh(); }
    // A new process and World: every case of a table starts from nothing on screen.
    void Fresh() {
        // The old world is destroyed before the next one is built, so the two never exist side by
        // side.
        world_.reset();
        world_.emplace();
        Screen::SetSize(1080, 1920);
        world_->world.GetSystem<EventSystem>();
        heard.clear();
        // Set clears the settings before installing these, which drops whatever an earlier case
        // merged in. A case therefore merges its own changes after Fresh, not before.
        settings.Set(kAdSettings);
    }
    // Every notification the game would see, as "<event> <error code>".
    void Listen(AdFormat f) {
        AdFormatEvents& e =
            f == AdFormat::Interstitial ? AdService::InterstitialEvents() : AdService::RewardedEvents();
        // Builds one handler per event name. An error code of 0 leaves the bare name, while a
        // failure reads like "loadFailed 204".
        auto note = [this](const char* name) {
            return [this, name](const AdEvent& ev) {
                heard.push_back(std::string(name) + (ev.errorCode ? " " + std::to_string(ev.errorCode) : ""));
            };
        };
        e.onLoaded.Add(this, note("loaded"));
        e.onLoadFailed.Add(this, note("loadFailed"));
        e.onDisplayFailed.Add(this, note("displayFailed"));
        e.onDisplayed.Add(this, note("displayed"));
        e.onClicked.Add(this, note("clicked"));
        e.onHidden.Add(this, note("hidden"));
        e.onReceivedReward.Add(this, note("reward"));
    }
    // Loads an ad and waits past the configured load delay of 1 s. It then empties heard, so the
    // expected lists of the tests start with what happens at the show.
    void LoadReady(AdFormat f, const std::string& unit) {
        f == AdFormat::Interstitial ? AdService::LoadInterstitial(unit) : AdService::LoadRewardedAd(unit);
        W().RunFor(1.05);
        heard.clear();
    }
    void Show(AdFormat f, const std::string& unit) {
        f == AdFormat::Interstitial ? AdService::ShowInterstitial(unit) : AdService::ShowRewardedAd(unit);
    }
    // An object that does not exist counts as not shown, and so does one whose parent is inactive.
    bool On(const std::string& path) {
        Object* o = W().world.Find(std::string(SdkOverlay::kRootName) + "/" + path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) {
        Object* o = W().world.Find(std::string(SdkOverlay::kRootName) + "/" + path);
        Text* text = o ? o->GetComponent<Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    // Presses and releases at the object's screen point. The two phases are queued in separate
    // frames, so a tap moves the world on by two frames. If the object is missing, the assertion
    // leaves only this helper and the calling test goes on.
    void Tap(const std::string& path) {
        Object* o = W().world.Find(std::string(SdkOverlay::kRootName) + "/" + path);
        ASSERT_NE(nullptr, o);
        const Vec2 at = EventSystem::ScreenPointOf(*o);
        Input::QueuePointer(PointerPhase::Down, at);
        W().RunFrames(1);
        Input::QueuePointer(PointerPhase::Up, at);
        W().RunFrames(1);
    }

    // Declared before the world and therefore destroyed after it, so the settings stay installed
    // while the world is torn down.
    ScopedSettings settings{kAdSettings};
    // Optional so that Fresh can tear the world down and build another within one test.
    std::optional<TestWorld> world_;
    TestWorld& W() { return *world_; }
    std::vector<std::string> heard;
};

TEST_F(AdServiceTest, LoadsFillOrFailOnceTheirDelayHasPassed) {
    const struct {
        AdFormat format;
        bool fill;
        std::string unit;
        std::string heard;
    } cases[] = {
        {AdFormat::Interstitial, true, "i1", "loaded"},
        {AdFormat::Interstitial, false, "i1", "loadFailed 204"},
        {AdFormat::Rewarded, true, "r1", "loaded"},
        {AdFormat::Rewarded, false, "r1", "loadFailed 204"},
        {AdFormat::Rewarded, true, "", "loadFailed 204"},  // no ad unit: nothing can fill
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(AdService::FormatName(c.format)) + (c.fill ? " fill " : " fail ") + c.unit);
        Fresh();
        // Changes only the fill flag of the tested format, for example {"ads": {"rewarded":
        // {"fill": false}}}. The delays and error codes of the base settings stay, and the
        // format's name has to equal its settings key.
        settings.Merge(std::string(R"({"ads": {")") + AdService::FormatName(c.format) + R"(": {"fill": )" +
                       (c.fill ? "true" : "false") + "}}}");
        Listen(c.format);
        const bool isInterstitial = c.format == AdFormat::Interstitial;
        isInterstitial ? AdService::LoadInterstitial(c.unit) : AdService::LoadRewardedAd(c.unit);
        isInterstitial ? AdService::LoadInterstitial(c.unit)
                       : AdService::LoadRewardedAd(c.unit);  // joins the first
        // The load delay is 1 s: at 0.9 s the slot must still be loading, and by 1.1 s the result
        // must be in.
        W().RunFor(0.9);
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(AdService::SlotState(c.format, c.unit).loading);
        W().RunFor(0.2);
        // Exactly one entry, although two loads were asked for: the second request brings no
        // notification of its own.
        EXPECT_EQ(std::vector<std::string>{c.heard}, heard);
        const AdSlotState st = AdService::SlotState(c.format, c.unit);
        // The joined request is not counted as a load either.
        EXPECT_EQ(1, st.loads);
        EXPECT_FALSE(st.loading);
        EXPECT_EQ(c.heard == "loaded", st.loaded);
        EXPECT_EQ(c.heard == "loaded", isInterstitial ? AdService::IsInterstitialReady(c.unit)
                                                      : AdService::IsRewardedAdReady(c.unit));
        EXPECT_EQ(c.heard == "loaded" ? 0 : 204, st.lastErrorCode);
    }
}

// Headless, a shown ad plays out by itself on game time: displayed, the reward, hidden.
TEST_F(AdServiceTest, AShownAdPlaysOutInOrderOnGameTime) {
    // The times sit 0.1 s either side of the configured ones. An interstitial hides after 3 s. A
    // rewarded ad grants at 5 s and hides 1 s later, at 6 s.
    const struct {
        AdFormat format;
        const char* unit;
        const char* title;
        std::vector<std::pair<double, std::vector<std::string>>> timeline;  // game seconds -> heard so far
    } cases[] = {
        {AdFormat::Interstitial,
         "i1",
         "Test interstitial",
         {{0.05, {"displayed"}}, {2.9, {"displayed"}}, {3.1, {"displayed", "hidden"}}}},
        {AdFormat::Rewarded,
         "r1",
         "Test rewarded video",
         {{0.05, {"displayed"}},
          {4.9, {"displayed"}},
          {5.1, {"displayed", "reward"}},
          {6.1, {"displayed", "reward", "hidden"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Fresh();
        Listen(c.format);
        LoadReady(c.format, c.unit);
        const double start = Time::GameTime();
        Show(c.format, c.unit);
        EXPECT_TRUE(heard.empty()) << "notifications come in a later frame";
        EXPECT_TRUE(On("TestAd"));
        EXPECT_EQ(c.title, TextAt("TestAd/Title"));
        EXPECT_FALSE(AdService::SlotState(c.format, c.unit).loaded) << "a shown ad is used up";
        // Stopped time holds the ad where it is.
        Time::SetTimeScale(0);
        // Ten seconds would be enough to finish either ad if it ran on real time. The displayed
        // notification still arrives, because it waits for a later frame and not for game time.
        W().RunFor(10);
        EXPECT_EQ(std::vector<std::string>{"displayed"}, heard);
        Time::SetTimeScale(1);
        // Steps frame by frame up to each moment on the game clock, measured from just before the
        // show, so the stopped stretch above adds nothing to it.
        for (const auto& [at, expected] : c.timeline) {
            while (Time::GameTime() - start < at) W().RunFrames(1);
            EXPECT_EQ(expected, heard) << "at " << at;
        }
        EXPECT_FALSE(On("TestAd"));
        EXPECT_EQ(nullptr, AdService::Shown());
    }
}

// The countdown rounds up: after about 2.5 of the 5 seconds, 2.5 are left and the label reads 3.
// The last check comes at about 5.1 s, after the grant but before the ad closes at 6 s.
TEST_F(AdServiceTest, ARewardedScreenCountsDown) {
    LoadReady(AdFormat::Rewarded, "r1");
    AdService::ShowRewardedAd("r1");
    W().RunFrames(1);
    EXPECT_EQ("Reward in 5", TextAt("TestAd/Countdown"));
    W().RunFor(2.5);
    EXPECT_EQ("Reward in 3", TextAt("TestAd/Countdown"));
    W().RunFor(2.6);
    EXPECT_EQ("Reward granted", TextAt("TestAd/Countdown"));
}

TEST_F(AdServiceTest, DisplayFailuresComeWithTheirErrorCode) {
    const struct {
        const char* name;
        bool load;
        bool displayFails;
        bool otherAdShowing;
    } cases[] = {
        {"nothing loaded", false, false, false},
        {"set to fail", true, true, false},
        {"another ad on screen", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.displayFails) settings.Merge(R"({"ads": {"rewarded": {"displayFails": true}}})");
        if (c.otherAdShowing) {
            // The interstitial goes up before Listen, which subscribes to the rewarded events
            // only, so nothing about this ad ends up in heard. It shows for 3 s, long enough to
            // outlast the 1.05 s the rewarded load takes.
            LoadReady(AdFormat::Interstitial, "i1");
            AdService::ShowInterstitial("i1");
        }
        Listen(AdFormat::Rewarded);
        // With another ad on screen the rewarded one is still loaded first, so the failure comes
        // from the busy screen and not from an empty slot.
        if (c.load) LoadReady(AdFormat::Rewarded, "r1");
        AdService::ShowRewardedAd("r1");
        W().RunFrames(1);
        EXPECT_EQ(std::vector<std::string>{"displayFailed -23"}, heard);
        EXPECT_EQ(c.otherAdShowing, On("TestAd")) << "only the other ad's screen, if any";
        // Longer than the 6 s a rewarded ad takes from display to hiding, so a late display or
        // reward would be noticed.
        W().RunFor(7);
        EXPECT_EQ(std::vector<std::string>{"displayFailed -23"}, heard) << "no display, no reward";
    }
}

// In the windowed game the player closes the ad; closing before the countdown forfeits the reward.
TEST_F(AdServiceTest, TheWindowedAdWaitsForTheCloseButton) {
    // The reward is due at 5 s, so closing after 2 s comes too early and closing after 8 s comes
    // after the grant. Eight seconds is also past the point where a headless ad would have hidden
    // itself.
    const struct {
        double closeAfter;
        std::vector<std::string> heard;
    } cases[] = {
        {2, {"displayed", "hidden"}},
        {8, {"displayed", "reward", "hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeAfter);
        Fresh();
        SdkServices::SetInteractive(true);
        Listen(AdFormat::Rewarded);
        LoadReady(AdFormat::Rewarded, "r1");
        AdService::ShowRewardedAd("r1");
        Time::SetTimeScale(0);  // the player's seconds run whatever the game's clock does
        W().RunFor(c.closeAfter);
        EXPECT_TRUE(On("TestAd")) << "it stays up until closed";
        // The two frames of the tap are all the time the hidden notification gets before the lists
        // are compared.
        Tap("TestAd/Close");
        EXPECT_EQ(c.heard, heard);
        EXPECT_FALSE(On("TestAd"));
    }
}

TEST_F(AdServiceTest, APressOnTheAdItselfIsAClick) {
    SdkServices::SetInteractive(true);
    Listen(AdFormat::Interstitial);
    LoadReady(AdFormat::Interstitial, "i1");
    AdService::ShowInterstitial("i1");
    // The ad was shown without a frame in between, so the frames of this tap also deliver the
    // displayed notification, which has to come before the click.
    Tap("TestAd/Title");  // the label passes the press to the screen under it
    EXPECT_EQ((std::vector<std::string>{"displayed", "clicked"}), heard);
    // A click leaves the ad up; hiding it takes the close button.
    EXPECT_TRUE(On("TestAd"));
}

TEST_F(AdServiceTest, StartUpNeedsAKeyAndGivesRemoteVariablesOnceInitialised) {
    const struct {
        std::string key;
        bool initialises;
        std::string timer;
    } cases[] = {{"k", true, "45"}, {"", false, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Fresh();
        int initialised = 0;
        // The handler holds a reference to the counter of this loop pass, so it has to be removed
        // before the pass ends.
        AdService::OnSdkInitialized().Add(this, [&] { ++initialised; });
        AdService::SetSdkKey(c.key);
        AdService::InitializeSdk();
        EXPECT_EQ("0", AdService::GetVariableString("interstitial_timer", "0")) << "nothing before start-up";
        // The start-up delay is 0.5 s, and the checks fall at about 0.4 s and 0.6 s.
        W().RunFor(0.4);
        EXPECT_EQ(0, initialised);
        W().RunFor(0.2);
        EXPECT_EQ(c.initialises ? 1 : 0, initialised);
        EXPECT_EQ(c.initialises, AdService::IsInitialized());
        EXPECT_EQ(c.timer, AdService::GetVariableString("interstitial_timer", "0"));
        // A name without a configured value gives back the caller's default, even after start-up.
        EXPECT_EQ("7", AdService::GetVariableString("not_configured", "7"));
        AdService::OnSdkInitialized().RemoveAll(this);
    }
}

TEST_F(AdServiceTest, TheBannerShowsAtTheTopInItsColour) {
    AdService::CreateBanner("b1", BannerPosition::TopCenter);
    AdService::SetBannerBackgroundColor("b1", Color::Clear());
    EXPECT_TRUE(AdService::BannerCreated("b1"));
    // Creating the banner and setting its colour leaves it hidden until it is shown.
    EXPECT_FALSE(On("Banner"));
    AdService::ShowBanner("b1");
    ASSERT_TRUE(On("Banner"));
    Object& banner = SdkOverlay::Banner();
    EXPECT_EQ(Color::Clear(), banner.GetComponent<Image>()->color);
    const Rect r = RectTransform::CanvasRectOf(banner);
    EXPECT_NEAR(0, r.y, 1e-3) << "top edge of the screen";
    // The canvas is 1080 wide, so a centred banner has its middle at 540.
    EXPECT_NEAR(540, r.x + r.width / 2, 1e-3) << "centred";
    AdService::HideBanner("b1");
    EXPECT_FALSE(On("Banner"));
    AdService::ShowBanner("unknown");  // logged, nothing shown
    EXPECT_FALSE(On("Banner"));
}

TEST_F(AdServiceTest, TheDebuggerListsEachFormatsState) {
    AdService::SetSdkKey("k");
    AdService::InitializeSdk();
    AdService::LoadRewardedAd("r1");
    // Merged after the rewarded load and limited to the interstitial, so one panel lists a ready
    // slot and a failed one together.
    settings.Merge(R"({"ads": {"interstitial": {"fill": false}}})");
    AdService::LoadInterstitial("i1");
    // Enough for both the start-up at 0.5 s and the two loads at 1 s.
    W().RunFor(1.1);
    AdService::ShowMediationDebugger();
    W().RunFrames(1);
    ASSERT_TRUE(On("MediationDebugger"));
    const std::string text = TextAt("MediationDebugger/Body");
    EXPECT_NE(std::string::npos, text.find("SDK: initialised")) << text;
    EXPECT_NE(std::string::npos, text.find("rewarded/r1: ready")) << text;
    EXPECT_NE(std::string::npos, text.find("interstitial/i1: not loaded, last load failed (204)")) << text;
    Tap("MediationDebugger/Close");
    EXPECT_FALSE(On("MediationDebugger"));
    EXPECT_FALSE(AdService::MediationDebuggerShowing());
}

// The overlay is kept when the game reloads its scene, with the ad still on it.
TEST_F(AdServiceTest, TheShownAdSurvivesASceneLoad) {
    Listen(AdFormat::Rewarded);
    LoadReady(AdFormat::Rewarded, "r1");
    AdService::ShowRewardedAd("r1");
    W().world.LoadSceneJson(R"({"objects": [{"name": "Level"}]})");
    // Just past the 6 s at which the rewarded ad hides, so the whole sequence must have gone on
    // across the scene change.
    W().RunFor(6.2);
    EXPECT_EQ((std::vector<std::string>{"displayed", "reward", "hidden"}), heard);
}

TEST_F(AdServiceTest, EveryCallIsRecordedInMemoryTheFileAndTheReport) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ss_sdk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A process id can come round again, and leftover lines from an earlier run would break the
    // comparison with memory.
    std::filesystem::remove(dir / "analytics.jsonl");
    SdkServices::SetDataDir(dir.string());
    AdService::LoadRewardedAd("r1");
    W().RunFor(1.1);
    AdService::IsRewardedAdReady("r1");
    AdService::ShowRewardedAd("r1");

    const std::vector<nlohmann::json>& records = SdkServices::Records();
    // The load, its notification, the query and the show each leave one record. Queries carry a
    // result and are listed only because the second argument asks for them. With just these four
    // records, the query sits at index 2 and the show at index 3.
    EXPECT_EQ(
        (std::vector<std::string>{"rewardedLoad", "!rewardedLoaded", "isRewardedAdReady", "rewardedShow"}),
        RecordNames("ads", true));
    EXPECT_EQ(true, records[2]["result"]);
    EXPECT_EQ("r1", records[3]["args"]["adUnitId"]);

    // The file is read while the service is still recording to it, so each line must have reached
    // the file by the time its call returned.
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    EXPECT_EQ(records, lines);

    nlohmann::json report;
    ReportSections::WriteAll(report);
    EXPECT_EQ(nlohmann::json(records), report["analytics"]);
    SdkServices::SetDataDir("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ss::test
