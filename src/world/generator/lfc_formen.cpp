// The object stages: setting objects on the ground, in the air and in the earth, and
// background objects against the layer's edges.
#include <algorithm>
#include <cmath>

#include "engine/data/kvnode.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/generator/lfc_stages.h"
#include "world/generator/lfc_support.h"
#include "world/setting/levelsetting.h"
#include "world/terrain/landschaft.h"

namespace {

using platform::RandFraction;
using platform::TruncToInt;
using PropPlace = Landschaft::PropPlace;

struct Placement {
  Vector2 position;
  Vector2 size;
};

// A new placement closer to an earlier one than their areas allow: keeps floating islands
// and buried stones well apart.
bool TooClose(const std::vector<Placement>& placed, float x, float y, float w, float h) {
  for (const Placement& p : placed) {
    const float dx = x - p.position.x, dy = y - p.position.y;
    if (p.size.x * p.size.y + w * h > dx * dx + dy * dy) return true;
  }
  return false;
}

// Ground objects and islands share the air; objects in the earth and background objects
// against the layer's edges each keep to themselves (a tree may stand before a mountain).
int32_t Plane(PropPlace p) { return p == PropPlace::kEarth ? 1 : p == PropPlace::kEdge ? 2 : 0; }
bool SamePlane(PropPlace a, PropPlace b) { return Plane(a) == Plane(b); }

// Whether the box, grown by the gap on every side, overlaps the box of an object already in
// the store on the same plane: never an object on or in another.
bool OverlapsProp(const Landschaft& layer, const Rect& box, int32_t gap, PropPlace place) {
  for (const Landschaft::Prop& p : layer.Props()) {
    if (!SamePlane(p.place, place)) continue;
    if (box.left - gap < p.box.right && p.box.left < box.right + gap && box.top - gap < p.box.bottom &&
        p.box.top < box.bottom + gap)
      return true;
  }
  return false;
}

// Width and height from the object's size range: one draw for a uniform size, else one for
// the width and one for the height.
void DrawSize(const SettingObjekt& o, float& w, float& h) {
  if (o.scaleSymmetric) {
    const float lo = std::max(o.minSize.x, o.minSize.y), hi = std::min(o.maxSize.x, o.maxSize.y);
    const double r = RandFraction();
    w = h = float((hi - lo) * r + lo);
  } else {
    const double rw = RandFraction();
    w = float((o.maxSize.x - o.minSize.x) * rw + o.minSize.x);
    const double rh = RandFraction();
    h = float((o.maxSize.y - o.minSize.y) * rh + o.minSize.y);
  }
}

// The object's rectangle with its anchor on (x, y).
Rect AnchoredRect(const SettingObjekt& o, int32_t x, int32_t y, float w, float h) {
  const float fx = float(x), fy = float(y);
  return {TruncToInt(fx - o.anchor.x * w), TruncToInt(fy - o.anchor.y * h),
          TruncToInt(fx + (1.0f - o.anchor.x) * w), TruncToInt(fy + (1.0f - o.anchor.y) * h)};
}

// The box a rectangle covers once turned by the angle (degrees, either way) about its
// rotation centre.
Rect TurnedBox(const Rect& r, const Vector2& centre, double angle) {
  if (angle == 0.0) return r;
  const double a = angle * 0.017453292519943295;
  const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
  const double cx = r.left + double(centre.x), cy = r.top + double(centre.y);
  // The farthest the corners reach from the centre along each axis, whichever way it turns.
  const double left = cx - r.left, right = r.right - cx, up = cy - r.top, down = r.bottom - cy;
  const double spanX = std::max(left, right) * c + std::max(up, down) * s;
  const double spanY = std::max(left, right) * s + std::max(up, down) * c;
  return {int32_t(std::floor(cx - spanX)), int32_t(std::floor(cy - spanY)), int32_t(std::ceil(cx + spanX)),
          int32_t(std::ceil(cy + spanY))};
}

// The angle at which an object leans with the ground: across the free direction.
double SurfaceAngle(const Landschaft& layer, int32_t x, int32_t y) {
  const Vector2 n = layer.FreeDirectionAt(Vector2(float(x), float(y)), 50, 5);
  constexpr double kPi = double(3.1415927f);
  double angle;
  if (n.x > 0.0f)
    angle = std::atan(double(n.y / n.x));
  else if (n.x < 0.0f)
    angle = std::atan(double(n.y / n.x)) + kPi;
  else
    angle = n.y < 0.0f ? 3.0 * kPi / 2.0 : kPi / 2.0;
  return angle * 57.2957763671875;
}

LandStamp ObjectStamp(const SettingObjekt& o, const Rect& dest, float w, float h, double angle,
                      const LandschaftsFormCreator& stage) {
  const Vector2 centre(w * o.rotationCentre.x, h * o.rotationCentre.y);
  platform::Texture* texture = o.texture ? o.texture->texture : nullptr;
  const Rect source = o.texture ? o.texture->rect : Rect{};
  return LandStamp(texture, source, dest, &centre, &angle, true, stage.ColourKey(), stage.SourceBlend(),
                   stage.DestBlend(), stage.Clamp());
}

// True when a pixel of the grid around (x, y) rules the place out: any pixel that is not
// clear (air objects), or any that is clear (earth objects).
bool GridBlocked(const Landschaft& layer, int32_t x, int32_t y, float w, float h, bool needClear) {
  for (int32_t dx = TruncToInt(-w); float(dx) < w; dx += 20) {
    for (int32_t dy = TruncToInt(-h); float(dy) < h; dy += 20) {
      const uint32_t* p = layer.PeekPixel(x + dx, y + dy);
      if (!p) continue;
      const bool clear = (*p >> 24) == 0;
      if (clear != needClear) return true;
    }
  }
  return false;
}

// Rows of land a foot needs under it: a sliver of an overhang is no ground.
constexpr int32_t kFootDepth = 6;

// Land, or the world's floor below the store's last row.
bool LandAt(const Landschaft& layer, int32_t x, int32_t y) {
  return layer.IsSolidAt(x, y) ||
         (y >= layer.GetRect().bottom && x >= layer.GetRect().left && x < layer.GetRect().right);
}

// Half the width of the land an object of width w needs under its foot: its middle two
// fifths.
int32_t FootingHalf(float w) { return std::max(2, TruncToInt(w * 0.2f)); }

// Whether the land under a foot at (x, y) carries an object of width w: every column of
// its footing finds the ground's top within a 45 degree slope of the foot's row (a column
// solid higher up is a wall beside it), and the land goes on under it. A pinch of a few
// pixels carries nothing.
bool HasFooting(const Landschaft& layer, int32_t x, int32_t y, float w) {
  const int32_t half = FootingHalf(w);
  const int32_t step = std::max(1, half / 4);
  const int32_t reach = half + 2;
  for (int32_t dx = -half; dx <= half; dx += step) {
    const int32_t cx = x + dx;
    if (LandAt(layer, cx, y - reach)) return false;
    int32_t top = y - reach + 1;
    while (top <= y + reach && !LandAt(layer, cx, top)) ++top;
    if (top > y + reach) return false;
    for (int32_t d = 1; d <= kFootDepth; ++d)
      if (!LandAt(layer, cx, top + d)) return false;
  }
  return true;
}

// Whether the object's lowest row, turned with the ground, still lies over land across
// three fifths of its footing: a stone leaning off a ledge hangs in the air.
bool SeatedOnLand(const Landschaft& layer, const Rect& box, int32_t x, float w) {
  const int32_t half = FootingHalf(w);
  int32_t land = 0;
  for (int32_t cx = x - half; cx <= x + half; ++cx) land += LandAt(layer, cx, box.bottom + 2);
  return land * 5 >= (2 * half + 1) * 3;
}

// Whether the upper half of the box over a foot at row y is open: land there would put a
// crown into a ceiling or a stone into a wall. A tenth of land is let through, for a twig
// or an edge over a slope.
bool RoomAbove(const Landschaft& layer, const Rect& box, int32_t y) {
  const int32_t bottom = box.top + (y - box.top) / 2;
  int32_t samples = 0, solid = 0;
  for (int32_t sy = box.top; sy < bottom; sy += 4) {
    for (int32_t sx = box.left; sx < box.right; sx += 4) {
      ++samples;
      solid += layer.IsSolidAt(sx, sy);
    }
  }
  return solid * 10 <= samples;
}

// A place near an earlier object, for groups: beside it at either side, a gap of up to
// once and a half the wider of the two away (three draws). Ground objects stand in groves
// and clumps with open stretches between them, not at an even pitch.
const Placement& BesideEarlier(const std::vector<Placement>& placed, float w, int32_t& x) {
  const double pick = RandFraction();
  const Placement& near = placed[std::min(placed.size() - 1, size_t(pick * double(placed.size())))];
  const double side = RandFraction() < 0.5 ? -1.0 : 1.0;
  const double gap = RandFraction() * 1.5 * double(std::max(near.size.x, w));
  x = TruncToInt(near.position.x + side * ((near.size.x + w) / 2.0 + gap));
  return near;
}

// The share of placements tried beside an earlier one rather than anywhere.
constexpr double kGroupShare = 0.45;

}  // namespace

