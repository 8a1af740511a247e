/*
 * Opens SDL_mixer at run time and shares one process-wide table of its functions; Get and
 * LoadAhead both go through Opened, where call_once makes a caller wait for an opening already
 * under way instead of starting another.
 */
#include "platform/audio/mixer_library.h"

#include <future>
#include <mutex>

#include "platform/core/shared_library.h"
#include "platform/log/log.h"

namespace ss {

namespace {

std::once_flag g_once;
MixerLibrary g_library;
bool g_opened = false;

}  // namespace

bool MixerLibrary::Open() {
    const SharedLibrary lib("libSDL2_mixer-2.0.so.0");
    // The chain stops at the first name that cannot be bound, so Get does not hand out a partly
    // filled table.
    return lib.IsOpen() && lib.Bind(openAudio, "Mix_OpenAudio") && lib.Bind(closeAudio, "Mix_CloseAudio") &&
           lib.Bind(allocateChannels, "Mix_AllocateChannels") && lib.Bind(loadWavRw, "Mix_LoadWAV_RW") &&
           lib.Bind(freeChunk, "Mix_FreeChunk") && lib.Bind(playChannelTimed, "Mix_PlayChannelTimed") &&
           lib.Bind(haltChannel, "Mix_HaltChannel") && lib.Bind(playing, "Mix_Playing") &&
           lib.Bind(volume, "Mix_Volume");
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
    // The static future makes later calls do nothing, and keeping it avoids a wait here: a
    // discarded async future blocks in its destructor.
    static std::future<void> ahead = std::async(std::launch::async, [] { Opened(); });
}

}  // namespace ss
