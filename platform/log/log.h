#pragma once
// Developer log: plain lines on stderr, never shown to the player. Tests may capture lines.
#include <functional>
#include <sstream>
#include <string>

namespace ss {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

class Log {
 public:
    static void Write(LogLevel level, const std::string& line);
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Replaces the stderr sink (nullptr restores it). Used by tests to read log lines.
    static void SetSink(std::function<void(LogLevel, const std::string&)> sink);

    template <class... A>
    static void Debug(const A&... a) {
        Emit(LogLevel::Debug, a...);
    }
    template <class... A>
    static void Info(const A&... a) {
        Emit(LogLevel::Info, a...);
    }
    template <class... A>
    static void Warn(const A&... a) {
        Emit(LogLevel::Warn, a...);
    }
    template <class... A>
    static void Error(const A&... a) {
        Emit(LogLevel::Error, a...);
    }
    // A warning said once per run: a missing scene reference that is looked for every frame
    // shows up once, not every frame and not again after each scene load. Lines are told apart by
    // their text, so name the object where each one deserves its own line; keep changing values
    // (times, counts) out of such lines.
    template <class... A>
    static void WarnOnce(const A&... a) {
        if (LogLevel::Warn < Level()) return;
        std::ostringstream s;
        (s << ... << a);
        if (FirstTime(s.str())) Write(LogLevel::Warn, s.str());
    }
    // Forgets what WarnOnce has said, so each test hears its own warnings.
    static void ForgetSaidOnce();

 private:
    static bool FirstTime(const std::string& line);
    template <class... A>
    static void Emit(LogLevel level, const A&... a) {
        if (level < Level()) return;
        std::ostringstream s;
        (s << ... << a);
        Write(level, s.str());
    }
};

}  // namespace ss
