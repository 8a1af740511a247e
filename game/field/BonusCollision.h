#pragma once
// A bonus object: every new touch of the player's figure bursts a fresh copy of the gold
// template at the template's place. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Object;

class BonusCollision : public Behaviour {
 public:
    Object* particleGold = nullptr;  // gold burst template

    void OnContactBegin(const Contact& contact) override;

 private:
};

}  // namespace ss
