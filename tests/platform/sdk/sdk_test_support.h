#pragma once
// Helpers for tests of the SDK stand-ins and their callers: settings installed for one test,
// and the recorded calls and notifications read back by name.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk_services.h"

namespace ss::test {

// Settings for the life of one test; nothing leaks into the next.
class ScopedSettings {
 public:
    explicit ScopedSettings(const std::string& jsonText = "{}") { Set(jsonText); }
    ~ScopedSettings() { Settings::Clear(); }
    void Set(const std::string& jsonText) {
        Settings::Clear();
        Settings::Merge(nlohmann::json::parse(jsonText));
    }
    void Merge(const std::string& jsonText) { Settings::Merge(nlohmann::json::parse(jsonText)); }
};

// Fast, filling ads: the SDK starts 0.5 s after the request, loads take 1 s.
inline constexpr const char* kAdSettings = R"({"ads": {
    "sdkKey": "k", "sdkState": "Release",
    "interstitialAdUnitId": "i1", "rewardedAdUnitId": "r1", "bannerAdUnitId": "b1",
    "initDelay": 0.5,
    "remoteVariables": {"interstitial_timer": "45", "min_level_interstitial": "3", "skin_popup_freq": "2"},
    "interstitial": {"loadDelay": 1, "fill": true, "loadErrorCode": 204, "displayErrorCode": -23, "showSeconds": 3},
    "rewarded": {"loadDelay": 1, "fill": true, "loadErrorCode": 204, "displayErrorCode": -23,
                 "rewardSeconds": 5, "closeSeconds": 1}}})";

// Names of the records of one service, in order: calls as "name", notifications as "!name".
inline std::vector<std::string> RecordNames(const std::string& service, bool withQueries = false) {
    std::vector<std::string> out;
    for (const nlohmann::json& r : SdkServices::RecordsOf(service)) {
        if (r.contains("notification"))
            out.push_back("!" + r["notification"].get<std::string>());
        else if (withQueries || !r.contains("result"))
            out.push_back(r["call"].get<std::string>());
    }
    return out;
}

inline std::vector<std::string> Notifications(const std::string& service) {
    std::vector<std::string> out;
    for (const nlohmann::json& r : SdkServices::RecordsOf(service))
        if (r.contains("notification")) out.push_back(r["notification"].get<std::string>());
    return out;
}

// Calls of one name with their arguments, in order.
inline std::vector<nlohmann::json> CallArgs(const std::string& service, const std::string& call) {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& r : SdkServices::RecordsOf(service))
        if (r.value("call", "") == call) out.push_back(r["args"]);
    return out;
}

inline int CountCalls(const std::string& service, const std::string& call) {
    return static_cast<int>(CallArgs(service, call).size());
}

// Collects log lines while alive.
struct SdkLogCapture {
    std::vector<std::string> lines;
    SdkLogCapture() {
        Log::SetSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~SdkLogCapture() { Log::SetSink(nullptr); }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
};

}  // namespace ss::test
