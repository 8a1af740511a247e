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

 private:
    template <class... A>
    static void Emit(LogLevel level, const A&... a) {
        if (level < Level()) return;
        std::ostringstream s;
        (s << ... << a);
        Write(level, s.str());
    }
};

}  // namespace ss
