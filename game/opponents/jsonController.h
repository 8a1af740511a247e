#pragma once
// A developer utility: at start it downloads jsonURL (scene data) and reads it as one recording
// record, which it then drops. Nothing shows; a failed download or a bad text does nothing.
#include <string>

#include "platform/core/behaviour.h"

namespace ss {

class jsonController : public Behaviour {
 public:
    std::string jsonURL;  // set in the scene

    void OnStart() override;

 private:
    Routine Fetch();
};

}  // namespace ss
