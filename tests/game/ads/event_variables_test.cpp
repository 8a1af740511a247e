// The analytics events: names, parameters, values and order as the services receive them, and
// the start-up sequence of each scene load.
#include <gtest/gtest.h>

#include <limits>

#include "game/ads/EventVariables.h"
#include "platform/core/time.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/game_analytics.h"
#include "platform/sdk/sdk_test_support.h"
#include "platform/sdk/social_sdk.h"
#include "support/test_world.h"

namespace ss::test {
namespace {
using nlohmann::json;

// The object name counts: the start-up test's settings name "Analytics" as the attribution
// receiver, so a new name here needs the same change there.
constexpr const char* kScene =
    R"({"objects": [{"name": "Analytics", "components": [{"type": "EventVariables"}, {"type": "TimeRecorder"}]}]})";

// The events the services received, in order, as {service, call, args} without the dimension.
json Events() {
    json out = json::array();
    for (const json& r : SdkServices::Records()) {
        const std::string call = r.value("call", "");
        // Start-up calls such as "init", "initialize" and "setCustomDimension01" are dropped here,
        // so a test can compare the whole list of events without spelling out how the services
        // came up.
        if (call != "logAppEvent" && call != "progressionEvent" && call != "resourceEvent") continue;
        json args = r["args"];
        // The dimension depends on whether an earlier load has already set it, so equal events
        // could compare unequal. EachSceneLoadRunsTheStartUp reads it through CallArgs() instead.
        args.erase("customDimension01");
        out.push_back({r["service"], call, args});
    }
    return out;
}

json Social(const std::string& name, json parameters) {
    return {"social", "logAppEvent", {{"name", name}, {"valueToSum", 1.0}, {"parameters", parameters}}};
}
json Progression(const std::string& status, const std::string& p1, const std::string& p2, int score) {
    return {"gameAnalytics",
            "progressionEvent",
            {{"status", status}, {"progression01", p1}, {"progression02", p2}, {"score", score}}};
}
// The level, or the timer's number, goes out as text in itemType; flow, amount and itemId are the
// same for the three kinds of resource event expected below.
json Resource(const std::string& currency, const std::string& itemType) {
    return {"gameAnalytics",
            "resourceEvent",
            {{"flow", "Source"},
             {"currency", currency},
             {"amount", 0.0},
             {"itemType", itemType},
             {"itemId", "Test"}}};
}

// The stored level counts from zero. LevelStart() reports it plus one and LevelComplete() plus
// two, while LevelFail() and the two RW events stay at plus one: a stored 4 gives 5, 6, 5, 5, 5.
// The timer's 9 is its own argument and does not depend on the level.
TEST(EventVariablesTest, EveryEventCarriesItsNamesAndNumbers) {
    const struct {
        int level;
        json expected;
    } cases[] = {
        {0,
         {Social("LevelStart", {{"fb_level", 1}}), Progression("Start", "LevelStart", "1", 1500),
          Social("Test", {{"TestParameter", 0}}),
          Social("LevelComplete", {{"fb_level", 2}, {"fb_description", 12.25}}),
          Progression("Complete", "LevelComplete", "2", 1500),
          Social("LevelFail", {{"fb_level", 1}, {"fb_description", 2.5}}),
          Progression("Fail", "LevelFail", "1", 1500),
          Social("RWStart", {{"fb_level", 1}, {"fb_description", "Test"}}), Resource("RWStart", "1"),
          Social("RWComplete", {{"fb_level", 1}, {"fb_description", 3}}), Resource("RWComplete", "1"),
          Social("IntersititalTimer", {{"fb_level", 9}}), Resource("IntersititalTimer", "9")}},
        {4,
         {Social("LevelStart", {{"fb_level", 5}}), Progression("Start", "LevelStart", "5", 1500),
          Social("Test", {{"TestParameter", 0}}),
          Social("LevelComplete", {{"fb_level", 6}, {"fb_description", 12.25}}),
          Progression("Complete", "LevelComplete", "6", 1500),
          Social("LevelFail", {{"fb_level", 5}, {"fb_description", 2.5}}),
          Progression("Fail", "LevelFail", "5", 1500),
          Social("RWStart", {{"fb_level", 5}, {"fb_description", "Test"}}), Resource("RWStart", "5"),
          Social("RWComplete", {{"fb_level", 5}, {"fb_description", 3}}), Resource("RWComplete", "5"),
          Social("IntersititalTimer", {{"fb_level", 9}}), Resource("IntersititalTimer", "9")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TestWorld t;
        Prefs::SetInt("level", c.level);
        t.world.LoadSceneJson(kScene);
        t.RunFrames(1);
        ASSERT_NE(nullptr, EventVariables::_instance);
        // The services' records and the digest are emptied by separate calls once the scene is up,
        // so that both hold just what the six calls below produce.
        SdkServices::ClearRecords();
        EventVariables::ClearLogged();
        EventVariables::_instance->LevelStart();
        // 12.25 and 2.5 are exact in binary, so the float arguments compare equal to the doubles
        // in the expected JSON. A value such as 0.1f would not.
        EventVariables::_instance->LevelComplete(12.25f);
        EventVariables::_instance->LevelFail(2.5f);
        EventVariables::RWStart(7);  // the gift value is not sent
        EventVariables::RWComplete(3);
        EventVariables::IntersititalTimer(9);
        EXPECT_EQ(c.expected, Events());
        // The readable digest follows the same order.
        const std::string n = std::to_string(c.level + 1);
        // Three entries come from LevelStart() and two from each of the other five calls: 3 + 5 x
        // 2 = 13. So index 3 opens LevelComplete, 5 LevelFail, 7 RWStart and 9 RWComplete.
        ASSERT_EQ(13u, EventVariables::Logged().size());
        EXPECT_EQ("LevelStart fb_level=" + n, EventVariables::Logged()[0]);
        EXPECT_EQ("progression Start LevelStart " + n + " score=1500", EventVariables::Logged()[1]);
        EXPECT_EQ("LevelFail fb_level=" + n + " fb_description=2.5", EventVariables::Logged()[5]);
        EXPECT_EQ("RWComplete fb_level=" + n + " fb_description=3", EventVariables::Logged()[9]);
    }
}

// A damaged store can hold any level: the reported number stops at the top of the range.
TEST(EventVariablesTest, TheLastStoredLevelReportsTheTopOfTheRange) {
    TestWorld t;
    // Adding one or two to this level would overflow a signed 32-bit int, which is undefined in
    // C++. Both reports have to stop at the maximum instead of turning negative.
    Prefs::SetInt("level", std::numeric_limits<int32_t>::max());
    t.world.LoadSceneJson(kScene);
    t.RunFrames(1);
    SdkServices::ClearRecords();
    EventVariables::_instance->LevelStart();
    EventVariables::_instance->LevelComplete(1);
    const std::string top = std::to_string(std::numeric_limits<int32_t>::max());
    const json events = Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], Social("LevelStart", {{"fb_level", std::numeric_limits<int32_t>::max()}}));
    EXPECT_EQ(events[1], Progression("Start", "LevelStart", top, 1500));
    EXPECT_EQ(events[4], Progression("Complete", "LevelComplete", top, 1500));
}

TEST(EventVariablesTest, TheTestEventCarriesLevelCount) {
    TestWorld t;
    Prefs::SetInt("LevelCount", 7);
    t.world.LoadSceneJson(kScene);
    // Called before a frame has run, so the start-up has sent nothing yet and the list holds this
    // one event. The 7 shows that TestParameter is the stored LevelCount.
    EventVariables::_instance->LogTestEvent();
    EXPECT_EQ(json({Social("Test", {{"TestParameter", 7}})}), Events());
}

// Every scene load starts the services again and logs one level start a game second later.
TEST(EventVariablesTest, EachSceneLoadRunsTheStartUp) {
    TestWorld t;
    // Both delays, 0.2 s and 0.5 s, are shorter than the game second before the level start, so
    // "!initComplete" and "!remoteConfigsReady" land ahead of the events in the first row. Longer
    // delays would change the expected order.
    ScopedSettings settings(R"({"gameAnalytics": {"remoteConfigDelay": 0.5}, "social": {"initDelay": 0.2},
                               "attribution": {"appId": "1234567890", "devKey": "dev", "receiver": "Analytics"}})");
    Prefs::SetInt("level", 2);
    Prefs::SetInt("LevelCount", 3);
    const struct {
        std::vector<std::string> social, analytics;
    } loads[] = {
        {{"init", "!initComplete", "activateApp", "logAppEvent", "logAppEvent"},
         {"initialize", "!remoteConfigsReady", "progressionEvent", "progressionEvent", "setCustomDimension01",
          "setCustomDimension01"}},
        // The social service is up by now: only the activation; the analytics one just records.
        {{"activateApp", "logAppEvent", "logAppEvent"},
         {"initialize", "progressionEvent", "progressionEvent", "setCustomDimension01",
          "setCustomDimension01"}},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(&load - loads);
        // The records are cleared per load, but the services keep their state between the two
        // passes, which is why the second row has no social "init" and no "!" entries.
        SdkServices::ClearRecords();
        t.world.LoadSceneJson(kScene);
        t.RunFor(0.9);
        EXPECT_TRUE(CallArgs("gameAnalytics", "progressionEvent").empty()) << "not before a game second";
        t.RunFor(0.2);
        EXPECT_EQ(load.social, RecordNames("social"));
        EXPECT_EQ(load.analytics, RecordNames("gameAnalytics"));
        EXPECT_EQ((std::vector<std::string>{"setAppId", "init"}), RecordNames("attribution"));
        // The first progression belongs to the start-up itself, with "1.0" and score 0; the second
        // is the one LevelStart() sends. CallArgs() keeps the dimension that Events() strips.
        const auto progression = CallArgs("gameAnalytics", "progressionEvent");
        ASSERT_EQ(2u, progression.size());
        // The dimension is the service's: the first load's "Scorex" is still set on the second.
        EXPECT_EQ((json{{"status", "Start"},
                        {"progression01", "1.0"},
                        {"progression02", "3"},
                        {"score", 0},
                        {"customDimension01", &load == loads ? "" : "Scorex"}}),
                  progression[0]);
        EXPECT_EQ("3", progression[1]["progression02"]) << "the level start of saved level 2";
        // The dimension is set after both progressions in the expected order, so on the first load
        // they go out without "Scorex".
        EXPECT_EQ("Scorex", GameAnalytics::CustomDimension01());
        EXPECT_EQ("1.0", EventVariables::_instance->version);
    }
}

TEST(EventVariablesTest, TheStartUpWaitsWhileTimeIsStopped) {
    TestWorld t;
    t.world.LoadSceneJson(kScene);
    // The scale changes after the load, with the start-up already waiting. Three seconds of real
    // time then count for nothing, and the game second still has to run once the scale is back at
    // 1.
    Time::SetTimeScale(0);
    t.RunFor(3);
    EXPECT_TRUE(Events().empty());
    Time::SetTimeScale(1);
    t.RunFor(1.05);
    EXPECT_EQ(4u, Events().size()) << "the start-up progression, then the level start's three: "
                                   << Events().dump();
}

// The social service's own screen hides the game: time stops until it is handed back.
TEST(EventVariablesTest, TheSocialServiceHidingTheGameStopsTime) {
    TestWorld t;
    t.world.LoadSceneJson(kScene);
    t.RunFrames(1);
    // The stop goes through the time scale, so the start-up's game second would wait along with
    // the game.
    SocialSdk::SetGameShown(false);
    EXPECT_EQ(0.0f, Time::TimeScale());
    SocialSdk::SetGameShown(true);
    EXPECT_EQ(1.0f, Time::TimeScale());
}

TEST(EventVariablesTest, AFailedSocialStartIsLoggedAndEventsStillGo) {
    TestWorld t;
    ScopedSettings settings(R"({"social": {"initDelay": 0.1, "initFails": true}})");
    SdkLogCapture log;
    // The failure arrives after 0.1 s and the run ends past the game second. The two social events
    // are LevelStart and Test, sent although the app was not activated.
    t.world.LoadSceneJson(kScene);
    t.RunFor(1.1);
    EXPECT_EQ(1, log.Count("Failed to Initialize the social SDK"));
    EXPECT_EQ(0, CountCalls("social", "activateApp"));
    EXPECT_EQ(2, CountCalls("social", "logAppEvent"));
}

TEST(EventVariablesTest, TheRemoteValueIsReadOnceTheConfigurationIsThere) {
    TestWorld t;
    ScopedSettings settings(
        R"({"gameAnalytics": {"remoteConfigDelay": 0.5, "remoteConfigs": {"VALUE": "42"}}})");
    t.world.LoadSceneJson(kScene);
    // One frame is far short of the 0.5 s the configuration takes, so the first call comes too
    // early. The second, another 0.6 s later, finds it there.
    t.RunFrames(1);
    EventVariables::_instance->RemoteValueGA();
    EXPECT_EQ("", EventVariables::_instance->ValueForXX());
    t.RunFor(0.6);
    EventVariables::_instance->RemoteValueGA();
    EXPECT_EQ("42", EventVariables::_instance->ValueForXX());
}

}  // namespace
}  // namespace ss::test
