#pragma once
// Plays an input script into the engine's input queue as its times come, for the headless and
// the windowed loop alike. A scripted key is held for exactly one frame. Main thread only.
#include <cstddef>
#include <string>
#include <vector>

#include "app/input_script.h"

namespace ss {

class World;

class ScriptPlayer {
 public:
    ScriptPlayer(World& world, std::vector<ScriptEvent> script) : world_(world), script_(std::move(script)) {}

    // Before each frame: releases the keys the last frame pressed, then delivers every event due
    // by `until` (real seconds since start).
    void DeliverDue(double until);

 private:
    void Deliver(const ScriptEvent& e);

    World& world_;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    std::vector<std::string> keysToRelease_;
};

}  // namespace ss
