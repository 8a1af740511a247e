#pragma once
// One sound the game started, as the audio system remembers it for tests and the headless
// report, whether or not a device made it audible.
#include <string>

namespace ss {

struct PlayRecord {
    std::string clip;  // clip name, as in content/sounds/<clip>.wav
    std::string path;  // path of the source's object from the scene root
    double time = 0;   // game seconds when it started
    float volume = 1;  // 0..1, as it was mixed
    bool loop = false;
};

}  // namespace ss
