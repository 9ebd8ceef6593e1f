// The backdrops' distant landscapes: ranges of hills, dunes, snow mountains and volcanoes
// painted back to front, each farther range paler in the haze, with soft silhouettes, faces
// lit from the sun's side and mist in the valleys. Wide ones are seamless sideways and clear
// above their highest ridge; the mountains for the background layers stand alone.
#pragma once

#include <cstdint>

#include "content/image.h"

namespace content {

// Behind the meadow: far blue mountains with snow on their peaks over forested foothills.
Image HillsFar(int w, int h, uint32_t seed);
// The same mountains (given the same seed) at dusk, for the evening sky.
Image HillsDusk(int w, int h, uint32_t seed);
// Rolling green hills with woods on their crests.
Image HillsNear(int w, int h, uint32_t seed);
// Behind the desert: rows of dunes fading into the heat haze.
Image DunesFar(int w, int h, uint32_t seed);
// Behind the snow fields: jagged snow mountains, blue in their shadows.
Image SnowRangeFar(int w, int h, uint32_t seed);
// Behind the volcano: dark ranges and smoking cones, their craters and lava glowing softly.
Image VolcanoesFar(int w, int h, uint32_t seed);
// The snow mountains and the volcanoes by moonlight, for the night skies: the same ranges
// (given the same seed), darkened and blued, the lava still glowing.
Image SnowRangeNight(int w, int h, uint32_t seed);
Image VolcanoesNight(int w, int h, uint32_t seed);
// Behind the desert at dusk: mesas and buttes banded in layers of rock, their cliffs and the
// dunes before them lit by the low sun on the left, the far ones lost in the evening haze.
Image DesertDusk(int w, int h, uint32_t seed);
// Behind the autumn valley at dusk: far round mountains in violet haze over hills wooded in
// rust, red, orange and gold, tree crowns on their crests and mist at their feet.
Image AutumnHillsDusk(int w, int h, uint32_t seed);

// Lone mountains for the background layers' ground, their feet in the bottom corners, drawn
// square (the layers place them in square boxes).
// A green mountain, wooded below and bare rock about its summit.
Image MountainGreen(int w, int h, uint32_t seed);
// A jagged snow mountain with rock on its steep faces.
Image SnowMountain(int w, int h, uint32_t seed);
// A dune with a long windward slope and a sharp crest.
Image DuneHill(int w, int h, uint32_t seed);
// A volcano with a glowing crater and two lava streams.
Image Volcano(int w, int h, uint32_t seed);

}  // namespace content
