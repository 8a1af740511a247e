#pragma once
// A collectible: a sphere trigger with a visible mesh. In a collect level any collider touching
// it takes it; in a boss level it is a shared point of the race, taken once, for the player
// (a body of layer 8) or the opponent (layer 11). A collectible in a level with both flags
// counts for both. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class point : public Behaviour {
 public:
    bool once = true;  // not yet taken in a boss race

    void OnTriggerEnter(Collider& other) override;

 private:
    // Switches off the trigger and the mesh: this object's collider and its first child.
    void TakeAway();
};

}  // namespace ss
