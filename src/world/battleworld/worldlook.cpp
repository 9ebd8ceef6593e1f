// Figures of a built world that tell how it looks.
#include "world/battleworld/worldlook.h"

#include <cmath>

#include "engine/data/kvnode.h"
#include "world/battleworld/welt.h"
#include "world/elements/wasser.h"
#include "world/level/levelinfo.h"
#include "world/terrain/landschaft.h"

LevelWasserList::LevelWasserList(const KVNode* root) {
  if (!root) return;
  // Children named GEWAESSER are taken by index until GetChild gives none, one body each, in the
  // file's order.
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"GEWAESSER"); ++i)
    m_bodies.push_back(std::make_unique<LevelWasser>(node));
}

LevelWasserList::~LevelWasserList() = default;

LevelWasser* LevelWasserList::FindByName(const std::u16string* name) const {
  if (!name) return nullptr;
  // When names repeat, the first body with the name wins; no name finds nothing.
  for (const auto& body : m_bodies)
    if (body->GetName() == *name) return body.get();
  return nullptr;
}

int32_t WaterLineRow(const Rect& world, double height) {
  // A negative height counts as none, and the height is rounded half away from zero: bottom 1000
  // with height 120.5 gives row 879.
  return world.bottom - int32_t(std::lround(std::max(height, 0.0)));
}

int32_t PickWaterLineRow(const LevelInfo& level, const Welt& world, const LevelWasserLookup& bodies) {
  const LevelWasser* body = level.GetSettingOrEmpty().PickWasser(&bodies);
  return WaterLineRow(world.GetWorldRect(), body ? body->GetHeight() : 0.0);
}

double OpenWaterShare(const Landschaft& layer, int32_t row) {
  const Rect r = layer.GetRect();
  // An empty or inverted rectangle gives 0 instead of dividing by zero; otherwise, say, 50 open
  // columns out of 200 give 0.25.
  if (r.right <= r.left) return 0.0;
  int64_t open = 0;
  for (int32_t x = r.left; x < r.right; ++x) open += !layer.IsSolidAt(x, row);
  return double(open) / double(r.right - r.left);
}

bool SamePixels(const Landschaft& a, const Landschaft& b) {
  const Rect r = a.GetRect(), s = b.GetRect();
  if (r.left != s.left || r.top != s.top || r.right != s.right || r.bottom != s.bottom) return false;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t* p = a.PeekPixel(x, y);
      const uint32_t* q = b.PeekPixel(x, y);
      // A pixel that PeekPixel does not give counts as 0, so a missing pixel equals a stored zero.
      if ((p ? *p : 0u) != (q ? *q : 0u)) return false;
    }
  return true;
}
