/*
 * Keeps one process-wide State behind S() and records SetAppId and Init through SdkServices.
 * SetAppId has to come before Init, because only Init checks both values and sets started; an app
 * id given later does not start the service until Init is called again.
 */
#include "platform/sdk/install_attribution.h"

#include "platform/log/log.h"
#include "platform/sdk/sdk_services.h"

namespace ss {
namespace {

constexpr const char* kService = "attribution";

struct State {
    std::string appId;
    std::string receiver;
    bool started = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void InstallAttribution::SetAppId(const std::string& appId) {
    S().appId = appId;
    SdkServices::RecordCall(kService, "setAppId", {{"appId", appId}});
}

void InstallAttribution::Init(const std::string& devKey, const std::string& callbackReceiver) {
    State& s = S();
    // Stored and recorded ahead of the check below, so a refused Init still shows in the recording
    // and in CallbackReceiver.
    s.receiver = callbackReceiver;
    SdkServices::RecordCall(kService, "init", {{"devKey", devKey}, {"callbackReceiver", callbackReceiver}});
    if (s.appId.empty() || devKey.empty()) {
        // A real service would refuse to start; the game carries on without attribution.
        Log::Warn("attribution: not started, the app id or developer key is empty");
        return;
    }
    s.started = true;
}

bool InstallAttribution::IsStarted() { return S().started; }
const std::string& InstallAttribution::CallbackReceiver() { return S().receiver; }

void InstallAttribution::Reset() { S() = State{}; }

}  // namespace ss
