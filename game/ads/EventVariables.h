#pragma once
// The game's analytics point. It starts the three analytics services (game analytics, the
// social service's app events, install attribution) and sends the progression and reward
// events. The event and parameter names go to outside dashboards: they must stay exactly as
// they are.
//
// Level numbers come from the stored "level" (0 on the first level); times are game seconds
// since the scene load (the scene clock). The behaviour belongs to the scene: every load makes
// a new one and runs the start-up again, which also logs one "LevelStart" 1 s of game time
// after the load, whether or not play starts. Main thread only.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"

namespace ss {

class EventVariables : public Behaviour {
 public:
    static EventVariables* _instance;  // set at creation, cleared on destroy

    std::string version;  // the application version, set by the start-up routine

    // The level being played starts ("fb_level" = level + 1), then the test event.
    void LevelStart();
    void LogTestEvent();
    // The final panel opened; the stored level still holds the level just won ("fb_level" = level + 2).
    void LevelComplete(float time);
    // A ground death on the level being played ("fb_level" = level + 1).
    void LevelFail(float time);
    // A rewarded placement was requested; the gift value is not sent.
    static void RWStart(int giftValue);
    // A rewarded placement paid out, with its gift value.
    static void RWComplete(int giftValue);
    static void IntersititalTimer(int giftValue);
    // Reads "VALUE" of the remote configuration once it has arrived; nothing reads it yet.
    void RemoteValueGA();
    const std::string& ValueForXX() const { return valueForXX; }

    // A readable digest of the events sent in this process, one line per event and service,
    // oldest first ("LevelStart fb_level=1", "progression Start LevelStart 1 score=1500", ...).
    // The services' own records are in SdkServices.
    static const std::vector<std::string>& Logged();
    static void ClearLogged();

    void OnStart() override;

 protected:
    void OnCreate() override;
    void OnDestroy() override;

 private:
    Routine StartUp();
    std::string valueForXX;
};

}  // namespace ss
