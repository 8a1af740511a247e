#pragma once
// A plain follower: after every frame's updates the camera eases (rate 1 per second) towards the
// player plus a fixed offset. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Object;

class kamera_takip : public Behaviour {
 public:
    Object* player = nullptr;

    void OnAfterFrame() override;
};

}  // namespace ss
