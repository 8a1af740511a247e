#pragma once
// The app-event part of the social service. A local stand-in: every call is recorded (see
// SdkServices). Initialising completes after a delay of real time, then the init-complete
// handlers run once, in order; settings:
//   "social": {"appId": "...", "initDelay": 0.2, "initFails": false}
// With initFails the service stays uninitialised and the handlers still run (they ask
// IsInitialized). Events logged before or without initialisation are recorded all the same.
// The service's own screens can hide the game and give it back: SetGameShown, a developer hook
// here, tells every game-shown handler. Process-wide; main thread only.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace ss {

class SocialSdk {
 public:
    using InitHandler = std::function<void()>;
    using GameShownHandler = std::function<void(bool isGameShown)>;

    static bool IsInitialized();
    static bool IsInitializing();
    // A call while already initialising only adds its handlers to the pending ones.
    static void Init(InitHandler onInitComplete, GameShownHandler onGameShown);
    static void ActivateApp();
    // parameters: a JSON object of named integers, numbers and texts.
    static void LogAppEvent(const std::string& name, float valueToSum, const nlohmann::json& parameters);

    // The service's screen covered the game (false) or handed it back (true).
    static void SetGameShown(bool shown);

    static void Reset();
};

}  // namespace ss
