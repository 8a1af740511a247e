#pragma once
// The scene clock: game seconds since this scene load, used as the level time of the analytics
// events. It follows the time scale, so it stands still while the game is paused.
#include "platform/core/behaviour.h"

namespace ss {

class TimeRecorder : public Behaviour {
 public:
    static TimeRecorder* _instance;  // set at creation, cleared on destroy

    float timer = 0;  // game seconds since creation (the scene load)

    void OnAfterFrame() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ss
