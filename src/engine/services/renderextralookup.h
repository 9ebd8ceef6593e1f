// The layer colours of the current render extra, as the effect passes ask them: does the
// current entry have a colour table for a layer key, and which colour lies at an index.
// The game's render-extra list answers these questions; the assembly hands it to the world
// and the animation manager, which hands it to the moving animations it makes. Without one
// the answer is "no colour table", so nothing is drawn in the effect passes.
#pragma once

#include <cstdint>

#include "engine/graphics/gfxtypes.h"

class RenderExtraLookup {
 public:
  // Layer keys: 0, 1 and 2 the background, game and foreground layers, 4 water, 9 moving
  // animations.
  static constexpr int32_t kLayerBewegteAnimation = 9;

  virtual ~RenderExtraLookup() = default;
  // True when the current entry has a colour table for the layer key; then, for an index in
  // 0 .. 15, the colour at that index is written to `colour` (otherwise it keeps its value).
  virtual bool GetLayerEntry(int32_t layerKey, Argb& colour, int32_t index) const = 0;
};
