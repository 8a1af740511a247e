#pragma once
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "app/script_player.h"

namespace ss {

class World;

// Runs the game loop without a window or sound on simulated frame time, feeding the input
// script's events when their time comes. Returns the number of frames run.
class HeadlessRunner {
 public:
    HeadlessRunner(World& world, const Options& options, std::vector<ScriptEvent> script)
        : world_(world), options_(options), script_(world, std::move(script)) {}
    uint64_t Run();

 private:
    World& world_;
    const Options& options_;
    ScriptPlayer script_;
};

}  // namespace ss
