/*
 * Turns requests for named clips into voices, heard through SDL_mixer when a device is open and
 * otherwise timed by the real clock. Start finds the clip, records the request, prunes finished
 * voices, then gives the new one a channel or an end time. Later calls find a voice by its id, and
 * channelVoice tells whether it still owns its channel. OpenDevice moves silent voices onto
 * channels, and CloseDevice drops them again. One process-wide flag lets a single system hold the
 * device at a time.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/audio/mixer_library.h"
#include "platform/audio/wav_file.h"
#include "platform/core/file_text.h"
#include "platform/core/report_sections.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace ss {

namespace {

// The finite test comes first because clamp would let NaN through and turn positive infinity into
// full volume; both become 0 here.
float Clamped(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }
// Scales 0..1 to the mixer's integer range, where MIX_MAX_VOLUME is 128: 0.25 becomes 32.
int MixerVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }

constexpr size_t kMaxClipNameLength = 100;
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;  // about 23 ms: short enough for a bounce to feel tied to the hit

// SDL_mixer has one device per process.
bool g_deviceTaken = false;
const MixerLibrary* g_mix = nullptr;  // set while a device is open

// The headless report lists what would have been heard.
[[maybe_unused]] const bool kSoundsSection = [] {
    ReportSections::Add("sounds", [](nlohmann::json& out) {
        out = nlohmann::json::array();
        if (!World::Exists()) return;
        const AudioSystem* audio = World::Current().FindSystem<AudioSystem>();
        if (!audio) return;
        for (const PlayRecord& r : audio->Played())
            out.push_back({{"clip", r.clip},
                           {"path", r.path},
                           {"time", r.time},
                           {"volume", r.volume},
                           {"loop", r.loop}});
    });
    return true;
}();

}  // namespace

// The state behind AudioSystem. While the device is open each listed voice has a channel, and
// while it is closed each has channel -1; OpenDevice and CloseDevice keep this true when they
// switch.
struct AudioSystem::Impl {
    struct Clip {
        bool playable = false;
        double seconds = 0;
        Mix_Chunk* chunk = nullptr;  // only while the device is open
    };
    struct Voice {
        uint64_t id = 0;
        std::string clip;
        int channel = -1;   // -1: no device, the voice lives by the clock
        double endsAt = 0;  // real seconds
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
        float volume = 1;  // the source's, before the bus
    };

    bool device = false;
    std::unordered_map<std::string, Clip> clips;  // by file path, so a new content root loads afresh
    std::set<std::string> refusedNames;
    std::vector<Voice> voices;
    std::array<uint64_t, kChannels> channelVoice{};  // the voice last started on each channel
    uint64_t nextVoice = 1;
    std::vector<PlayRecord> played;
    std::array<float, 2> busVolume{1.0f, 1.0f};

    // A channel is reused once its sound ends, so a busy channel alone proves nothing: if voice 5
    // ended on channel 2 and voice 9 now plays there, channelVoice[2] is 9 and voice 5 counts as
    // finished. Without a device the clock decides, and a loop lasts until it is stopped.
    bool Playing(const Voice& v) const {
        if (v.channel >= 0)
            return channelVoice[static_cast<size_t>(v.channel)] == v.id && g_mix->playing(v.channel) != 0;
        return v.loop || Time::RealTime() < v.endsAt;
    }

    // Starts the voice on a free channel of the open device; false when none is free or the
    // mixer refuses.
    bool StartOnChannel(Voice& voice, const Clip& clip) {
        int channel = -1;
        for (int c = 0; c < kChannels && channel < 0; ++c)
            if (!g_mix->playing(c)) channel = c;
        if (channel < 0) {
            Log::Debug("Audio: every channel busy, '", voice.clip, "' dropped");
            return false;
        }
        // The volume is set before the channel starts, so the first samples are not too loud.
        g_mix->volume(channel, MixerVolume(voice.volume * busVolume[static_cast<size_t>(voice.bus)]));
        // The loop count means extra repeats: 0 plays once and -1 repeats until halted. The last
        // -1 sets no time limit.
        if (g_mix->playChannelTimed(channel, clip.chunk, voice.loop ? -1 : 0, -1) < 0) {
            Log::Warn("Audio: '", voice.clip, "' did not start: ", Mix_GetError());
            return false;
        }
        voice.channel = channel;
        channelVoice[static_cast<size_t>(channel)] = voice.id;
        return true;
    }

    // Called when a sound starts and when the device opens, so the list may hold finished voices
    // in between.
    void Prune() {
        std::erase_if(voices, [this](const Voice& v) { return !Playing(v); });
    }

    static std::string PathOf(const std::string& name) {
        return World::Current().ContentRoot() + "/sounds/" + name + ".wav";
    }

    // Reads the file again for the mixer, since Find keeps only the length from its own parse. A
    // failure clears playable, so the clip is not tried or logged again.
    bool LoadChunk(Clip& clip, const std::string& name, const std::string& path) {
        std::string bytes;
        if (!FileText::Read(path, bytes)) {
            Log::Warn("Audio: clip '", name, "' vanished from ", path);
            clip.playable = false;
            return false;
        }
        // SDL_RWFromConstMem does not copy, so bytes must stay alive until loadWavRw has decoded
        // them. The argument 1 makes the mixer free rw itself.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        clip.chunk = rw ? g_mix->loadWavRw(rw, 1) : nullptr;
        if (!clip.chunk) {
            Log::Warn("Audio: clip '", name, "' cannot be mixed: ", Mix_GetError());
            clip.playable = false;
            return false;
        }
        return true;
    }

    // The playable clip of that name, loading it on first use; null (logged once) otherwise.
    Clip* Find(const std::string& name) {
        if (!IsValidClipName(name)) {
            if (refusedNames.insert(name).second) {
                if (name.empty())
                    Log::Warn("Audio: a sound was asked for without a clip name");
                else
                    Log::Warn("Audio: refused clip name '", name, "': letters, digits, '_' and '-' only");
            }
            return nullptr;
        }
        const std::string path = PathOf(name);
        // A new entry starts unplayable and stays in the map if the file cannot be read or parsed,
        // so later calls return null without another read or log line. Insertions do not move the
        // elements of an unordered_map, so the returned pointer outlives them.
        auto [it, inserted] = clips.try_emplace(path);
        Clip& clip = it->second;
        if (inserted) {
            std::string bytes, error;
            std::optional<WavFile> wav;
            if (FileText::Read(path, bytes))
                wav = WavFile::Parse(bytes, error);
            else
                error = "no file " + path;
            if (!wav) {
                Log::Warn("Audio: clip '", name, "' cannot be played: ", error);
                return nullptr;
            }
            clip.playable = true;
            clip.seconds = wav->Seconds();
        }
        if (!clip.playable) return nullptr;
        // Covers clips first found while silent and those whose chunk CloseDevice freed.
        if (device && !clip.chunk && !LoadChunk(clip, name, path)) return nullptr;
        return &clip;
    }

    void Remember(PlayRecord record) {
        // Drops a quarter at a time, so the costly shift of the vector is rare: at 4096 records
        // the oldest 1024 go, and the new one makes 3073.
        if (played.size() >= kRecordLimit)
            played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(kRecordLimit / 4));
        played.push_back(std::move(record));
    }
};

AudioSystem::AudioSystem() : impl_(std::make_unique<Impl>()) {}

AudioSystem::~AudioSystem() { CloseDevice(); }

bool AudioSystem::OpenDevice(const std::string& driver) {
    if (impl_->device) return true;
    if (g_deviceTaken) {
        Log::Warn("Audio: the sound device is already in use: playing silently");
        return false;
    }
    // The hint must be settled before SDL_InitSubSystem, which picks the driver by it. Resetting
    // clears a driver forced by an earlier call.
    if (driver.empty())
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    else
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warn("Audio: no sound (", SDL_GetError(), "): playing silently");
        return false;
    }
    g_mix = MixerLibrary::Get();
    if (!g_mix) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (g_mix->openAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
        Log::Warn("Audio: no sound device (", Mix_GetError(), "): playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_mix->allocateChannels(kChannels);
    g_deviceTaken = true;
    // Set before the waiting voices are handled, because Find loads chunks only while device is
    // true.
    impl_->device = true;
    impl_->channelVoice.fill(0);
    // What started before the device opened and still sounds (the scene's music, loaded while
    // the window opened) is heard from its start; what is over is let go.
    impl_->Prune();
    // Each voice keeps its id as it moves to a channel, so a source holding that id can still stop
    // or query it. One that gets no channel is left out and counts as finished.
    std::vector<Impl::Voice> waiting = std::move(impl_->voices);
    impl_->voices.clear();
    for (Impl::Voice& voice : waiting) {
        Impl::Clip* clip = impl_->Find(voice.clip);
        if (clip && impl_->StartOnChannel(voice, *clip)) impl_->voices.push_back(voice);
    }
    return true;
}

void AudioSystem::LoadAhead() { MixerLibrary::LoadAhead(); }

void AudioSystem::CloseDevice() {
    if (!impl_->device) return;
    // Channels are halted before their chunks are freed, and chunks are freed before the mixer
    // closes. The pointers are nulled so that Find loads them again after a reopen.
    g_mix->haltChannel(-1);
    for (auto& [path, clip] : impl_->clips) {
        if (clip.chunk) g_mix->freeChunk(clip.chunk);
        clip.chunk = nullptr;
    }
    // A voice left with a channel would make Playing ask the closed mixer about it.
    std::erase_if(impl_->voices, [](const Impl::Voice& v) { return v.channel >= 0; });
    g_mix->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->device = false;
    g_deviceTaken = false;
}

bool AudioSystem::DeviceOpen() const { return impl_->device; }

const std::vector<PlayRecord>& AudioSystem::Played() const { return impl_->played; }
void AudioSystem::ClearPlayed() { impl_->played.clear(); }

int AudioSystem::PlayingCount() const {
    return static_cast<int>(std::count_if(impl_->voices.begin(), impl_->voices.end(),
                                          [this](const Impl::Voice& v) { return impl_->Playing(v); }));
}

bool AudioSystem::IsValidClipName(std::string_view name) {
    if (name.empty() || name.size() > kMaxClipNameLength) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_' || ch == '-';
    });
}

bool AudioSystem::HasClip(const std::string& name) { return impl_->Find(name) != nullptr; }

double AudioSystem::ClipSeconds(const std::string& name) {
    const Impl::Clip* clip = impl_->Find(name);
    return clip ? clip->seconds : 0.0;
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
    const float v = Clamped(volume);
    impl_->busVolume[static_cast<size_t>(bus)] = v;
    if (!impl_->device) return;
    // A finished voice may still be listed with a channel that a newer voice has taken; without
    // the id test its volume would be applied to the newer sound.
    for (const Impl::Voice& voice : impl_->voices)
        if (voice.bus == bus && voice.channel >= 0 &&
            impl_->channelVoice[static_cast<size_t>(voice.channel)] == voice.id)
            g_mix->volume(voice.channel, MixerVolume(voice.volume * v));
}

float AudioSystem::BusVolume(AudioBus bus) const { return impl_->busVolume[static_cast<size_t>(bus)]; }

uint64_t AudioSystem::Start(const std::string& clipName, const std::string& sourcePath, float volume,
                            bool loop, AudioBus bus) {
    Impl::Clip* clip = impl_->Find(clipName);
    if (!clip) return 0;
    const float own = Clamped(volume);
    const float v = own * impl_->busVolume[static_cast<size_t>(bus)];
    // Recorded before a channel is sought, so a sound dropped because all are busy still appears
    // in Played. The recorded volume includes the bus: 0.8 on a bus at 0.5 is stored as 0.4.
    impl_->Remember(PlayRecord{clipName, sourcePath, Time::GameTime(), v, loop});
    impl_->Prune();
    Impl::Voice voice;
    voice.id = impl_->nextVoice++;
    voice.clip = clipName;
    voice.loop = loop;
    voice.bus = bus;
    // Kept without the bus factor, so SetBusVolume can apply a new setting without compounding the
    // old one.
    voice.volume = own;
    if (impl_->device) {
        if (!impl_->StartOnChannel(voice, *clip)) return 0;
    } else {
        voice.endsAt = Time::RealTime() + clip->seconds;
    }
    impl_->voices.push_back(voice);
    return voice.id;
}

void AudioSystem::StopVoice(uint64_t id) {
    if (id == 0) return;
    auto it = std::find_if(impl_->voices.begin(), impl_->voices.end(),
                           [id](const Impl::Voice& v) { return v.id == id; });
    if (it == impl_->voices.end()) return;
    // Halts only if the channel still belongs to this voice; otherwise a newer sound on it would
    // be cut off.
    if (it->channel >= 0 && impl_->channelVoice[static_cast<size_t>(it->channel)] == id)
        g_mix->haltChannel(it->channel);
    impl_->voices.erase(it);
}

bool AudioSystem::IsVoicePlaying(uint64_t id) const {
    if (id == 0) return false;
    for (const Impl::Voice& v : impl_->voices)
        if (v.id == id) return impl_->Playing(v);
    return false;
}

}  // namespace ss
