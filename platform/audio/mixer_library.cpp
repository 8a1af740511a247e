#include "platform/audio/mixer_library.h"

#include <dlfcn.h>

#include <future>
#include <mutex>

#include "platform/log/log.h"

namespace ss {

namespace {

std::once_flag g_once;
MixerLibrary g_library;
bool g_opened = false;

template <class F>
bool Bind(void* handle, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

}  // namespace

bool MixerLibrary::Open() {
    // Kept open for the life of the process, as a linked library would be.
    void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    return Bind(handle, openAudio, "Mix_OpenAudio") && Bind(handle, closeAudio, "Mix_CloseAudio") &&
           Bind(handle, allocateChannels, "Mix_AllocateChannels") &&
           Bind(handle, loadWavRw, "Mix_LoadWAV_RW") && Bind(handle, freeChunk, "Mix_FreeChunk") &&
           Bind(handle, playChannelTimed, "Mix_PlayChannelTimed") &&
           Bind(handle, haltChannel, "Mix_HaltChannel") && Bind(handle, playing, "Mix_Playing") &&
           Bind(handle, volume, "Mix_Volume");
}

bool MixerLibrary::Opened() {
    std::call_once(g_once, [] { g_opened = g_library.Open(); });
    return g_opened;
}

const MixerLibrary* MixerLibrary::Get() {
    if (Opened()) return &g_library;
    Log::WarnOnce("MixerLibrary: cannot open libSDL2_mixer-2.0.so.0; the game plays silently");
    return nullptr;
}

void MixerLibrary::LoadAhead() {
    static std::future<void> ahead = std::async(std::launch::async, [] { Opened(); });
}

}  // namespace ss