LFC_Formen::LFC_Formen(const KVNode* section, const LevelSetting* setting, int32_t kind, double scale)
    : LandschaftsFormCreator(section, setting, kind, scale) {
  if (!section) return;
  section->Read(u"ANZ_FORMEN", m_countBase, 0);
  section->Read(u"ANZ_FORMEN", m_countRange, 1);
  section->Read(u"MODUS", m_mode);
}

void LFC_Formen::Randomize(int32_t) {
  const double r1 = RandFraction();
  const double r2 = RandFraction();
  if (m_mode == 1) {
    m_countBase = (r1 - 0.5) * 2 * 2 + 3;
    m_countRange = (r2 - 0.5) * 2 * 1 + 2;
  } else {
    m_countBase = (r1 - 0.5) * 2 * 5 + 10;
    m_countRange = (r2 - 0.5) * 2 * 2 + 4;
  }
  m_sourceBlend = m_mode == 2 ? 9 : 12;
  m_destBlend = m_mode == 2 ? 11 : 1;
  m_clamp = true;
  m_maskColour = kOpaqueRed;
}

void LFC_Formen::Apply(Landschaft& layer, Landschaft& mask, MyLoadScreen*) {
  const Rect work = WorkingRect(layer);
  const int32_t width = work.right - work.left, height = work.bottom - work.top;
  const int32_t count = TruncToInt(RandFraction() * m_countRange + m_countBase);
  if (width <= 0 || height <= 0) return;
  const LevelSetting& setting = Setting();
  const PropPlace place = m_mode == 1   ? PropPlace::kAir
                          : m_mode == 2 ? PropPlace::kEarth
                                        : PropPlace::kGround;
  std::vector<Placement> placed;
  // The objects go in at the end: every test below sees the land alone, so an object never
  // stands on another, and the boxes keep them apart.
  lfc::StampBatch batch;
  int32_t failures = 0;
  // Up to the count (a negative count places nothing, rather than placing until the
  // failures run out).
  while (int32_t(placed.size()) < count && failures < kMaxFailures) {
    ++failures;
    const SettingObjekt* o = m_mode == 1   ? setting.PickObjektLuft(m_kind)
                             : m_mode == 2 ? setting.PickObjektErde(m_kind)
                                           : setting.PickObjekt(m_kind);
    if (!o) continue;
    float w, h;
    DrawSize(*o, w, h);
    w *= float(m_scale);
    h *= float(m_scale);
    int32_t x, y;
    if (place == PropPlace::kGround && !placed.empty() && RandFraction() < kGroupShare) {
      const Placement& near = BesideEarlier(placed, w, x);
      // The search starts half a height above the neighbour's foot, so that it finds the
      // ground the neighbour stands on rather than a cave's floor under it.
      y = TruncToInt(near.position.y - std::max(near.size.y, h) / 2);
    } else {
      x = TruncToInt(RandFraction() * width) + work.left;
      y = TruncToInt(RandFraction() * height) + work.top;
    }
    if (m_mode == 1 || m_mode == 2) {
      if (GridBlocked(layer, x, y, w, h, m_mode == 1)) continue;
      if (TooClose(placed, float(x), float(y), w, h)) continue;
    } else {
      int32_t row = 0;
      if (!layer.FindSurfaceY(x, y, height, row)) continue;
      y = row;
      if (!HasFooting(layer, x, y, w)) continue;
    }
    const Rect dest = AnchoredRect(*o, x, y, w, h);
    if (place == PropPlace::kGround && !RoomAbove(layer, dest, y)) continue;
    double angle = RandFraction() * (o->rotationMax - o->rotationMin) + o->rotationMin;
    if (o->takeWorldNormal) angle = SurfaceAngle(layer, x, y);
    const Vector2 centre(w * o->rotationCentre.x, h * o->rotationCentre.y);
    const Rect box = TurnedBox(dest, centre, angle);
    if (place == PropPlace::kGround && !SeatedOnLand(layer, box, x, w)) continue;
    // Islands keep a worm's height of sky between them; trees and stones in a group keep a
    // little room, so a grove does not stand as a fence.
    const int32_t gap = place == PropPlace::kAir      ? 40
                        : place == PropPlace::kGround ? TruncToInt(w * 0.15f)
                                                      : 0;
    if (OverlapsProp(layer, box, gap, place)) continue;
    if (place == PropPlace::kGround && !o->solid && m_kind == 0) {
      // A plant of the game layer stands on the land without becoming land: a worm is never
      // set on its crown, and a blast that takes its ground takes it (the world sees to it).
      Landschaft::Decoration decoration;
      decoration.texture = o->texture ? o->texture->texture : nullptr;
      decoration.source = o->texture ? o->texture->rect : Rect{};
      decoration.destination = dest;
      decoration.rotationCentre = Vector2(w * o->rotationCentre.x, h * o->rotationCentre.y);
      decoration.rotation = angle;
      decoration.colour = ColourKey();
      decoration.foot = Vector2(float(x), float(y));
      decoration.footHalf = FootingHalf(w);
      decoration.box = box;
      layer.AddDecoration(decoration);
    } else {
      batch.AddToBoth(ObjectStamp(*o, dest, w, h, angle, *this), m_maskColour);
    }
    layer.AddProp({box, Vector2(float(x), float(y)), place});
    placed.push_back({Vector2(float(x), float(y)), Vector2(w, h)});
    failures = 0;
  }
  batch.Draw(layer, mask);
}

