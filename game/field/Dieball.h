#pragma once
// A deadly ball: every new touch of a player body part (layer 8) ends the attempt through the
// roster. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Dieball : public Behaviour {
 public:
    void OnContactBegin(const Contact& contact) override;
};

}  // namespace ss
