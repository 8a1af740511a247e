#pragma once
// Deadly ground beside the trampoline: every new touch of a player body part (layer 8) ends the
// attempt through the roster. Opponent bodies and props are ignored. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Ground : public Behaviour {
 public:
    void OnContactBegin(const Contact& contact) override;
};

}  // namespace ss
