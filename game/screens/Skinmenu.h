#pragma once
// The skin grid. Its children are the entries, in skin index order; each entry holds
//   child 0: the unlocked content, whose child 1 is the watch marker;
//   child 1: the selected marker;
//   child 2: the lock marker.
// Every opening of the skin screen seeds skins 0 to 2 unlocked, 0 and 1 watched, selects skin 0
// and redraws. An entry without the expected child is drawn as far as it goes. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class Skinmenu : public Behaviour {
 public:
    static Skinmenu* _instance;  // set at creation, cleared on destroy

    // Redraws the grid from the store.
    void ReloadSkinMenu();

 protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace ss
