// The OpenGL library and the system's graphics driver, loaded on a thread of their own while
// the program opens its display, archive and settings. On a machine without a graphics card
// the driver (Mesa's, with the LLVM it compiles shaders with) is the largest single wait of
// the start: loading and relocating it takes longer than everything before the window. The
// window's own load of them then finds them loaded.
#pragma once

#include <cstdint>

namespace platform {

// Starts the loading (once; nothing where the video driver needs no OpenGL library of ours,
// as SDL's offscreen and dummy drivers).
void StartDriverPreload();
// Waits for the OpenGL library and the driver; the window is made after this. Harmless when
// the preload never started.
void FinishDriverPreload();
// More libraries (a null-ended list of names kept for the program's life) loaded on the
// preload's thread once the driver is in and this is called, which nothing the start draws
// waits for. The process's loader takes one load at a time and every other thread's load,
// symbol lookup or new thread waits for it: the start asks for these once the window and the
// graphics device are made, so that neither waits behind them. Where the preload did not
// start, they are left to their users.
void PreloadLater(const char* const* libraries);
// Waits until the libraries PreloadLater was given are in (for tests; harmless without).
void FinishLaterPreload();
// The number of threads of its own the software rasteriser (Mesa's llvmpipe) draws with,
// where the player has not set it ($LP_NUM_THREADS). On a machine, or a process limited to,
// at most two cores, and a back buffer of at most kSmallFramePixels, none: the driver then
// draws each frame on the thread that asks for it, instead of handing each of the frame's
// dozen or so flushes (one per picture drawn into) to a thread per core and waiting for them,
// which there cost a sixth or more of a battle frame's CPU time and made the frames no more
// even. A larger frame's drawing needs both cores to keep its pace; with more cores the
// driver's own choice stands too.
//
// The driver reads the setting when it draws first (the intro or the window), once the
// display mode is known; by then other threads run. ReserveRasteriserThreads, at the very
// start with no other thread running, gives the setting a place in the environment where it
// is unset (an empty value, which the driver reads as unset), so that ChooseRasteriserThreads
// later only replaces its value. It returns the value it set, or null where it set none.
constexpr int64_t kSmallFramePixels = 1'000'000;
void ReserveRasteriserThreads();
const char* ChooseRasteriserThreads(int64_t backBufferPixels);
// The rule alone: the value to set for a process allowed `cores` cores drawing a back buffer
// of that many pixels, where the player's setting is `given` (null or empty when unset), or
// null to leave it as it is.
const char* RasteriserThreadsFor(int cores, int64_t backBufferPixels, const char* given);
// Whether the library or driver file is loaded in the process (for tests).
bool LibraryLoaded(const char* file);
// The files the preload loads, in order: the OpenGL library, then the driver where it lies.
const char* const* PreloadedFiles();

}  // namespace platform
