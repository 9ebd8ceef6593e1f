// The SDL2_mixer functions the game calls, as forwarders that look the function up in the
// library on their first call. Linked directly, SDL2_mixer and what it brings (FluidSynth,
// GLib, JACK, libsndfile and its codecs: some 25 libraries SDL2 does not need) would be
// loaded and relocated before main, on the start's one busy thread; the program is linked
// with --as-needed, so with every function it calls defined here it does not name the
// library, and the driver preload's thread loads it (kMixerLibrary) once the window and the
// graphics device are made, while the fonts are read before the sound opens.
#include "app/lazymixer.h"

#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* Mixer() {
  static void* const handle = [] {
    void* opened = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
      std::fprintf(stderr, "Krumbolt: %s\n", dlerror());
      std::abort();
    }
    return opened;
  }();
  return handle;
}

void* Find(const char* name) {
  void* symbol = dlsym(Mixer(), name);
  if (!symbol) {
    std::fprintf(stderr, "Krumbolt: SDL2_mixer has no %s\n", name);
    std::abort();
  }
  return symbol;
}

}  // namespace

// Each forwarder keeps the function it found; the type is the library header's own.
#define FORWARD(ret, name, params, args)                                     \
  extern "C" ret SDLCALL name params {                                       \
    static const auto call = reinterpret_cast<decltype(&name)>(Find(#name)); \
    return call args;                                                        \
  }

FORWARD(int, Mix_AllocateChannels, (int numchans), (numchans))
FORWARD(void, Mix_CloseAudio, (), ())
FORWARD(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
FORWARD(void, Mix_FreeMusic, (Mix_Music * music), (music))
FORWARD(Mix_Chunk*, Mix_GetChunk, (int channel), (channel))
FORWARD(int, Mix_HaltChannel, (int channel), (channel))
FORWARD(int, Mix_HaltMusic, (), ())
FORWARD(void, Mix_HookMusicFinished, (void(SDLCALL * music_finished)(void)), (music_finished))
FORWARD(int, Mix_Init, (int flags), (flags))
FORWARD(Mix_Music*, Mix_LoadMUS, (const char* file), (file))
FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
        (frequency, format, channels, chunksize))
FORWARD(void, Mix_PauseMusic, (), ())
FORWARD(int, Mix_PausedMusic, (), ())
FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops))
FORWARD(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
FORWARD(int, Mix_Playing, (int channel), (channel))
FORWARD(int, Mix_PlayingMusic, (), ())
FORWARD(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels))
FORWARD(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len))
FORWARD(void, Mix_Quit, (), ())
FORWARD(void, Mix_ResumeMusic, (), ())
FORWARD(int, Mix_SetMusicPosition, (double position), (position))
FORWARD(int, Mix_VolumeChunk, (Mix_Chunk * chunk, int volume), (chunk, volume))
FORWARD(int, Mix_VolumeMusic, (int volume), (volume))
