/*
 * Sends level and reward events to the analytics services and keeps a readable digest line for
 * each one. Scene start brings the services up and launches a routine that waits one game second
 * before its first events. The level and reward methods work out a level number from the stored
 * one, then go through three helpers, for social, progression and resource events, which send
 * first and record afterwards. The digest is process-wide and spans scene loads until it is
 * cleared, while the instance pointer follows the object created last.
 */
#include "game/ads/EventVariables.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/flow/PrefManager.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/game_analytics.h"
#include "platform/sdk/install_attribution.h"
#include "platform/sdk/social_sdk.h"

namespace ss {
using nlohmann::json;

EventVariables* EventVariables::_instance = nullptr;

namespace {

// Fixed values the dashboards are built on.
constexpr int kProgressionScore = 1500;
constexpr int kStartUpScore = 0;
constexpr float kValueToSum = 1.0f;
constexpr float kResourceAmount = 0.0f;
constexpr const char* kItemId = "Test";
constexpr const char* kLevelCountKey = "LevelCount";
constexpr float kStartUpDelay = 1.0f;  // game seconds after the scene load

std::vector<std::string>& Digest() {
    static std::vector<std::string> lines;
    return lines;
}

// Folds the parts into one stream, so numbers take its default format: a float 0.0 shows as "0",
// as in "resource Source RWStart 0 1 Test".
template <class... A>
void Note(const A&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    Log::Debug("analytics: ", s.str());
    Digest().push_back(s.str());
}

int Level() { return PrefManager::GetLevel(); }

// One named parameter of a social event: the value sent and how the digest shows it.
struct Param {
    const char* key;
    json value;
    std::string shown;
};

Param Int(const char* key, int v) { return {key, v, std::to_string(v)}; }
Param Str(const char* key, const std::string& v) { return {key, v, v}; }
// A time goes out as a plain number, written as short as the float allows.
Param Seconds(const char* key, float v) {
    // The shortest text that reads back as the same float is parsed as a double, so 12.3f goes out
    // as 12.3 and not as 12.300000190734863. The copy into a string adds the terminating zero that
    // strtod needs and to_chars does not write.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // The stream keeps six significant digits, so the digest can be rounder than the value sent:
    // 123.4567 shows as 123.457.
    std::ostringstream shown;
    shown << v;
    return {key, ec == std::errc{} ? json(std::strtod(std::string(buf, end).c_str(), nullptr)) : json(v),
            shown.str()};
}

// The social event first, then its game-analytics twin: the order the dashboards expect.
void Social(const std::string& name, std::initializer_list<Param> params) {
    json parameters = json::object();
    std::ostringstream s;
    s << name;
    for (const Param& p : params) {
        parameters[p.key] = p.value;
        s << ' ' << p.key << '=' << p.shown;
    }
    SocialSdk::LogAppEvent(name, kValueToSum, parameters);
    Note(s.str());
}

void Progression(ProgressionStatus status, const std::string& p1, const std::string& p2, int score) {
    GameAnalytics::AddProgressionEvent(status, p1, p2, score);
    Note("progression ", GameAnalytics::StatusName(status), ' ', p1, ' ', p2, " score=", score);
}

// The event name takes the currency slot and a number the item type, because the amount is fixed
// at 0 and tells the events apart in no way.
void Resource(const std::string& currency, const std::string& itemType) {
    GameAnalytics::AddResourceEvent(ResourceFlow::Source, currency, kResourceAmount, itemType, kItemId);
    Note("resource Source ", currency, ' ', kResourceAmount, ' ', itemType, ' ', kItemId);
}

// The social service's start-up answers, process-wide: they outlive the scene that asked.
void InitCallback() {
    if (SocialSdk::IsInitialized())
        SocialSdk::ActivateApp();
    else
        Log::Warn("Failed to Initialize the social SDK");
}

// Scale 0 also holds the start-up delay, which counts game seconds.
void OnHideUnity(bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

}  // namespace

SS_REGISTER(EventVariables, Behaviour) {
    c.Field("version", &EventVariables::version);
    c.Operation("LevelStart", &EventVariables::LevelStart);
    c.Operation("LogTestEvent", &EventVariables::LogTestEvent);
    c.Operation("LevelFail", &EventVariables::LevelFail);
    c.Operation("LevelComplete", &EventVariables::LevelComplete);
    c.Operation("RemoteValueGA", &EventVariables::RemoteValueGA);
}

SS_STATIC_RESET(EventVariables) {
    EventVariables::_instance = nullptr;
    Digest().clear();
}

const std::vector<std::string>& EventVariables::Logged() { return Digest(); }
void EventVariables::ClearLogged() { Digest().clear(); }

void EventVariables::OnCreate() { _instance = this; }

void EventVariables::OnDestroy() {
    // A newer scene's object may already have taken the pointer; an older one destroyed after it
    // must not clear it.
    if (_instance == this) _instance = nullptr;
}

void EventVariables::OnStart() {
    GameAnalytics::Initialize();
    // After the first scene load the social service is already up: only the activation is new.
    if (SocialSdk::IsInitialized())
        SocialSdk::ActivateApp();
    else
        SocialSdk::Init(InitCallback, OnHideUnity);
    InstallAttribution::SetAppId(Settings::GetString("attribution.appId"));
    InstallAttribution::Init(Settings::GetString("attribution.devKey"),
                             Settings::GetString("attribution.receiver"));
    StartRoutine(StartUp());
}

Routine EventVariables::StartUp() {
    version = Device::ApplicationVersion();
    co_await WaitGameSeconds(kStartUpDelay);
    // With version 1.2, LevelCount 0 and stored level 0 the digest gets, in this order:
    // "progression Start 1.2 0 score=0", "LevelStart fb_level=1", "progression Start LevelStart 1
    // score=1500", "Test TestParameter=0".
    Progression(ProgressionStatus::Start, version, std::to_string(Prefs::GetInt(kLevelCountKey)),
                kStartUpScore);
    LevelStart();
    GameAnalytics::SetCustomDimension01("TestDimension");
    GameAnalytics::SetCustomDimension01("Scorex");
}

void EventVariables::LevelStart() {
    // A stored 0 is reported as 1. Saturating keeps a level at the int maximum there, where a
    // plain + 1 would be signed overflow, which is undefined.
    const int level = SaturatingAdd(Level(), 1);
    Social("LevelStart", {Int("fb_level", level)});
    Progression(ProgressionStatus::Start, "LevelStart", std::to_string(level), kProgressionScore);
    LogTestEvent();
}

void EventVariables::LogTestEvent() { Social("Test", {Int("TestParameter", Prefs::GetInt(kLevelCountKey))}); }

// The stored level still names the level just won, so the one reported is the next one.
void EventVariables::LevelComplete(float time) {
    const int level = SaturatingAdd(Level(), 2);
    Social("LevelComplete", {Int("fb_level", level), Seconds("fb_description", time)});
    Progression(ProgressionStatus::Complete, "LevelComplete", std::to_string(level), kProgressionScore);
}

void EventVariables::LevelFail(float time) {
    const int level = SaturatingAdd(Level(), 1);
    Social("LevelFail", {Int("fb_level", level), Seconds("fb_description", time)});
    Progression(ProgressionStatus::Fail, "LevelFail", std::to_string(level), kProgressionScore);
}

void EventVariables::RWStart(int /*giftValue*/) {
    const int level = SaturatingAdd(Level(), 1);
    Social("RWStart", {Int("fb_level", level), Str("fb_description", "Test")});
    Resource("RWStart", std::to_string(level));
}

void EventVariables::RWComplete(int giftValue) {
    const int level = SaturatingAdd(Level(), 1);
    Social("RWComplete", {Int("fb_level", level), Int("fb_description", giftValue)});
    Resource("RWComplete", std::to_string(level));
}

// The number passed in goes out as the level; the stored level is not read here.
void EventVariables::IntersititalTimer(int giftValue) {
    Social("IntersititalTimer", {Int("fb_level", giftValue)});
    Resource("IntersititalTimer", std::to_string(giftValue));
}

// Until the configuration is ready the earlier value stays, empty at first; once it is, a missing
// "VALUE" gives "1".
void EventVariables::RemoteValueGA() {
    if (GameAnalytics::IsRemoteConfigsReady())
        valueForXX = GameAnalytics::GetRemoteConfigsValueAsString("VALUE", "1");
}

}  // namespace ss
