#pragma once
// The game's touch surface: a press starts a hold (the plain spin, or the selected pose), a
// horizontal drag steers the figure along the trampoline line, a release ends the hold. In the
// tutorial level (index 0) it runs the tap-and-hold lesson with its slow-motion timing instead.
// Press, drag and release look at the saved level each time; the per-frame steering and torque
// use the level read once, at creation. Main thread only.
#include "platform/core/behaviour.h"
#include "platform/math/vec2.h"

namespace ss {

class CharacterManager;
class RagdollController;

class Controller : public Behaviour {
 public:
    ss::CharacterManager* CharacterManager = nullptr;  // the roster whose Turn starts and ends holds
    Vec2 firstPos;                                     // pointer at the press, screen pixels
    Vec2 LastPos;                                      // latest pointer while dragging
    int currentLevel = 0;                              // saved level index, read at creation
    bool Tut1 = false;                                 // a tutorial hold is in progress
    float timer = 4;                                   // hold gate: 0 after every press
    float newTimer = 0;                                // game seconds spent in tutorial holds

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

 protected:
    void OnCreate() override;

 private:
    // The tutorial countdown: keeps `timer` falling so releases end holds.
    Routine OneTurn();
    ss::CharacterManager* Roster() const;
    RagdollController* Figure() const;
};

}  // namespace ss
