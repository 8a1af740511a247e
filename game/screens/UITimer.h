#pragma once
// A dial that follows a radial fill: its local z rotation is fill x 360 degrees.
#include "platform/core/behaviour.h"

namespace ss {

class Image;

class UITimer : public Behaviour {
 public:
    Image* filler = nullptr;

    void OnFrame() override;

 private:
};

}  // namespace ss
