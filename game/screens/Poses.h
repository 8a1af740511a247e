#pragma once
// A second pose grid driven by a list: entry k is the parent of the k-th listed object. Each
// entry holds child 0 (the content; its child 0 is hidden once watched), child 1 (the selected
// marker) and child 2 (the lock marker). Every enable seeds poses 0 and 1 unlocked, pose 1
// watched and "pose" = 1, then redraws. Main thread only.
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class PoseMenu;

class Poses : public Behaviour {
 public:
    static Poses* _instance;  // set at creation, cleared on destroy

    std::vector<PoseMenu*> pose;  // list position k is pose index k

    void ReloadPoseMenu();

 protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace ss
