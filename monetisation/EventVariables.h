#pragma once
// The game's analytics point. Level numbers come from the stored "level"; times are game
// seconds since the scene load (the scene clock).
//
// The analytics services are not wired in yet: for now every event is written to the developer
// log and kept in an in-memory list (Logged()) so the calls can be checked; the list goes away
// once the events reach the real services.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class EventVariables : public Behaviour {
 public:
    static EventVariables* _instance;  // set at creation, cleared on destroy

    // The level being played starts ("fb_level" = level + 1), then the test event.
    void LevelStart();
    // A ground death on the level being played ("fb_level" = level + 1).
    void LevelFail(float time);
    // The final panel opened; the stored level still holds the level just won ("fb_level" = level + 2).
    void LevelComplete(float time);

    // Events sent so far in this process, one line each, oldest first.
    static const std::vector<std::string>& Logged();
    static void ClearLogged();

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    void LogTestEvent();
};

}  // namespace ss
