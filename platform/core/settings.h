#pragma once
// Settings of the installation: service addresses, SDK keys and modes, remote-variable
// defaults. Read from content/settings.json, then merged with the file given by --config.
// Values are looked up by dotted path ("community.url"); a missing or mistyped value gives the
// caller's default and is never fatal.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ss {

class Settings {
 public:
    // False (and a log line) when the file cannot be read or parsed; the old values stay.
    static bool LoadFile(const std::string& path);
    // Objects merge key by key; other values replace.
    static void Merge(const nlohmann::json& values);
    static void Clear();

    static std::string GetString(const std::string& path, const std::string& fallback = "");
    static int GetInt(const std::string& path, int fallback = 0);
    static float GetFloat(const std::string& path, float fallback = 0);
    static bool GetBool(const std::string& path, bool fallback = false);
    static const nlohmann::json& All();
};

}  // namespace ss
