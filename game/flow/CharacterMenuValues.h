#pragma once
// What the menu shows for one roster character; plain scene data on the character's root.
#include "platform/core/behaviour.h"

namespace ss {

class CharacterMenuValues : public Behaviour {
 public:
    float jumpVal = 0;    // not read by the game
    float rotateVal = 0;  // not read by the game
    float price = 0;      // coins; the menu's price text shows it truncated
};

}  // namespace ss
