// How much of the graphics device's memory the world's tiles may keep copies in: what a
// screen of the battle needs at most at the camera's zoom, wherever the camera looks. Held to
// it, the copies of tiles the camera left go least recently seen first, as the view needs
// room, and their sum stays where one screen's needs put it however far the camera roams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/copybudget.h"

class CameraManager;
class Welt;

// The most bytes the device copies of the tiles drawn on one screen take (as
// Welt::TileCopyBytesOnScreen counts them) over views of that zoom across the camera's
// bounds, each fitted into them as the camera fits its view. 0 without a screen or bounds.
size_t TileCopyNeed(Welt& world, const CameraManager& camera, double screenWidth, double screenHeight,
                    double zoom);

class TileCopyBudget {
 public:
  // The budget for a view at `zoom`: the need at the zoom of the wheel's steps from 1 nearest
  // below it (the view's own zoom or wider, the camera's widest at the least), worked out once
  // per step for a world and screen. The widest zoom of a level may show the whole world,
  // whose need bounds nothing, so the budget follows the zoom shown.
  // Below that need, the budget follows what the frames at the step are seen to use
  // (`usedLately`, as platform::GraphicsDevice::CopyBytesUsedLately reports it): the need
  // counts every tile a screen could draw, the frames leave out what lies hidden and draw the
  // layers behind the blur at a smaller size.
  size_t For(Welt& world, const CameraManager& camera, double screenWidth, double screenHeight, double zoom,
             size_t usedLately = 0);

 private:
  // What the needs kept were worked out for.
  uint64_t m_world = 0;
  double m_width = 0.0, m_height = 0.0, m_widest = 0.0;
  float m_bounds[4] = {};
  std::map<int32_t, size_t> m_needs;
  platform::SeenUseBudget m_seen;
};
