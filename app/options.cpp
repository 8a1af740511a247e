/*
 * Turns the command line into an Options value in one pass from left to right. Parse starts from
 * the defaults and each flag overwrites its own fields, so the last value of a repeated flag wins.
 * Flags with an argument fetch it through two local helpers, the numeric one checking it with
 * ParseDouble. The first bad flag ends the pass with an error text and no Options, so a caller
 * never gets half-filled settings.
 */
#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ss {
namespace {
// The whole string has to be a number: strtod leaves end at the first character it can't read, so
// "5x" stops at the x and fails. An empty string stops at its terminator as if fully read, so it
// needs its own test.
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}
// Names match exactly, in lower case; for anything else the nullopt becomes Parse's error.
std::optional<LogLevel> LevelNamed(const std::string& s) {
    if (s == "error") return LogLevel::Error;
    if (s == "warn") return LogLevel::Warn;
    if (s == "info") return LogLevel::Info;
    if (s == "debug") return LogLevel::Debug;
    return std::nullopt;
}
}  // namespace

const char* Options::Usage() {
    return "usage: somersault [--headless] [--window WxH] [--fullscreen] [--mute] [--frame-rate F]\n"
           "                  [--seconds S] [--seed N] [--data-dir DIR] [--config FILE] [--content DIR]\n"
           "                  [--input FILE] [--report FILE|-] [--screenshot FILE --at SECONDS]\n"
           "                  [--log-level error|warn|info|debug]\n"
           "       somersault --bot [--levels A-B] [--name NAME] [--seed N] [--content DIR] [--data-dir "
           "DIR]\n"
           "                        [--log-level LEVEL]\n";
}

std::optional<Options> Options::Parse(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Takes the word after the flag and moves i past it, so the loop doesn't read it as a
        // flag. The word itself isn't inspected, which lets --report take "-".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // min is inclusive: --seconds 0 passes, --frame-rate 0.5 fails. On failure out may already
        // be overwritten, which doesn't matter because the callers then drop the whole Options.
        auto number = [&](double& out, double min) {
            std::string v;
            if (!value(v)) return false;
            if (!ParseDouble(v, out) || out < min) {
                error = flag + ": not a valid number: " + v;
                return false;
            }
            return true;
        };
        std::string v;
        double d = 0;
        if (flag == "--headless")
            o.headless = true;
        else if (flag == "--fullscreen")
            o.fullscreen = true;
        else if (flag == "--mute")
            o.mute = true;
        else if (flag == "--log-level") {
            if (!value(v)) return std::nullopt;
            const std::optional<LogLevel> level = LevelNamed(v);
            if (!level) {
                error = "--log-level: expected error, warn, info or debug, got " + v;
                return std::nullopt;
            }
            o.logLevel = *level;
        } else if (flag == "--window") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The last %c catches leftovers: "540x960" fills three fields and passes, "540x960p"
            // fills four and fails. Each side must be at least 64.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64) {
                error = "--window: expected WIDTHxHEIGHT, got " + v;
                return std::nullopt;
            }
            o.windowWidth = w;
            o.windowHeight = h;
            o.windowRequested = true;
        } else if (flag == "--frame-rate") {
            if (!number(o.frameRate, 1)) return std::nullopt;
        } else if (flag == "--seconds") {
            if (!number(o.seconds, 0)) return std::nullopt;
            o.secondsGiven = true;
        } else if (flag == "--at") {
            if (!number(o.screenshotAt, 0)) return std::nullopt;
        } else if (flag == "--seed") {
            if (!number(d, 0)) return std::nullopt;
            // The fraction is cut off: 7.9 gives seed 7.
            o.seed = static_cast<unsigned>(d);
        } else if (flag == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (flag == "--config") {
            if (!value(o.configFile)) return std::nullopt;
        } else if (flag == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (flag == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
        } else if (flag == "--report") {
            if (!value(o.reportFile)) return std::nullopt;
        } else if (flag == "--bot") {
            o.bot = true;
        } else if (flag == "--levels") {
            if (!value(v)) return std::nullopt;
            int a = 0, b = 0;
            char dash = 0, extra = 0;
            const int n = std::sscanf(v.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
            // A single number is a range of one: "3" gives levels 3 to 3. "2-5" fills three fields
            // and passes; "3-", "5-2" and "-1" end in the error below.
            if (n == 1 && a >= 0)
                b = a;
            else if (n != 3 || dash != '-' || a < 0 || b < a) {
                error = "--levels: expected A-B or N, got " + v;
                return std::nullopt;
            }
            o.firstLevel = a;
            o.lastLevel = b;
        } else if (flag == "--name") {
            if (!value(o.botName)) return std::nullopt;
        } else if (flag == "--screenshot") {
            if (!value(o.screenshotFile)) return std::nullopt;
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace ss
