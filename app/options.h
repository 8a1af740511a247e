#pragma once
#include <optional>
#include <string>

#include "platform/log/log.h"

namespace ss {

// Command-line flags of the game executable.
struct Options {
    bool headless = false;
    bool windowRequested = false;  // --window given: never fall back to headless silently
    int windowWidth = 540, windowHeight = 960;
    bool fullscreen = false;
    bool mute = false;
    double frameRate = 60;      // headless: simulated frames per second
    double seconds = 10;        // headless: session length in real (simulated) seconds
    bool secondsGiven = false;  // --seconds given: a windowed run ends after that much real time too
    unsigned seed = 1;
    std::string dataDir;  // empty: the default data directory
    std::string configFile;
    std::string contentDir;
    std::string inputFile;
    std::string reportFile;  // "-" for stdout
    std::string screenshotFile;
    double screenshotAt = 1.0;
    LogLevel logLevel = LogLevel::Warn;  // --log-level: what reaches stderr
    bool bot = false;     // --bot: the level bot plays levels from a fresh store (or --data-dir's)
    int firstLevel = 0;   // --levels A-B (or N): which levels the bot plays
    int lastLevel = -1;   // -1: to the last level of the scene
    std::string botName;  // --name: the player name the bot plays under (empty: the game's own)

    // Parses argv; on a bad flag returns nullopt and sets error to one line for stderr.
    static std::optional<Options> Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
};

}  // namespace ss
