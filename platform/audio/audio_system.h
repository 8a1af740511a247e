#pragma once
// The mixer behind every AudioSource. The World creates it on first use
// (World::Current().GetSystem<AudioSystem>()); it is the only code that talks to SDL_mixer.
//
// No sound device is opened unless the app asks for one with OpenDevice() (windowed runs
// without --mute). Without a device nothing is heard, but everything else behaves the same:
// clips are looked up and checked, every sound started is remembered in Played(), and a clip
// counts as playing for its own length in real seconds (a loop, until it is stopped). That is
// what tests and the headless report see.
//
// Clips are read on first use from <content root>/sounds/<name>.wav and kept. A clip name is
// letters, digits, '_' and '-' only, so a name can never reach outside that folder. A bad name
// or a missing or unreadable file is logged once and plays nothing.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/play_record.h"
#include "platform/core/engine_system.h"

namespace ss {

// What a sound belongs to, for the player's sound and music switches.
enum class AudioBus { Effects = 0, Music = 1 };

class AudioSystem : public EngineSystem {
 public:
    // Sounds that can be heard at once; a sound started while all are busy is dropped (it is
    // still remembered in Played()).
    static constexpr int kChannels = 16;
    // Played() keeps at most this many of the latest sounds, dropping the oldest first.
    static constexpr size_t kRecordLimit = 4096;

    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the sound device: 44.1 kHz 16-bit stereo output. `driver` names an SDL audio driver
    // ("dummy" mixes without a sound card); empty lets SDL choose. False, logged, when no device
    // can be had (or another AudioSystem holds it): the game then plays on silently.
    bool OpenDevice(const std::string& driver = "");
    // Opens SDL_mixer on another thread, ahead of an OpenDevice (see MixerLibrary).
    static void LoadAhead();
    // Stops every sound and lets the device go. Also done on destruction.
    void CloseDevice();
    bool DeviceOpen() const;

    // The loudness of a bus, 0..1 (clamped, NaN is silence), multiplied into every sound started
    // on it and applied at once to its sounds that are playing: 0 silences the bus without
    // stopping anything, so a loop comes back where it is when the bus is turned up again.
    // Both buses start at 1 and keep their setting for the life of the system.
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const;

    // Every sound started, oldest first: clip, source path, game time, volume.
    const std::vector<PlayRecord>& Played() const;
    void ClearPlayed();

    // Sounds audible now (or that would be, without a device).
    int PlayingCount() const;

    // Non-empty, at most 100 characters, [A-Za-z0-9_-] only.
    static bool IsValidClipName(std::string_view name);
    // Loads the clip if need be. False, logged once per name, when it cannot be played.
    bool HasClip(const std::string& name);
    // Length of a playable clip in seconds; 0 when it cannot be played.
    double ClipSeconds(const std::string& name);

 private:
    friend class AudioSource;
    // Starts a sound at volume (clamped to 0..1) times its bus's volume and remembers it; returns
    // its voice. 0 when the clip cannot be played (then it is not remembered either) or every
    // channel is busy.
    uint64_t Start(const std::string& clip, const std::string& sourcePath, float volume, bool loop,
                   AudioBus bus = AudioBus::Effects);
    // A voice that has finished or was stopped (or 0) is ignored.
    void StopVoice(uint64_t voice);
    bool IsVoicePlaying(uint64_t voice) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ss
