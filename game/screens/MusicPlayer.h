#pragma once
// The music loop under every screen. The first player the game creates keeps its object across
// scene loads and plays its source's clip on; the copy every reload of the scene brings along
// removes itself, so a restart or a new level never starts the tune over. Put it on a root
// object with a looping AudioSource on the music bus. Main thread only.
#include "platform/core/behaviour.h"

namespace ss {

class MusicPlayer : public Behaviour {
 public:
    static MusicPlayer* _instance;  // the one playing; cleared when it goes

 protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ss