void LFC_Formen::DescribeParameters(std::u16string& out) const {
  DescribeValue(out, u"count", m_countBase);
  DescribeValue(out, u"range", m_countRange);
  DescribeValue(out, u"mode", m_mode);
}

LFC_HGObjektePlacer::LFC_HGObjektePlacer(const KVNode* section, const LevelSetting* setting, int32_t kind,
                                         double scale)
    : LandschaftsFormCreator(section, setting, kind, scale) {
  if (!section) return;
  section->Read(u"ANZ_FORMEN", m_countBase, 0);
  section->Read(u"ANZ_FORMEN", m_countRange, 1);
}

void LFC_HGObjektePlacer::Randomize(int32_t kind) {
  const double r1 = RandFraction();
  const double r2 = RandFraction();
  m_countBase = (r1 - 0.5) * 2 * 5 + 6;
  m_countRange = (r2 - 0.5) * 2 * 2 + 3;
  m_sourceBlend = 9;
  m_destBlend = 1;
  m_clamp = true;
  m_maskColour = kOpaqueRed;
  if (kind != 0) m_colourKey = Grey(kind);
}

void LFC_HGObjektePlacer::Apply(Landschaft& layer, Landschaft& mask, MyLoadScreen*) {
  const Rect work = WorkingRect(layer);
  const int32_t width = work.right - work.left, height = work.bottom - work.top;
  const int32_t count = TruncToInt(RandFraction() * m_countRange + m_countBase);
  if (width <= 0 || height <= 0) return;
  const LevelSetting& setting = Setting();
  std::vector<Placement> placed;
  // Placements never look at the pixels, so the objects are drawn together at the end.
  lfc::StampBatch batch;
  int32_t failures = 0;
  while (int32_t(placed.size()) < count && failures < LFC_Formen::kMaxFailures) {
    ++failures;
    const HintergrundObjekt* o = setting.PickObjektHG(m_kind);
    if (!o) continue;
    float w, h;
    if (o->scaleSymmetric) {
      // Uniform: the height from the range, the width from the picture's own proportions.
      const float lo = std::max(o->minSize.x, o->minSize.y), hi = std::min(o->maxSize.x, o->maxSize.y);
      const double r = RandFraction();
      h = float((hi - lo) * r + lo);
      float aspect = 1.0f;
      if (o->texture && o->texture->texture) {
        const Rect& t = o->texture->rect;
        if (t.bottom != t.top) aspect = float(t.right - t.left) / float(t.bottom - t.top);
      }
      w = h * aspect;
    } else {
      DrawSize(*o, w, h);
    }
    w *= float(m_scale);
    h *= float(m_scale);
    int32_t x, y;
    if (!placed.empty() && RandFraction() < kGroupShare) {
      BesideEarlier(placed, w, x);
      x -= work.left;
    } else {
      x = TruncToInt(RandFraction() * width);
    }
    y = TruncToInt(RandFraction() * height);
    int32_t side = 0;
    if (!o->placeInAir) {
      int32_t sides = 0;
      for (bool edge : o->edges) sides += edge ? 1 : 0;
      if (sides == 0) continue;
      const int32_t k = TruncToInt(sides * RandFraction());
      // The first allowed side at which the running count reaches k: k = 0 and k = 1 both
      // choose the first one.
      for (int32_t i = 0, running = 0; i < 4; ++i) {
        if (!o->edges[size_t(i)]) continue;
        if (++running >= k) {
          side = i;
          break;
        }
      }
      switch (side) {
        case 0:
          x = TruncToInt(o->anchor.x * w);
          break;
        case 1:
          y = TruncToInt(o->anchor.y * h);
          break;
        case 2:
          x = TruncToInt(float(width) - (1.0f - o->anchor.x) * w);
          break;
        default:
          y = TruncToInt(float(height) - (1.0f - o->anchor.y) * h);
          break;
      }
    }
    x += work.left;
    y += work.top;
    const Rect dest = AnchoredRect(*o, x, y, w, h);
    const double angle = RandFraction() * (o->rotationMax - o->rotationMin) + o->rotationMin;
    const Rect box = TurnedBox(dest, Vector2(w * o->rotationCentre.x, h * o->rotationCentre.y), angle);
    if (OverlapsProp(layer, box, 0, PropPlace::kEdge)) continue;
    if (!o->placeInAir && side == 3 && !OverOpenWater(box)) continue;
    batch.AddToBoth(ObjectStamp(*o, dest, w, h, angle, *this), m_maskColour);
    layer.AddProp({box, Vector2(float(x), float(y)), PropPlace::kEdge});
    placed.push_back({Vector2(float(x), float(y)), Vector2(w, h)});
    failures = 0;
  }
  batch.Draw(layer, mask);
}

bool LFC_HGObjektePlacer::OverOpenWater(const Rect& box) const {
  const Landschaft* ground = m_waterFront.ground;
  if (!ground) return true;
  // Across the middle three fifths of its width (the picture's own edges are mostly clear),
  // every column of the game layer is clear at the water line. The layer in front slides a
  // little against the game layer with the camera; they meet where the player looks at it.
  const int32_t margin = (box.right - box.left) / 5;
  for (int32_t x = box.left + margin; x < box.right - margin; ++x)
    if (ground->IsSolidAt(x, m_waterFront.row)) return false;
  return true;
}

void LFC_HGObjektePlacer::DescribeParameters(std::u16string& out) const {
  DescribeValue(out, u"count", m_countBase);
  DescribeValue(out, u"range", m_countRange);
}
