#pragma once
// A pose target: a trigger volume in a pose-target level. When the player's hips are found
// inside it, play freezes for a photo (the figure locked, time scale 0, 0.1 s + 5.3 s of real
// time), the figure is let go after 0.3 s of real time and the target counts for the level 3 s
// of game time after that. While the hips are held they are drawn to the anchor, the first
// child of this volume's parent. Each target works once. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Object;

class checkScore : public Behaviour {
 public:
    bool once = true;     // the photo has not been taken yet
    bool stayed = false;  // the hips are held at the anchor

    void OnTriggerStay(Collider& other) override;
    void OnFrame() override;

 private:
    Routine Photo();
    Routine Release();
    // Controller off, hips kinematic, the photo, time stopped.
    void Lock();
    Object* Anchor() const;
};

}  // namespace ss
