// The sound mixer library, which the program loads itself (lazymixer.cpp) rather than have
// the system load it before main.
#pragma once

inline constexpr char kMixerLibrary[] = "libSDL2_mixer-2.0.so.0";
