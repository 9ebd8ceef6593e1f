#include "battle/display/tilecopybudget.h"

#include <algorithm>
#include <cmath>

#include "battle/camera/cameramanager.h"
#include "world/battleworld/welt.h"

size_t TileCopyNeed(Welt& world, const CameraManager& camera, double screenWidth, double screenHeight,
                    double zoom) {
  const ViewRect& bounds = camera.GetBounds();
  if (!(screenWidth > 0.0) || !(screenHeight > 0.0) || !(zoom > 0.0) || !(bounds.width > 0.0f) ||
      !(bounds.height > 0.0f))
    return 0;
  const double aspect = screenWidth / screenHeight;
  ViewRect size{bounds.x, bounds.y, float(screenWidth / zoom), float(screenHeight / zoom)};
  CameraManager::FitView(size, bounds, aspect);
  const float spanX = std::max(0.0f, bounds.width - size.width),
              spanY = std::max(0.0f, bounds.height - size.height);
  // Half a tile apart in the world, a view passes every edge of the game layers' tiles, and
  // more than that of the layers drawn smaller behind them.
  constexpr float kStep = float(Landschaft::kTileSize / 2);
  size_t most = 0;
  for (float dy = 0.0f;; dy = std::min(spanY, dy + kStep)) {
    for (float dx = 0.0f;; dx = std::min(spanX, dx + kStep)) {
      ViewRect view{bounds.x + dx, size.y + dy, size.width, size.height};
      CameraManager::FitView(view, bounds, aspect);
      Vector2 offset, scale;
      camera.GetViewTransformOf(view, offset, scale);
      most = std::max(most, world.TileCopyBytesOnScreen(offset, scale));
      if (dx >= spanX) break;
    }
    if (dy >= spanY) break;
  }
  return most;
}

size_t TileCopyBudget::For(Welt& world, const CameraManager& camera, double screenWidth, double screenHeight,
                           double zoom, size_t usedLately) {
  const Landschaft* main = world.GetGameLandschaft();
  const ViewRect& b = camera.GetBounds();
  const float bounds[4] = {b.x, b.y, b.width, b.height};
  double widest = camera.GetSmallestZoom();
  if (!(widest > 0.0)) widest = zoom;
  if (!main || !(zoom > 0.0) || !(widest > 0.0)) return 0;
  if (main->Id() != m_world || screenWidth != m_width || screenHeight != m_height || widest != m_widest ||
      !std::equal(bounds, bounds + 4, m_bounds)) {
    m_world = main->Id();
    m_width = screenWidth;
    m_height = screenHeight;
    m_widest = widest;
    std::copy(bounds, bounds + 4, m_bounds);
    m_needs.clear();
    m_seen.Clear();
  }
  // The wheel's steps from the zoom of 1, where the world is drawn at its own size: a view
  // that starts there and is zoomed by the wheel lies on them. A view a hair's breadth off a
  // step, by rounding, is at that step; the widest zoom takes the place of those beyond it.
  const double steps = std::log(zoom) / std::log(CameraManager::kWheelStep);
  const int32_t step = int32_t(std::clamp(std::floor(steps + 1e-4), -1000.0, 1000.0));
  const double stepZoom = std::max(widest, std::pow(CameraManager::kWheelStep, step));
  auto found = m_needs.find(step);
  if (found == m_needs.end())
    found = m_needs.emplace(step, TileCopyNeed(world, camera, screenWidth, screenHeight, stepZoom)).first;
  return m_seen.For(step, found->second, usedLately);
}
