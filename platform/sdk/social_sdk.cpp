/*
 * Simulates start-up and event logging for the social service on one process-wide State. Init
 * queues its handlers and schedules CompleteInit on SdkClock, which settles the result, records it
 * and then runs the queue. Nothing completes inside Init itself, since the clock runs callbacks in
 * a later frame.
 */
#include "platform/sdk/social_sdk.h"

#include <vector>

#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk_clock.h"
#include "platform/sdk/sdk_services.h"

namespace ss {
using nlohmann::json;

namespace {

constexpr const char* kService = "social";
constexpr float kDefaultInitDelay = 0.2f;  // real seconds

struct State {
    bool initialized = false;
    bool initializing = false;
    std::vector<SocialSdk::InitHandler> pendingInit;
    std::vector<SocialSdk::GameShownHandler> gameShown;
};

State& S() {
    static State s;
    return s;
}

void CompleteInit() {
    State& s = S();
    s.initializing = false;
    const bool fails = Settings::GetBool("social.initFails", false);
    s.initialized = !fails;
    SdkServices::RecordNotification(kService, "initComplete", {{"initialized", s.initialized}});
    // The flags are settled and the queue is emptied before any handler runs, so a handler can ask
    // IsInitialized or call Init again; that call starts a new round instead of growing the list
    // being walked.
    std::vector<SocialSdk::InitHandler> handlers;
    handlers.swap(s.pendingInit);
    for (auto& h : handlers)
        if (h) h();
}

}  // namespace

bool SocialSdk::IsInitialized() {
    // Asking is itself recorded, with its answer; IsInitializing leaves no record.
    SdkServices::RecordQuery(kService, "isInitialized", json::object(), S().initialized);
    return S().initialized;
}

bool SocialSdk::IsInitializing() { return S().initializing; }

void SocialSdk::Init(InitHandler onInitComplete, GameShownHandler onGameShown) {
    State& s = S();
    SdkServices::RecordCall(kService, "init", {{"appId", Settings::GetString("social.appId")}});
    // An empty handler may be queued, as CompleteInit skips it. Game-shown handlers are filtered
    // here instead, because SetGameShown calls them unchecked.
    s.pendingInit.push_back(std::move(onInitComplete));
    if (onGameShown) s.gameShown.push_back(std::move(onGameShown));
    if (s.initializing) return;
    s.initializing = true;
    SdkClock::After(Settings::GetFloat("social.initDelay", kDefaultInitDelay), SdkTime::Real, CompleteInit);
}

void SocialSdk::ActivateApp() {
    if (!S().initialized) Log::Warn("social: app activation before the service is initialised");
    SdkServices::RecordCall(kService, "activateApp");
}

void SocialSdk::LogAppEvent(const std::string& name, float valueToSum, const json& parameters) {
    SdkServices::RecordCall(kService, "logAppEvent",
                            {{"name", name}, {"valueToSum", valueToSum}, {"parameters", parameters}});
}

void SocialSdk::SetGameShown(bool shown) {
    SdkServices::RecordNotification(kService, "gameShown", {{"isGameShown", shown}});
    // Works on a copy, so a handler that calls Init may add to the list during the loop.
    const std::vector<GameShownHandler> handlers = S().gameShown;
    for (const auto& h : handlers) h(shown);
}

void SocialSdk::Reset() { S() = State{}; }

}  // namespace ss
