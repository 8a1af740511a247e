#pragma once
// The pose grid. Its children are the entries, in pose index order (0 the plain flip, 1 to 7 the
// named poses); each entry holds
//   child 0: the content, whose child 1 is the watch marker (and the watch button);
//   child 1: the selected marker;
//   child 2: the lock marker, never shown: the watch marker alone shows what is free.
// Every opening of the pose screen seeds pose 0 unlocked and poses 0 and 1 watched, then
// redraws. The selection ("Poseselected") is what the pose button plays. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class PoseMenu : public Behaviour {
 public:
    static PoseMenu* _instance;  // set at creation, cleared on destroy

    // Redraws the grid from the store.
    void ReloadPoseMenu();

 protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace ss
