#pragma once
// What the game asks of the device it runs on: network reachability, the system language, the
// application version, opening a web page in the system browser and the vibrator. Main thread only; all state
// is process-wide and Reset() puts it back to the start-up defaults.
#include <functional>
#include <string>
#include <string_view>

namespace ss {

class Device {
 public:
    // Whether the network is thought reachable. A setting for now (default true): nothing probes.
    static bool IsReachable();
    static void SetReachable(bool reachable);

    // The system language as one of the 43 English names ("English", "Turkish",
    // "ChineseSimplified", ..., "Unknown"): the override when one is set, else the first
    // non-empty of LC_ALL, LC_MESSAGES and LANG, read on every call.
    static std::string SystemLanguage();
    // Maps a locale name such as "tr_TR.UTF-8", "pt_BR", "sr_RS@latin" or "zh-Hant-TW" to its
    // English name; "C", "POSIX", "" and languages outside the list give "Unknown".
    static std::string LanguageFromLocale(std::string_view locale);
    // Makes SystemLanguage() answer `name` (one of the names above); "" removes the override.
    static void SetLanguageOverride(const std::string& name);

    // The version shown to services and the player. A setting, default "1.0".
    static std::string ApplicationVersion();
    static void SetApplicationVersion(const std::string& version);

    // Opens an http:// or https:// URL (scheme in any case, a host, no spaces or control
    // characters) in the system browser: xdg-open is started directly, without a shell, and not
    // waited for. Anything else is refused with a log line. Returns true when the URL was handed
    // on; only then does it become LastOpenedURL().
    static bool OpenURL(const std::string& url);
    static const std::string& LastOpenedURL();
    // Replaces the browser for accepted URLs (headless runs, tests); its result is OpenURL's.
    // An empty function restores the system browser.
    static void SetOpenURLHandler(std::function<bool(const std::string&)> handler);

    // A short buzz of the phone's vibrator, in milliseconds (clamped to 1..1000). A desktop has
    // none, so here the buzz is only counted, which is what tests see.
    static void Vibrate(int milliseconds);
    static int VibrationCount();
    static int LastVibrationMs();

    static void Reset();
};

}  // namespace ss
