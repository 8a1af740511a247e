#pragma once
// A decoration that spins about the world y axis at `speed` degrees per second of game time.
#include "platform/core/behaviour.h"

namespace ss {

class SimpleRotator : public Behaviour {
 public:
    float speed = 10;  // degrees per second

    void OnFrame() override;
};

}  // namespace ss
