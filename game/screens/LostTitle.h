#pragma once
// The lost panel's title says how the attempt ended: a fall, the clock of a timed round
// beating its goal, or a race the opponent won on points. Chosen each time the panel comes up. Main thread
// only.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class Text;

class LostTitle : public Behaviour {
 public:
    Text* title = nullptr;
    std::string fell = "YOU FELL!";
    std::string timeUp = "TIME UP!";
    std::string outscored = "OUTSCORED!";

 protected:
    void OnEnable() override;
};

}  // namespace ss
