#pragma once
// A watch button: a press asks the ad manager for the rewarded placement named by str ("X5",
// "Trambolin", "JumpUpg", "SpinUpg"). What the placement pays is the ad manager's.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class WatchXX : public Behaviour {
 public:
    std::string str;

    void RewardX5();
    void OnPointerDown(const PointerEvent&) override;
};

}  // namespace ss
