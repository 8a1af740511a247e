// The SDK clock and the analytics stand-ins: the social service's start-up and game-shown
// notifications, the game-analytics remote configuration and the attribution start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/time.h"
#include "platform/sdk/game_analytics.h"
#include "platform/sdk/install_attribution.h"
#include "platform/sdk/sdk_clock.h"
#include "platform/sdk/sdk_test_support.h"
#include "platform/sdk/social_sdk.h"
#include "support/test_world.h"

namespace ss::test {
namespace {

// Real tasks run by the passing seconds, game tasks by the game clock. While the time scale is 0
// the real task fires within the 2 s and the game task stays pending. It needs about another
// second once the clock runs again.
TEST(SdkClockTest, ZeroDelayMeansALaterFrameAndGameTimeStallsWhileStopped) {
    TestWorld t;
    std::vector<std::string> ran;
    SdkClock::After(0, SdkTime::Real, [&] { ran.push_back("now"); });
    SdkClock::After(1, SdkTime::Real, [&] { ran.push_back("real"); });
    SdkClock::After(1, SdkTime::Game, [&] { ran.push_back("game"); });
    // Even a delay of 0 must not run the callback inside the call to After.
    EXPECT_TRUE(ran.empty());
    t.RunFrames(1);
    EXPECT_EQ(std::vector<std::string>{"now"}, ran);
    Time::SetTimeScale(0);
    t.RunFor(2);
    EXPECT_EQ((std::vector<std::string>{"now", "real"}), ran);
    Time::SetTimeScale(1);
    t.RunFor(1.05);
    EXPECT_EQ((std::vector<std::string>{"now", "real", "game"}), ran);
    EXPECT_EQ(0u, SdkClock::Pending());
}

TEST(SocialSdkTest, InitialisingCompletesLaterAndCallsEveryHandler) {
    const struct {
        bool fails;
        bool initialised;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fails);
        TestWorld t;
        // With a delay of 0.2 s, nothing may be heard at 0.15 s and both handlers must have run by
        // 0.25 s.
        ScopedSettings settings(std::string(R"({"social": {"initDelay": 0.2, "initFails": )") +
                                (c.fails ? "true" : "false") + "}}");
        std::vector<bool> seen;  // IsInitialized as each handler finds it
        SocialSdk::Init([&] { seen.push_back(SocialSdk::IsInitialized()); }, nullptr);
        SocialSdk::Init([&] { seen.push_back(SocialSdk::IsInitialized()); }, nullptr);  // joins the first
        EXPECT_TRUE(SocialSdk::IsInitializing());
        t.RunFor(0.15);
        EXPECT_TRUE(seen.empty());
        t.RunFor(0.1);
        // Both handlers are called even when initialising fails; they learn of it by finding
        // IsInitialized false.
        EXPECT_EQ((std::vector<bool>{c.initialised, c.initialised}), seen);
        // Two Init calls share one start-up and so leave a single notification.
        EXPECT_EQ(std::vector<std::string>{"initComplete"}, Notifications("social"));
    }
}

// Either handler passed to Init may be null; here only the game-shown one is given. It is called
// at once, without a frame being run.
TEST(SocialSdkTest, GameShownReachesTheHandlers) {
    TestWorld t;
    std::vector<bool> shown;
    SocialSdk::Init(nullptr, [&](bool s) { shown.push_back(s); });
    SocialSdk::SetGameShown(false);
    SocialSdk::SetGameShown(true);
    EXPECT_EQ((std::vector<bool>{false, true}), shown);
}

TEST(GameAnalyticsTest, RemoteConfigurationArrivesAfterInitialising) {
    TestWorld t;
    ScopedSettings settings(
        R"({"gameAnalytics": {"remoteConfigDelay": 1, "remoteConfigs": {"VALUE": "7"}}})");
    // Before the configuration arrives the caller's default is returned, even for a key that has a
    // configured value.
    EXPECT_EQ("1", GameAnalytics::GetRemoteConfigsValueAsString("VALUE", "1"));
    GameAnalytics::Initialize();
    EXPECT_FALSE(GameAnalytics::IsRemoteConfigsReady());
    t.RunFor(1.05);
    EXPECT_TRUE(GameAnalytics::IsRemoteConfigsReady());
    EXPECT_EQ("7", GameAnalytics::GetRemoteConfigsValueAsString("VALUE", "1"));
    EXPECT_EQ("d", GameAnalytics::GetRemoteConfigsValueAsString("MISSING", "d"));
    GameAnalytics::Initialize();  // again: recorded, nothing reset
    EXPECT_TRUE(GameAnalytics::IsRemoteConfigsReady());
    // The repeated call is still recorded, so the count is 2 although the start-up took effect
    // once.
    EXPECT_EQ(2, CountCalls("gameAnalytics", "initialize"));
}

TEST(GameAnalyticsTest, EventsCarryTheCurrentDimension) {
    TestWorld t;
    GameAnalytics::Initialize();
    GameAnalytics::SetCustomDimension01("A");
    GameAnalytics::SetCustomDimension01("B");
    GameAnalytics::AddResourceEvent(ResourceFlow::Source, "coins", 0, "5", "Test");
    const auto events = CallArgs("gameAnalytics", "resourceEvent");
    ASSERT_EQ(1u, events.size());
    // The event carries the dimension set last, so B has replaced A, and the zero amount is
    // recorded rather than dropped.
    EXPECT_EQ((nlohmann::json{{"flow", "Source"},
                              {"currency", "coins"},
                              {"amount", 0.0},
                              {"itemType", "5"},
                              {"itemId", "Test"},
                              {"customDimension01", "B"}}),
              events[0]);
}

TEST(InstallAttributionTest, StartsOnlyWithAnAppIdAndADeveloperKey) {
    const struct {
        const char* appId;
        const char* devKey;
        bool started;
    } cases[] = {{"1234567890", "dev", true}, {"", "dev", false}, {"1234567890", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.appId) + "/" + c.devKey);
        TestWorld t;
        InstallAttribution::SetAppId(c.appId);
        InstallAttribution::Init(c.devKey, "Analytics");
        // Checked straight after Init with no frame run, so starting does not wait for a later
        // frame.
        EXPECT_EQ(c.started, InstallAttribution::IsStarted());
        // The receiver's name is kept, and both calls are recorded, whether or not the service
        // started.
        EXPECT_EQ("Analytics", InstallAttribution::CallbackReceiver());
        EXPECT_EQ((std::vector<std::string>{"setAppId", "init"}), RecordNames("attribution"));
    }
}

}  // namespace
}  // namespace ss::test

