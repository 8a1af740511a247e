#include "platform/log/log.h"

#include <cstdio>
#include <set>

namespace ss {
namespace {
LogLevel g_level = LogLevel::Info;
std::function<void(LogLevel, const std::string&)> g_sink;
std::set<std::string> g_saidOnce;
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
        default:
            return "";
    }
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line) {
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", Prefix(level), line.c_str());
}
void Log::SetLevel(LogLevel level) { g_level = level; }
LogLevel Log::Level() { return g_level; }
bool Log::FirstTime(const std::string& line) { return g_saidOnce.insert(line).second; }
void Log::ForgetSaidOnce() { g_saidOnce.clear(); }
void Log::SetSink(std::function<void(LogLevel, const std::string&)> sink) { g_sink = std::move(sink); }

}  // namespace ss
