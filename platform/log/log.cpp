/*
 * Holds the log's level, its optional sink and the set of lines already said once. The templates
 * in the header build a line and compare its level, then Write sends it to the sink or to stderr.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace ss {
namespace {
LogLevel g_level = LogLevel::Info;
std::function<void(LogLevel, const std::string&)> g_sink;
std::set<std::string> g_saidOnce;
// The first scene loads on another thread while the window opens, and both may log once.
std::mutex g_saidOnceMutex;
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

// Applies no level filter itself: a direct call is written whatever SetLevel chose.
void Log::Write(LogLevel level, const std::string& line) {
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", Prefix(level), line.c_str());
}
void Log::SetLevel(LogLevel level) { g_level = level; }
LogLevel Log::Level() { return g_level; }
// Test and insert happen under one lock, so of two threads with the same line only one gets true.
// The lock is released before the caller writes.
bool Log::FirstTime(const std::string& line) {
    const std::lock_guard<std::mutex> lock(g_saidOnceMutex);
    return g_saidOnce.insert(line).second;
}
void Log::ForgetSaidOnce() {
    const std::lock_guard<std::mutex> lock(g_saidOnceMutex);
    g_saidOnce.clear();
}
void Log::SetSink(std::function<void(LogLevel, const std::string&)> sink) { g_sink = std::move(sink); }

}  // namespace ss
