#pragma once
// The install-attribution service. A local stand-in: the calls are recorded (see SdkServices)
// and the service counts as started once it has an app id and Init was called with a developer
// key. Process-wide; main thread only.
#include <string>

namespace ss {

class InstallAttribution {
 public:
    static void SetAppId(const std::string& appId);
    // callbackReceiver: the name of the scene object the service reports back to.
    static void Init(const std::string& devKey, const std::string& callbackReceiver);
    static bool IsStarted();
    static const std::string& CallbackReceiver();

    static void Reset();
};

}  // namespace ss
