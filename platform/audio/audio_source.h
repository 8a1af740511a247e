#pragma once
// A sound source on an object: plays a clip from content/sounds by name. Scene data sets
//   clip          name of the clip (content/sounds/<clip>.wav), letters, digits, '_' and '-';
//   volume        0..1 (clamped, NaN is silence), read when a sound starts;
//   loop          whether Play() repeats the clip until stopped;
//   playOnEnable  Play() each time the source becomes enabled on an active object;
//   music         its sounds are on the music bus (the player's music switch), not the effects.
// Sounds start only from a source that is active and enabled; a missing or badly named clip is
// logged once and plays nothing. Deactivating, disabling or destroying the source stops its
// looping sound; one-shots and non-looping clips play out. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace ss {

class AudioSource : public Component {
 public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnEnable = false;
    bool music = false;

    // Starts `clip` from its beginning, replacing what Play() started before.
    void Play();
    // Silences the source: its clip and its one-shots.
    void Stop();
    // Plays `clip` once over whatever the source is already playing; never loops.
    void PlayOneShot(std::string clip);
    // The clip started by Play() is still sounding (one-shots do not count).
    bool IsPlaying() const;

    void CheckData(DataCheck& check) const override;

 protected:
    void OnEnable() override;
    void OnDisable() override;

 private:
    bool CanStart();

    uint64_t voice_ = 0;  // what Play() started; 0 for nothing
    bool voiceLoops_ = false;
    std::vector<uint64_t> oneShots_;
};

}  // namespace ss
