// The nine-part box the menus, the weapon texts, the worms' labels and the battle's message
// panels are framed with: three layers of nine cells of the box texture, each stretched into
// the corners, edges and middle of the rectangle. The game-wide object draws it from its box
// texture; whoever frames something is handed it.
#pragma once

#include <cstdint>

#include "engine/graphics/gfxtypes.h"

class RectBoxDrawer {
 public:
  virtual ~RectBoxDrawer() = default;
  // Note the order of the colours and skin columns: layer 1, layer 3, layer 2; the layers
  // are drawn 1, 2, 3. A skin (row, column) is the cell set moved 100 pixels per column and
  // row; layer 2 takes its column + 3 and layer 3 its column + 6. The border is at most half
  // the box's width and height.
  virtual void DrawRectBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t border,
                           Argb colour1, Argb colour3, Argb colour2, int32_t skinRow, int32_t column1,
                           int32_t column3, int32_t column2) = 0;
};
