#pragma once
// Behaviours that write their callbacks into the test journal as "<tag>:<Callback>".
#include <string>

#include "platform/core/behaviour.h"
#include "support/test_world.h"

namespace ss::test {

class Probe : public Behaviour {
 public:
    std::string tag = "?";
    bool logFrames = false;  // OnFrame/OnPhysicsStep/OnAfterFrame are noisy: off unless asked
    Object* other = nullptr;
    Probe* otherProbe = nullptr;

    void Note(const std::string& what) { Journal().push_back(tag + ":" + what); }
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnFrame() override {
        if (logFrames) Note("Frame");
    }
    void OnPhysicsStep() override {
        if (logFrames) Note("Step");
    }
    void OnAfterFrame() override {
        if (logFrames) Note("After");
    }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }
};

}  // namespace ss::test
