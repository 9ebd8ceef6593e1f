// The SDL2 functions the game's library calls, as forwarders that load the library and look
// the function up on their first call (SDL2_mixer's are the game's own, src/app/lazymixer.cpp). The
// headless tools (the battle and the world tool) run on the null device without a window, input or
// sound and call none of them, but linked directly, SDL2 and SDL2_mixer bring about 65 shared
// libraries (X11, Wayland, PulseAudio, JACK, FluidSynth, GLib...) that every start would load,
// relocate and run the constructors of: more CPU than building the world. The tools are linked with
// --as-needed, so with every function they use defined here they need neither library; one the game
// starts to call and that is missing here brings the library back (the tools' tests check that it
// does not).
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void* Open(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, dlerror());
    std::abort();
  }
  return handle;
}

void* Sdl() {
  static void* const sdl = Open("libSDL2-2.0.so.0");
  return sdl;
}

void* Find(const char* name) {
  void* symbol = dlsym(Sdl(), name);
  if (!symbol) {
    std::fprintf(stderr, "%s: SDL2 has no %s\n", program_invocation_short_name, name);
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

FORWARD(int, SDL_BuildAudioCVT,
        (SDL_AudioCVT * cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
         SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate),
        (cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate))
FORWARD(int, SDL_ConvertAudio, (SDL_AudioCVT * cvt), (cvt))
FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
        (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
        (pixels, width, height, depth, pitch, format))
FORWARD(SDL_Cursor*, SDL_CreateSystemCursor, (SDL_SystemCursor id), (id))
FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
        (title, x, y, w, h, flags))
FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
FORWARD(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
FORWARD(SDL_GLContext, SDL_GL_GetCurrentContext, (), ())
FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
FORWARD(const char*, SDL_GetCurrentVideoDriver, (), ())
FORWARD(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
FORWARD(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
FORWARD(const char*, SDL_GetError, (), ())
FORWARD(Uint32, SDL_GetGlobalMouseState, (int* x, int* y), (x, y))
FORWARD(const Uint8*, SDL_GetKeyboardState, (int* numkeys), (numkeys))
FORWARD(SDL_Keymod, SDL_GetModState, (), ())
FORWARD(Uint32, SDL_GetMouseState, (int* x, int* y), (x, y))
FORWARD(SDL_Scancode, SDL_GetScancodeFromName, (const char* name), (name))
FORWARD(Uint32, SDL_GetWindowID, (SDL_Window * window), (window))
FORWARD(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))
FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
FORWARD(void, SDL_HideWindow, (SDL_Window * window), (window))
FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags))
FORWARD(int, SDL_JoystickAttachVirtual, (SDL_JoystickType type, int naxes, int nbuttons, int nhats),
        (type, naxes, nbuttons, nhats))
FORWARD(void, SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))
FORWARD(int, SDL_JoystickDetachVirtual, (int device_index), (device_index))
FORWARD(SDL_bool, SDL_JoystickGetAttached, (SDL_Joystick * joystick), (joystick))
FORWARD(Sint16, SDL_JoystickGetAxis, (SDL_Joystick * joystick, int axis), (joystick, axis))
FORWARD(Uint8, SDL_JoystickGetButton, (SDL_Joystick * joystick, int button), (joystick, button))
FORWARD(Uint8, SDL_JoystickGetHat, (SDL_Joystick * joystick, int hat), (joystick, hat))
FORWARD(int, SDL_JoystickNumAxes, (SDL_Joystick * joystick), (joystick))
FORWARD(int, SDL_JoystickNumButtons, (SDL_Joystick * joystick), (joystick))
FORWARD(int, SDL_JoystickNumHats, (SDL_Joystick * joystick), (joystick))
FORWARD(SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index))
FORWARD(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * joystick, int axis, Sint16 value),
        (joystick, axis, value))
FORWARD(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value),
        (joystick, button, value))
FORWARD(int, SDL_JoystickSetVirtualHat, (SDL_Joystick * joystick, int hat, Uint8 value),
        (joystick, hat, value))
FORWARD(void, SDL_JoystickUpdate, (), ())
FORWARD(int, SDL_NumJoysticks, (), ())
FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
FORWARD(void, SDL_RaiseWindow, (SDL_Window * window), (window))
FORWARD(void, SDL_SetCursor, (SDL_Cursor * cursor), (cursor))
FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
FORWARD(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon))
FORWARD(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))
FORWARD(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
FORWARD(int, SDL_ShowCursor, (int toggle), (toggle))
FORWARD(int, SDL_ShowSimpleMessageBox,
        (Uint32 flags, const char* title, const char* message, SDL_Window* window),
        (flags, title, message, window))
FORWARD(void, SDL_ShowWindow, (SDL_Window * window), (window))
FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
