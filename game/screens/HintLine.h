#pragma once
// The HUD's one line of hints: however many hints the tutorial, the level start and the input
// switch on, the player sees one at a time. The newest hint takes the line and puts the one it
// replaces away; a hint listed in `waiting` does not push in: it steps back while the line is
// taken and comes up (its timers starting afresh) once the line is free. Decided after every
// frame's updates, before anything is drawn, so two hints never show in the same frame.
// Main thread only.
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class Object;

class HintLine : public Behaviour {
 public:
    std::vector<Object*> hints;    // every hint shown in the line
    std::vector<Object*> waiting;  // hints that wait for a free line instead of taking it

    void OnAfterFrame() override;

 protected:
    void OnDisable() override;

 private:
    std::vector<Object*> shown_;    // what was up after the last frame
    std::vector<Object*> pending_;  // waiting hints held back, first come first shown
};

}  // namespace ss
