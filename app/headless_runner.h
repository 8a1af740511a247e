#pragma once
#include <vector>

#include "app/input_script.h"
#include "app/options.h"

namespace ss {

class World;

// Runs the game loop without a window or sound on simulated frame time, feeding the input
// script's events when their time comes. Returns the number of frames run.
class HeadlessRunner {
   public:
    HeadlessRunner(World& world, const Options& options, std::vector<ScriptEvent> script)
        : world_(world), options_(options), script_(std::move(script)) {}
    uint64_t Run();

   private:
    void Deliver(const ScriptEvent& e);
    World& world_;
    const Options& options_;
    std::vector<ScriptEvent> script_;
    std::vector<std::string> keysToRelease_;
};

}  // namespace ss
