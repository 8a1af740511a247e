/*
 * Stands in for an analytics service by writing each event to the SDK record instead of sending
 * it. Initialize sets the state to initialised at once and queues a timer that makes the remote
 * configuration available later; until then lookups return the caller's default. The custom
 * dimension is shared state that both kinds of event attach as it stands at the moment of the
 * call.
 */
#include "platform/sdk/game_analytics.h"

#include <nlohmann/json.hpp>

#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk_clock.h"
#include "platform/sdk/sdk_services.h"

namespace ss {
using nlohmann::json;

namespace {

constexpr const char* kService = "gameAnalytics";
constexpr float kDefaultRemoteConfigDelay = 1.0f;  // real seconds

struct State {
    bool initialized = false;
    // Separate from initialized, because the configuration arrives only after its delay; it is
    // what unlocks the configured values.
    bool remoteConfigsReady = false;
    std::string dimension01;
};

State& S() {
    static State s;
    return s;
}

// Events before initialising still reach the record, as a real service would queue them.
void NoteEarly() {
    if (!S().initialized) Log::WarnOnce("gameAnalytics: event before Initialize");
}

}  // namespace

// Recorded before the early return, with "again" telling a repeat from the first call. Only the
// first call queues the timer, so the ready notification is not repeated.
void GameAnalytics::Initialize() {
    State& s = S();
    SdkServices::RecordCall(
        kService, "initialize",
        {{"gameKey", Settings::GetString("gameAnalytics.gameKey")}, {"again", s.initialized}});
    if (s.initialized) return;
    s.initialized = true;
    SdkClock::After(Settings::GetFloat("gameAnalytics.remoteConfigDelay", kDefaultRemoteConfigDelay),
                    SdkTime::Real, [] {
                        S().remoteConfigsReady = true;
                        SdkServices::RecordNotification(kService, "remoteConfigsReady");
                    });
}

// The score and names are recorded as given, without checks. The dimension is the one set last, so
// SetCustomDimension01 must come before the events it should mark.
void GameAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                        const std::string& progression02, int score) {
    NoteEarly();
    SdkServices::RecordCall(kService, "progressionEvent",
                            {{"status", StatusName(status)},
                             {"progression01", progression01},
                             {"progression02", progression02},
                             {"score", score},
                             {"customDimension01", S().dimension01}});
}

void GameAnalytics::AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                     const std::string& itemType, const std::string& itemId) {
    NoteEarly();
    SdkServices::RecordCall(kService, "resourceEvent",
                            {{"flow", FlowName(flow)},
                             {"currency", currency},
                             {"amount", amount},
                             {"itemType", itemType},
                             {"itemId", itemId},
                             {"customDimension01", S().dimension01}});
}

// Affects later events only; those already recorded keep the dimension they had.
void GameAnalytics::SetCustomDimension01(const std::string& dimension) {
    S().dimension01 = dimension;
    SdkServices::RecordCall(kService, "setCustomDimension01", {{"dimension", dimension}});
}

const std::string& GameAnalytics::CustomDimension01() { return S().dimension01; }

bool GameAnalytics::IsRemoteConfigsReady() {
    SdkServices::RecordQuery(kService, "isRemoteConfigsReady", json::object(), S().remoteConfigsReady);
    return S().remoteConfigsReady;
}

// Falls back to the default when the configuration is not ready, the section is missing or
// malformed, or the key is absent. The query is recorded in every case, with the value actually
// returned.
std::string GameAnalytics::GetRemoteConfigsValueAsString(const std::string& key,
                                                         const std::string& defaultValue) {
    std::string value = defaultValue;
    if (S().remoteConfigsReady) {
        const json& all = Settings::All();
        const json* configs = nullptr;
        if (all.contains("gameAnalytics") && all["gameAnalytics"].is_object() &&
            all["gameAnalytics"].contains("remoteConfigs"))
            configs = &all["gameAnalytics"]["remoteConfigs"];
        if (configs && configs->is_object() && configs->contains(key)) {
            const json& v = (*configs)[key];
            // Strings are taken without their JSON quotes, and other types as JSON text: both "1"
            // and 1 in the settings give the text 1, and true gives "true".
            value = v.is_string() ? v.get<std::string>() : v.dump();
        }
    }
    SdkServices::RecordQuery(kService, "getRemoteConfigsValueAsString",
                             {{"key", key}, {"default", defaultValue}}, value);
    return value;
}

const char* GameAnalytics::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumerators. The switch has no default case, so
    // compilers that check for it can warn when a new status is not handled.
    return "Start";
}

const char* GameAnalytics::FlowName(ResourceFlow flow) {
    return flow == ResourceFlow::Source ? "Source" : "Sink";
}

// Also clears the initialised flag, so the next Initialize counts as a first one and queues the
// configuration timer again.
void GameAnalytics::Reset() { S() = State{}; }

}  // namespace ss
