#pragma once
// The game-analytics service: progression and resource events, custom dimension 01 and the
// remote configuration. A local stand-in: every call is recorded (see SdkServices) and the
// remote configuration comes from the settings:
//   "gameAnalytics": {"gameKey": "...", "secretKey": "...",
//                     "remoteConfigDelay": 1.0,          real seconds after Initialize
//                     "remoteConfigs": {"VALUE": "1"}}    text values
// Events sent before Initialize are recorded all the same (and logged once). Initialising again
// is recorded and changes nothing. Process-wide; main thread only.
#include <string>

namespace ss {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };

class GameAnalytics {
 public:
    static void Initialize();

    static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02, int score);
    static void AddResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                 const std::string& itemType, const std::string& itemId);
    // Each call replaces the dimension sent with later events.
    static void SetCustomDimension01(const std::string& dimension);
    static const std::string& CustomDimension01();

    // True once the remote configuration has arrived (remoteConfigDelay after Initialize).
    static bool IsRemoteConfigsReady();
    // The configured text of key, or defaultValue when not ready or not configured.
    static std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue);

    static const char* StatusName(ProgressionStatus status);
    static const char* FlowName(ResourceFlow flow);

    static void Reset();
};

}  // namespace ss
