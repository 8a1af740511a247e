#pragma once
// One run of wrk against one server instance, with one of our Lua scripts and the shared report
// (wrk/report.lua) appended: requests, rate, latency percentiles, socket errors and the script's
// own counters, read back from the one line the report writes.
#include <map>
#include <string>

namespace ss::load {

struct WrkResult {
    bool ok = false;
    std::string error;
    double seconds = 0;
    long requests = 0;
    double p50Ms = 0, p99Ms = 0;
    long socketErrors = 0;  // connect, read, write, timeout
    long badStatus = 0;     // answers outside 200-399
    std::map<std::string, long> counters;

    double PerSecond() const { return seconds > 0 ? requests / seconds : 0; }
    long Counter(const std::string& name) const {
        auto it = counters.find(name);
        return it == counters.end() ? 0 : it->second;
    }
};

struct WrkRun {
    std::string url;     // http://127.0.0.1:PORT
    std::string script;  // wrk/NAME.lua under the scripts folder
    int threads = 2;     // one connection each, so a thread's answers come in its request order
    double seconds = 5;
    std::map<std::string, std::string> environment;  // read by the script through os.getenv

    // Starts wrk; Wait() gives the result. Two runs may go at once (one per instance).
    bool Start();
    WrkResult Wait();

 private:
    int pid_ = -1;
    int out_ = -1;
};

// The folder of the Lua scripts (the source tree's bench/server_load/wrk).
std::string WrkScriptDir();

}  // namespace ss::load
