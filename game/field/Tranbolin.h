#pragma once
// The trampoline's bounce sound: a contact starts at most one sound per 0.5 s of real time,
// played 0.2 s after the contact on this object's AudioSource, and only while the player's
// figure is alive. An empty sound list plays nothing. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class Tranbolin : public Behaviour {
 public:
    std::vector<std::string> trambolinSounds;  // clip names in content/sounds
    bool once = true;                          // a sound may start

    void OnContactBegin(const Contact& contact) override;

 private:
    Routine Oncer();
};

}  // namespace ss
