// The SDL2 and SDL2_mixer functions the game's library calls, as forwarders that load the
// library and look the function up on their first call. The battle plays on the null device
// without a window, input or sound and calls none of them, but linked directly, SDL2 and
// SDL2_mixer bring about 65 shared libraries (X11, Wayland, PulseAudio, JACK, FluidSynth,
// GLib...) that every start would load, relocate and run the constructors of: more CPU than
// building the world. The tool is linked with --as-needed, so with every function it uses
// defined here it needs neither library; one the game starts to call and that is missing
// here brings the library back (the tool's tests check that it does not).
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

enum Library { kSdl, kMixer };

// Loads the library by its runtime soname. With RTLD_NOW all of its references are bound at load,
// so an unresolvable one fails here rather than in a later call. RTLD_LOCAL keeps its symbols from
// resolving the references of libraries loaded afterwards. A forwarder has nothing to return
// without the library, so a failure prints dlerror's text and aborts.
void* Open(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "krumbolt-battle: %s\n", dlerror());
    std::abort();
  }
  // The handle is never closed, because the forwarders keep pointers into the library for the rest
  // of the run.
  return handle;
}

// Each library is opened once, on the first call that needs it. The handles are function-local
// statics, which C++ initialises only once even when several threads call forwarders at the same
// moment. Calling only mixer forwarders never takes the SDL2 branch.
void* Handle(Library library) {
  if (library == kSdl) {
    // This is the versioned soname the dynamic loader looks for, not the unversioned development
    // link.
    static void* const sdl = Open("libSDL2-2.0.so.0");
    return sdl;
  }
  // Every value other than kSdl comes here, so kMixer needs no test of its own.
  static void* const mixer = Open("libSDL2_mixer-2.0.so.0");
  return mixer;
}

// Looks the name up in the given library. dlsym on a handle searches that library and its
// dependencies, not the executable, so it returns the library's real function and not the
// forwarder of the same name defined below. A missing name aborts, with the library named, because
// the caller would have nothing to call.
void* Find(Library library, const char* name) {
  void* symbol = dlsym(Handle(library), name);
  if (!symbol) {
    std::fprintf(stderr, "krumbolt-battle: %s has no %s\n", library == kMixer ? "SDL2_mixer" : "SDL2", name);
    std::abort();
  }
  return symbol;
}

}  // namespace

