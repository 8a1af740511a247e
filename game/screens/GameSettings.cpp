/*
 * Keeps three switches in the preference store as inverted flags and turns the two sound ones into
 * bus volumes. Nothing is cached: each query reads the store, so a sound setter must write before
 * it calls Apply.
 */
#include "game/screens/GameSettings.h"

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"

namespace ss {

bool GameSettings::SoundOn() { return Prefs::GetInt(kSoundOffKey) == 0; }
bool GameSettings::MusicOn() { return Prefs::GetInt(kMusicOffKey) == 0; }
bool GameSettings::VibrationOn() { return Prefs::GetInt(kVibrationOffKey) == 0; }

void GameSettings::SetSoundOn(bool on) {
    Prefs::SetInt(kSoundOffKey, on ? 0 : 1);
    Apply();
}

void GameSettings::SetMusicOn(bool on) {
    Prefs::SetInt(kMusicOffKey, on ? 0 : 1);
    Apply();
}

// No Apply is needed: Buzz reads the switch on each call, so the next one already follows it.
void GameSettings::SetVibrationOn(bool on) { Prefs::SetInt(kVibrationOffKey, on ? 0 : 1); }

void GameSettings::Apply() {
    // Without a world there is no mixer to set; the stored switch still counts at the next Apply.
    if (!World::Exists()) return;
    AudioSystem& audio = World::Current().GetSystem<AudioSystem>();
    audio.SetBusVolume(AudioBus::Effects, SoundOn() ? 1.0f : 0.0f);
    audio.SetBusVolume(AudioBus::Music, MusicOn() ? 1.0f : 0.0f);
}

void GameSettings::Buzz(int milliseconds) {
    if (VibrationOn()) Device::Vibrate(milliseconds);
}

}  // namespace ss
