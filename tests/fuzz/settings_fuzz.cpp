// Settings (content/settings.json and --config): any JSON document merged over the defaults,
// then read the way the game reads it: every value by its dotted path as each type, the HTTP
// limits, and the SDK stand-ins started and run for a few seconds on those settings.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "json_mutator.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/net/http_limits.h"
#include "platform/sdk/ad_service.h"
#include "platform/sdk/game_analytics.h"
#include "platform/sdk/install_attribution.h"
#include "platform/sdk/sdk_services.h"
#include "platform/sdk/social_sdk.h"

namespace {

void ReadEverything(const nlohmann::json& node, const std::string& path) {
    if (!path.empty()) {
        ss::Settings::GetString(path, "x");
        ss::Settings::GetInt(path, 1);
        ss::Settings::GetFloat(path, 1);
        ss::Settings::GetBool(path, true);
    }
    if (node.is_object())
        for (auto it = node.begin(); it != node.end(); ++it)
            ReadEverything(it.value(), path.empty() ? it.key() : path + "." + it.key());
}

}  // namespace

SS_JSON_MUTATOR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ss::Log::SetLevel(ss::LogLevel::Off);
        return true;
    }();
    (void)quiet;
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;  // refused as the file it came in
    ss::Settings::Clear();
    ss::Settings::Merge(doc);
    ReadEverything(ss::Settings::All(), "");
    ss::HttpLimits::FromSettings();

    ss::SdkServices::ResetAll();
    ss::World world;
    ss::AdService::SetSdkKey(ss::Settings::GetString("ads.sdkKey"));
    ss::AdService::InitializeSdk();
    const std::string interstitial = ss::Settings::GetString("ads.interstitialAdUnitId");
    const std::string rewarded = ss::Settings::GetString("ads.rewardedAdUnitId");
    ss::AdService::LoadInterstitial(interstitial);
    ss::AdService::LoadRewardedAd(rewarded);
    ss::GameAnalytics::Initialize();
    ss::SocialSdk::Init([] {}, [](bool) {});
    ss::InstallAttribution::SetAppId(ss::Settings::GetString("attribution.appId"));
    ss::InstallAttribution::Init(ss::Settings::GetString("attribution.devKey"),
                                 ss::Settings::GetString("attribution.receiver"));
    for (int frame = 0; frame < 240; ++frame) {
        world.Frame(1.0 / 30);
        if (frame == 60) {
            ss::AdService::ShowInterstitial(interstitial);
            ss::AdService::ShowRewardedAd(rewarded);
            ss::AdService::GetVariableString("interstitial_timer", "0");
            ss::GameAnalytics::GetRemoteConfigsValueAsString("VALUE", "0");
        }
    }
    ss::SdkServices::ResetAll();
    return 0;
}