namespace ss {
namespace {

// A session of thousands of scene loads records on and on: memory keeps the newest records only,
// the file keeps every line.
TEST(SdkServicesTest, MemoryKeepsTheNewestRecordsAndTheFileKeepsThemAll) {
    test::TestWorld t;
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place with the name it picked.
    char dir[] = "/tmp/ss_records_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    SdkServices::SetDataDir(dir);
    // Numbering starts at 1 in the fresh world, so a record's seq equals its n.
    for (int i = 1; i <= 10000; ++i) SdkServices::RecordCall("social", "logAppEvent", {{"n", i}});
    const auto& records = SdkServices::Records();
    // Memory may hold between 2000 and 4000 records; the test fixes only this range, not an exact
    // count.
    EXPECT_GE(records.size(), 2000u);
    EXPECT_LE(records.size(), 4000u);
    EXPECT_EQ(records.back()["seq"], 10000);
    EXPECT_EQ(records.back()["args"]["n"], 10000);
    // Ties the oldest kept record to the count: with 3000 records in memory the first must be
    // number 7001, since 7001 + 3000 - 1 = 10000.
    EXPECT_EQ(records.front()["seq"].get<int>() + static_cast<int>(records.size()) - 1, 10000)
        << "in order, none missing";
    SdkServices::SetDataDir("");
    std::ifstream file(std::string(dir) + "/analytics.jsonl");
    int lines = 0;
    for (std::string line; std::getline(file, line);) ++lines;
    // The file has one line per call, including those that memory has already let go.
    EXPECT_EQ(lines, 10000);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ss