// Each forwarder keeps the function it found; the type is the library header's own.
#define FORWARD(library, ret, name, params, args)                                     \
  extern "C" ret SDLCALL name params {                                                \
    static const auto call = reinterpret_cast<decltype(&name)>(Find(library, #name)); \
    return call args;                                                                 \
  }

// Each line defines one extern "C" function with the header's exact name, return type and
// parameters, so the linker binds the game's calls here and the tool needs neither library at link
// time. On the first call the function-local pointer is set from Find, typed as decltype(&name):
// the address of the very function being defined, whose type the header declares. Later calls go
// straight through that pointer. The argument list must name the parameters in their order, and a
// function tagged with the wrong library aborts on its first call.
FORWARD(kMixer, int, Mix_AllocateChannels, (int numchans), (numchans))
FORWARD(kMixer, void, Mix_CloseAudio, (), ())
FORWARD(kMixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
FORWARD(kMixer, void, Mix_FreeMusic, (Mix_Music * music), (music))
FORWARD(kMixer, Mix_Chunk*, Mix_GetChunk, (int channel), (channel))
FORWARD(kMixer, int, Mix_HaltChannel, (int channel), (channel))
FORWARD(kMixer, int, Mix_HaltMusic, (), ())
FORWARD(kMixer, void, Mix_HookMusicFinished, (void(SDLCALL * music_finished)(void)), (music_finished))
FORWARD(kMixer, int, Mix_Init, (int flags), (flags))
FORWARD(kMixer, Mix_Music*, Mix_LoadMUS, (const char* file), (file))
FORWARD(kMixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
        (frequency, format, channels, chunksize))
FORWARD(kMixer, void, Mix_PauseMusic, (), ())
FORWARD(kMixer, int, Mix_PausedMusic, (), ())
FORWARD(kMixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops))
FORWARD(kMixer, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
FORWARD(kMixer, int, Mix_Playing, (int channel), (channel))
FORWARD(kMixer, int, Mix_PlayingMusic, (), ())
FORWARD(kMixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
        (frequency, format, channels))
FORWARD(kMixer, Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len))
FORWARD(kMixer, void, Mix_Quit, (), ())
FORWARD(kMixer, void, Mix_ResumeMusic, (), ())
FORWARD(kMixer, int, Mix_SetMusicPosition, (double position), (position))
FORWARD(kMixer, int, Mix_VolumeChunk, (Mix_Chunk * chunk, int volume), (chunk, volume))
FORWARD(kMixer, int, Mix_VolumeMusic, (int volume), (volume))
FORWARD(kSdl, int, SDL_BuildAudioCVT,
        (SDL_AudioCVT * cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
         SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate),
        (cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate))
FORWARD(kSdl, int, SDL_ConvertAudio, (SDL_AudioCVT * cvt), (cvt))
FORWARD(kSdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
        (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
        (pixels, width, height, depth, pitch, format))
FORWARD(kSdl, SDL_Cursor*, SDL_CreateSystemCursor, (SDL_SystemCursor id), (id))
FORWARD(kSdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
        (title, x, y, w, h, flags))
FORWARD(kSdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
FORWARD(kSdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
FORWARD(kSdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
FORWARD(kSdl, void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
FORWARD(kSdl, SDL_GLContext, SDL_GL_GetCurrentContext, (), ())
FORWARD(kSdl, void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
FORWARD(kSdl, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
FORWARD(kSdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
FORWARD(kSdl, int, SDL_GL_SetSwapInterval, (int interval), (interval))
FORWARD(kSdl, void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
FORWARD(kSdl, const char*, SDL_GetCurrentVideoDriver, (), ())
FORWARD(kSdl, int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
FORWARD(kSdl, int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
FORWARD(kSdl, const char*, SDL_GetError, (), ())
FORWARD(kSdl, Uint32, SDL_GetGlobalMouseState, (int* x, int* y), (x, y))
FORWARD(kSdl, const Uint8*, SDL_GetKeyboardState, (int* numkeys), (numkeys))
FORWARD(kSdl, SDL_Keymod, SDL_GetModState, (), ())
FORWARD(kSdl, Uint32, SDL_GetMouseState, (int* x, int* y), (x, y))
FORWARD(kSdl, SDL_Scancode, SDL_GetScancodeFromName, (const char* name), (name))
FORWARD(kSdl, Uint32, SDL_GetWindowID, (SDL_Window * window), (window))
FORWARD(kSdl, void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))
FORWARD(kSdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
FORWARD(kSdl, void, SDL_HideWindow, (SDL_Window * window), (window))
FORWARD(kSdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
FORWARD(kSdl, int, SDL_JoystickAttachVirtual, (SDL_JoystickType type, int naxes, int nbuttons, int nhats),
        (type, naxes, nbuttons, nhats))
FORWARD(kSdl, void, SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))
FORWARD(kSdl, int, SDL_JoystickDetachVirtual, (int device_index), (device_index))
FORWARD(kSdl, SDL_bool, SDL_JoystickGetAttached, (SDL_Joystick * joystick), (joystick))
FORWARD(kSdl, Sint16, SDL_JoystickGetAxis, (SDL_Joystick * joystick, int axis), (joystick, axis))
FORWARD(kSdl, Uint8, SDL_JoystickGetButton, (SDL_Joystick * joystick, int button), (joystick, button))
FORWARD(kSdl, Uint8, SDL_JoystickGetHat, (SDL_Joystick * joystick, int hat), (joystick, hat))
FORWARD(kSdl, int, SDL_JoystickNumAxes, (SDL_Joystick * joystick), (joystick))
FORWARD(kSdl, int, SDL_JoystickNumButtons, (SDL_Joystick * joystick), (joystick))
FORWARD(kSdl, int, SDL_JoystickNumHats, (SDL_Joystick * joystick), (joystick))
FORWARD(kSdl, SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index))
FORWARD(kSdl, int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * joystick, int axis, Sint16 value),
        (joystick, axis, value))
FORWARD(kSdl, int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value),
        (joystick, button, value))
FORWARD(kSdl, int, SDL_JoystickSetVirtualHat, (SDL_Joystick * joystick, int hat, Uint8 value),
        (joystick, hat, value))
FORWARD(kSdl, void, SDL_JoystickUpdate, (), ())
FORWARD(kSdl, int, SDL_NumJoysticks, (), ())
FORWARD(kSdl, int, SDL_PollEvent, (SDL_Event * event), (event))
FORWARD(kSdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
FORWARD(kSdl, void, SDL_RaiseWindow, (SDL_Window * window), (window))
FORWARD(kSdl, void, SDL_SetCursor, (SDL_Cursor * cursor), (cursor))
FORWARD(kSdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
FORWARD(kSdl, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
FORWARD(kSdl, void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon))
FORWARD(kSdl, void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))
FORWARD(kSdl, void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
FORWARD(kSdl, int, SDL_ShowCursor, (int toggle), (toggle))
FORWARD(kSdl, int, SDL_ShowSimpleMessageBox,
        (Uint32 flags, const char* title, const char* message, SDL_Window* window),
        (flags, title, message, window))
FORWARD(kSdl, void, SDL_ShowWindow, (SDL_Window * window), (window))
FORWARD(kSdl, int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
