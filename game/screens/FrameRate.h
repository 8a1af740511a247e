#pragma once
// Sets the target frame rate of 60 on its first frame.
#include "platform/core/behaviour.h"

namespace ss {

class FrameRate : public Behaviour {
 public:
    static constexpr int kTargetFrameRate = 60;
    void OnStart() override;
};

}  // namespace ss
