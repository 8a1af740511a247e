#pragma once
// SDL_mixer, opened when a sound device is, instead of at program start: it and the decoders it
// needs take a while to load, and a muted game never needs them. LoadAhead opens it on another
// thread meanwhile.
#include <SDL_mixer.h>

namespace ss {

class MixerLibrary {
 public:
    // The entry points, or null (logged once) when SDL_mixer cannot be opened: then the game
    // plays silently. Any thread.
    static const MixerLibrary* Get();
    // Opens it on another thread, for a Get to come.
    static void LoadAhead();

    int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void (*closeAudio)() = nullptr;
    int (*allocateChannels)(int count) = nullptr;
    Mix_Chunk* (*loadWavRw)(SDL_RWops* source, int freeSource) = nullptr;
    void (*freeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int (*haltChannel)(int channel) = nullptr;
    int (*playing)(int channel) = nullptr;
    int (*volume)(int channel, int volume) = nullptr;

 private:
    static bool Opened();  // opens it once, without a log line
    bool Open();
};

}  // namespace ss
