/*
 * Guards one shared instance pointer: OnCreate claims it or discards the newcomer, and OnDestroy
 * gives it up.
 */
#include "game/screens/MusicPlayer.h"

#include "game/screens/GameSettings.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

MusicPlayer* MusicPlayer::_instance = nullptr;

SS_REGISTER(MusicPlayer, Behaviour) {}

SS_STATIC_RESET(MusicPlayer) { MusicPlayer::_instance = nullptr; }

void MusicPlayer::OnCreate() {
    if (_instance && _instance != this) {
        GetWorld().Destroy(GetObject());
        return;
    }
    _instance = this;
    GetWorld().KeepAcrossLoads(GetObject());
    // The stored switches reach the mixer before Play, so with music off the tune does not sound
    // even briefly.
    GameSettings::Apply();
    if (AudioSource* source = GetComponent<AudioSource>())
        source->Play();
    else
        Log::Warn("MusicPlayer on ", GetObject().Path(), ": no sound source to play");
}

void MusicPlayer::OnDestroy() {
    // A discarded copy is destroyed as well; the test keeps it from clearing the pointer of the
    // player that stays.
    if (_instance == this) _instance = nullptr;
}

}  // namespace ss
