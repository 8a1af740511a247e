#pragma once
// The lost panel's title says how the attempt ended: a fall, or the clock of a timed round
// beating its goal. Chosen each time the panel comes up. Main thread only.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class Text;

class LostTitle : public Behaviour {
 public:
    Text* title = nullptr;
    std::string fell = "YOU FELL!";
    std::string timeUp = "TIME UP!";

 protected:
    void OnEnable() override;
};

}  // namespace ss
