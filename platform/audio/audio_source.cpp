/*
 * Starts and stops sounds for a scene object, keeping only the voice ids that AudioSystem hands
 * back. Play holds one replaceable voice and PlayOneShot collects extra ones; both pass CanStart
 * first and read volume and bus at the moment of starting. Stop and OnDisable use the kept ids to
 * silence sounds, and id 0 stands for no sound.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/data_check.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

SS_REGISTER(AudioSource, Component) {
    c.Field("clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("loop", &AudioSource::loop);
    c.Field("playOnEnable", &AudioSource::playOnEnable);
    c.Field("music", &AudioSource::music);
    c.Operation("Play", &AudioSource::Play);
    c.Operation("Stop", &AudioSource::Stop);
    c.Operation("PlayOneShot", &AudioSource::PlayOneShot);
}

bool AudioSource::CanStart() {
    if (IsActiveAndEnabled()) return true;
    // Said once per source: a game that keeps asking would otherwise flood the log.
    Log::WarnOnce("AudioSource ", GetObject().Path(),
                  ": sounds not played, the source is inactive or disabled");
    return false;
}

void AudioSource::Play() {
    if (!CanStart()) return;
    AudioSystem& audio = GetWorld().GetSystem<AudioSystem>();
    // Stopping first frees the old voice's channel for the new one. Start may return 0, and then
    // voice_ holds nothing.
    audio.StopVoice(voice_);
    voice_ = audio.Start(clip, GetObject().Path(), volume, loop, music ? AudioBus::Music : AudioBus::Effects);
    // Keeps the loop setting of this start, so changing loop later does not mislead OnDisable.
    voiceLoops_ = loop;
}

void AudioSource::Stop() {
    AudioSystem* audio = GetWorld().FindSystem<AudioSystem>();
    if (audio) {
        audio->StopVoice(voice_);
        for (uint64_t v : oneShots_) audio->StopVoice(v);
    }
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::PlayOneShot(std::string shot) {
    if (!CanStart()) return;
    AudioSystem& audio = GetWorld().GetSystem<AudioSystem>();
    // Finished ids are dropped here, so the list does not grow with every shot.
    std::erase_if(oneShots_, [&audio](uint64_t v) { return !audio.IsVoicePlaying(v); });
    if (uint64_t v =
            audio.Start(shot, GetObject().Path(), volume, false, music ? AudioBus::Music : AudioBus::Effects))
        oneShots_.push_back(v);
}

bool AudioSource::IsPlaying() const {
    const AudioSystem* audio = GetWorld().FindSystem<AudioSystem>();
    return audio && audio->IsVoicePlaying(voice_);
}

void AudioSource::CheckData(DataCheck& check) const {
    if (!clip.empty() && !AudioSystem::IsValidClipName(clip))
        check.Fail("clip", "'" + clip + "' is not a clip name: letters, digits, '_' and '-' only");
    // Written as a negated range so that NaN, which fails both comparisons, is reported too.
    if (!(volume >= 0 && volume <= 1)) check.Fail("volume", "must be from 0 to 1");
}

void AudioSource::OnEnable() {
    if (playOnEnable && !clip.empty()) Play();
}

// A loop would otherwise go on sounding for an object nobody can see; short sounds play out.
void AudioSource::OnDisable() {
    // voice_ is kept for a clip that plays out, so IsPlaying and Stop still reach it.
    if (!voiceLoops_) return;
    if (AudioSystem* audio = GetWorld().FindSystem<AudioSystem>()) audio->StopVoice(voice_);
    voice_ = 0;
    voiceLoops_ = false;
}

}  // namespace ss
