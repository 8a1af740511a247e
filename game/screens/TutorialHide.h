#pragma once
// A tutorial hint that hides itself after `time` and, on the tutorial level only, brings up a
// follow-up hint after `timeShow` (both game seconds from each enable). Both steps are delayed
// calls, so the show step still runs after the hint has hidden itself.
#include "platform/core/behaviour.h"

namespace ss {

class Object;

class TutorialHide : public Behaviour {
 public:
    float time = 1;                  // game seconds until the hint hides itself
    float timeShow = 1;              // game seconds until the follow-up hint shows
    Object* openedObject = nullptr;  // the follow-up hint; may be left empty

    void Hide();
    void Show();

 protected:
    void OnEnable() override;
};

}  // namespace ss
