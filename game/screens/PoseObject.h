#pragma once
// Sits on a direct child of a pose entry: a press selects that pose ("Poseselected" = the
// entry's index), watched or not, and redraws the pose grid.
#include "platform/core/behaviour.h"

namespace ss {

class PoseObject : public Behaviour {
 public:
    void SelectPose();
    void OnPointerDown(const PointerEvent&) override;
};

}  // namespace ss
