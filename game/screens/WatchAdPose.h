#pragma once
// The watch button of a pose entry (a child of the entry's child 0). A press asks for the
// rewarded video "Pose<k>", k being the entry's index, and at once marks pose k watched,
// selects it and redraws the pose grid, whether or not a video is shown.
#include "platform/core/behaviour.h"

namespace ss {

class WatchAdPose : public Behaviour {
 public:
    void WatchAdskin();
    void OnPointerDown(const PointerEvent&) override;
};

}  // namespace ss
