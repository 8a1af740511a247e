#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/level_bot.h"

namespace ss {

struct Options;

// `somersault --bot`: the level bot plays the chosen levels headless, one after another, from a
// fresh in-memory store (the player's saved game is never touched), and prints its table.
class BotRunner {
 public:
    // Plays levels [first, last] (last -1: to the end of the list). The store and the SDK
    // services must be set up by the caller.
    // Level L is played on the random stream seed + L.
    static std::vector<BotLevelResult> Play(const std::string& contentDir, int first, int last,
                                            uint32_t seed = 1);
    // Runs Play on its own fresh store and prints the table; 0 when every level was won, 1 otherwise.
    static int Run(const Options& options, const std::string& contentDir);
};

}  // namespace ss
