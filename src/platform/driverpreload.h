// The OpenGL library and the system's graphics driver, loaded on a thread of their own while
// the program opens its display, archive and settings. On a machine without a graphics card
// the driver (Mesa's, with the LLVM it compiles shaders with) is the largest single wait of
// the start: loading and relocating it takes longer than everything before the window. The
// window's own load of them then finds them loaded.
#pragma once

namespace platform {

// Starts the loading (once; nothing where the video driver needs no OpenGL library of ours,
// as SDL's offscreen and dummy drivers). `thereafter`: more libraries (a null-ended list of
// names kept for the program's life) the same thread loads once the driver is in, which the
// window does not wait for; where the preload does not start, they are left to their users.
void StartDriverPreload(const char* const* thereafter = nullptr);
// Waits for the OpenGL library and the driver; the window is made after this. Harmless when
// the preload never started.
void FinishDriverPreload();
// Whether the library or driver file is loaded in the process (for tests).
bool LibraryLoaded(const char* file);
// The files the preload loads, in order: the OpenGL library, then the driver where it lies.
const char* const* PreloadedFiles();

}  // namespace platform
