// The world's operations that change the terrain or look for a free place in it: craters,
// shapes cut with a stamp, stamping into a layer, and the drop and spawn searches.
#include <algorithm>
#include <cmath>

#include "platform/random.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landstamp.h"

namespace {

// Whether the ground at `row` carries an object of width `w` standing at column x: under
// its middle two fifths every column finds the ground's top within a 45 degree slope of the
// row, and no column is solid higher up (a wall beside it). A column that meets a cave
// pillar's flank finds a pixel step of the steep face as its ground: nothing stands there,
// and an object set there can go nowhere.
bool FirmGround(const Landschaft& land, int32_t x, int32_t row, float w) {
  const int32_t half = std::max(2, platform::TruncToInt(w * 0.2f));
  const int32_t reach = half + 2;
  for (int32_t cx = x - half; cx <= x + half; ++cx) {
    if (land.IsSolidAt(cx, row - reach)) return false;
    int32_t top = row - reach + 1;
    while (top <= row + reach && !land.IsSolidAt(cx, top)) ++top;
    if (top > row + reach) return false;
  }
  return true;
}

}  // namespace

int32_t Welt::LayersToCut(int32_t layerArgument) const {
  int32_t count = int32_t(m_gameLayers.size());
  int32_t n = layerArgument < 0 ? count : std::min(layerArgument + 1, count);
  return std::min(n, kMaxCutLayers);
}

void Welt::CarveCrater(const Vector2& centre, double radius, std::vector<RemovedPixel>* removed,
                       int32_t layerArgument, bool graded) {
  const int32_t n = LayersToCut(layerArgument);
  if (n <= 0) return;
  // The copies are written: the packer is done with them first.
  if (n > 1) FinishPacking();
  GetGameLandschaft();
  double squared[kMaxCutLayers];
  for (int32_t i = 0; i < n; ++i) {
    squared[i] = radius * radius;
    if (graded) squared[i] *= std::pow(1.0 - double(i) / n, 0.9 * i / n);
  }
  int64_t x0 = platform::TruncToInt(centre.x - radius), y0 = platform::TruncToInt(centre.y - radius);
  int64_t x1 = platform::TruncToInt(centre.x + radius), y1 = platform::TruncToInt(centre.y + radius);
  // Pixels outside every cut layer are skipped anyway.
  Rect span = m_gameLayers[0]->GetRect();
  for (int32_t i = 1; i < n; ++i) {
    Rect r = m_gameLayers[size_t(i)]->GetRect();
    span = {std::min(span.left, r.left), std::min(span.top, r.top), std::max(span.right, r.right),
            std::max(span.bottom, r.bottom)};
  }
  x0 = std::max<int64_t>(x0, span.left), x1 = std::min<int64_t>(x1, span.right);
  y0 = std::max<int64_t>(y0, span.top), y1 = std::min<int64_t>(y1, span.bottom);

  // Row by row, for the memory's sake. The main layer's removed pixels must come in
  // column order (x outer, y inner): their words are noted in a column-major grid of the
  // square and read out column by column at the end (non-zero words are the solid ones).
  const int64_t columns = std::max<int64_t>(0, x1 - x0), rows = std::max<int64_t>(0, y1 - y0);
  constexpr int64_t kLargestGrid = int64_t(1) << 22;
  const bool useGrid = removed && columns * rows <= kLargestGrid;
  thread_local std::vector<uint32_t> grid;
  if (useGrid) grid.assign(size_t(columns * rows), 0u);
  const size_t firstRemoved = removed ? removed->size() : 0;

  for (int64_t y = y0; y < y1; ++y) {
    const float dy = float(y) - centre.y;
    const float dy2 = dy * dy;
    // dx * dx + dy2 is never below dy2, and the main layer's radius is the largest.
    if (!(squared[0] >= double(dy2))) continue;
    for (int32_t i = 0; i < n; ++i) {
      Landschaft& layer = *m_gameLayers[size_t(i)];
      const Rect r = layer.GetRect();
      if (y < r.top || y >= r.bottom) continue;
      int64_t x = std::max<int64_t>(x0, r.left);
      const int64_t xe = std::min<int64_t>(x1, r.right);
      const bool collect = i == 0 && removed;
      while (x < xe) {
        int32_t count = 0;
        uint32_t* pixel = layer.LockedSpan(int32_t(x), int32_t(y), int32_t(xe), count);
        if (!pixel) break;
        for (const int64_t end = std::min<int64_t>(xe, x + count); x < end; ++x, ++pixel) {
          const float dx = float(x) - centre.x;
          const double d2 = double(dx * dx + dy2);
          if (!(squared[i] >= d2)) continue;
          const uint32_t before = *pixel;
          if (collect && IsSolidPixel(before)) {
            if (useGrid)
              grid[size_t((x - x0) * rows + (y - y0))] = before;
            else
              removed->push_back({float(x), float(y), uint8_t(before >> 24), uint8_t(before >> 16),
                                  uint8_t(before >> 8), uint8_t(before)});
          }
          *pixel = before & 0x00FFFFFFu;
        }
      }
    }
  }
  if (useGrid) {
    const uint32_t* word = grid.data();
    for (int64_t x = 0; x < columns; ++x)
      for (int64_t y = 0; y < rows; ++y, ++word)
        if (*word)
          removed->push_back({float(x0 + x), float(y0 + y), uint8_t(*word >> 24), uint8_t(*word >> 16),
                              uint8_t(*word >> 8), uint8_t(*word)});
  } else if (removed && columns > 0) {
    SortToColumnOrder(*removed, firstRemoved, int32_t(x0), int32_t(columns));
  }
  if (x0 < x1 && y0 < y1)
    BreakDecorations({int32_t(x0), int32_t(y0), int32_t(x1) + 1, int32_t(y1) + 1}, &centre, radius);
}

namespace {

// A number in [0, 1) that stays the same for the same two integers.
double Hash01(int64_t a, int64_t b) {
  uint64_t h = uint64_t(a) * 0x9E3779B97F4A7C15ull ^ (uint64_t(b) + 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return double(h >> 11) / double(uint64_t(1) << 53);
}

}  // namespace

void Welt::ScorchCrater(const Vector2& centre, double radius, int32_t layerArgument, bool graded) {
  const int32_t n = LayersToCut(layerArgument);
  if (n <= 0 || !(radius > 0.0)) return;
  // The copies are written: the packer is done with them first.
  if (n > 1) FinishPacking();
  constexpr uint32_t kSoot[3] = {0x24, 0x1C, 0x16};
  constexpr double kStrongest = 0.85;
  // The ring is wider for larger blasts, and wavy: a few lobes turned by where the blast was.
  const double width = std::clamp(radius * 0.4, 3.0, 16.0);
  const double phase = Hash01(platform::TruncToInt(centre.x), platform::TruncToInt(centre.y)) * 6.2832;
  for (int32_t i = 0; i < n; ++i) {
    Landschaft& layer = *m_gameLayers[size_t(i)];
    const double r = graded ? radius * std::sqrt(std::pow(1.0 - double(i) / n, 0.9 * i / n)) : radius;
    const double outer = r + width * 1.3;
    const Rect bounds = layer.GetRect();
    const int64_t x0 = std::max<int64_t>(platform::TruncToInt(centre.x - outer), bounds.left);
    const int64_t x1 = std::min<int64_t>(platform::TruncToInt(centre.x + outer) + 1, bounds.right);
    const int64_t y0 = std::max<int64_t>(platform::TruncToInt(centre.y - outer), bounds.top);
    const int64_t y1 = std::min<int64_t>(platform::TruncToInt(centre.y + outer) + 1, bounds.bottom);
    for (int64_t y = y0; y < y1; ++y) {
      int64_t x = x0;
      while (x < x1) {
        int32_t count = 0;
        uint32_t* pixel = layer.LockedSpan(int32_t(x), int32_t(y), int32_t(x1), count);
        if (!pixel) break;
        for (const int64_t end = std::min<int64_t>(x1, x + count); x < end; ++x, ++pixel) {
          if ((*pixel >> 24) == 0) continue;
          const double dx = double(x) - centre.x, dy = double(y) - centre.y;
          const double d = std::sqrt(dx * dx + dy * dy);
          if (d >= outer || d < 0.75 * r) continue;
          const double angle = std::atan2(dy, dx);
          const double reach = width * (0.85 + 0.15 * std::sin(5.0 * angle + phase) +
                                        0.1 * std::sin(11.0 * angle - 2.0 * phase));
          double amount = kStrongest;
          if (d > r) {
            const double t = (d - r) / reach;
            if (t >= 1.0) continue;
            amount *= std::pow(1.0 - t, 1.5);
          }
          // Grains of soot and unburnt ground.
          amount *= 0.8 + 0.4 * Hash01(x, y);
          const uint32_t before = *pixel;
          uint32_t after = before & 0xFF000000u;
          for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const double v = double((before >> shift) & 0xFFu);
            const double burnt = v + (double(kSoot[c]) - v) * std::min(amount, 1.0);
            after |= uint32_t(std::clamp(platform::TruncToInt(burnt + 0.5), 0, 255)) << shift;
          }
          *pixel = after;
        }
      }
    }
  }
}

void Welt::CarveShape(LandStamp& stamp, std::vector<RemovedPixel>* removed, int32_t layerArgument,
                      bool graded) {
  const int32_t n = LayersToCut(layerArgument);
  // The copies are written: the packer is done with them first.
  if (n > 1) FinishPacking();
  stamp.erase = true;
  stamp.collectRemoved = removed != nullptr;
  // The main layer's cut: its rectangle, before the copies' shrink, as a disc about its middle.
  const Rect cut = stamp.destination;
  for (int32_t i = 0; i < n; ++i) {
    m_gameLayers[size_t(i)]->StampTexture(stamp, removed);
    const double f = graded ? std::pow(std::pow(0.5, i), 1.0 / 3.0) : 1.0;
    Rect& d = stamp.destination;
    const double w = double(d.right - d.left), h = double(d.bottom - d.top);
    const int32_t dw = platform::TruncToInt(w - w * f), dh = platform::TruncToInt(h - h * f);
    d.left += dw / 2;
    d.right -= dw / 2;
    d.top += dh / 2;
    d.bottom -= dh / 2;
  }
  if (n > 0 && cut.left < cut.right && cut.top < cut.bottom) {
    const Vector2 middle(float(cut.left + cut.right) * 0.5f, float(cut.top + cut.bottom) * 0.5f);
    const double reach = 0.5 * std::min(double(cut.right) - cut.left, double(cut.bottom) - cut.top);
    BreakDecorations(cut, &middle, reach);
  }
}

bool Welt::StampIntoLayer(const LandStamp& stamp, int32_t index, std::vector<RemovedPixel>* removed) {
  Landschaft* layer = nullptr;
  if (index == -1)
    layer = GetGameLandschaft();
  else if (index >= 0 && index < int32_t(m_gameLayers.size()))
    layer = m_gameLayers[size_t(index)].get();
  if (index > 0) FinishPacking();
  return layer && layer->StampTexture(stamp, removed);
}

bool Welt::FindDropPosition(Vector2& out, const DropParameters& parameters) {
  Landschaft* main = GetGameLandschaft();
  if (!main) {
    out = Vector2(0.0f, float(parameters.needed));
    return true;
  }
  const double width = double(m_rect.right) - m_rect.left, height = double(m_rect.bottom) - m_rect.top;
  const double water = WaterSurfaceY();
  for (int attempt = 0; attempt < kMaxPlacementAttempts; ++attempt) {
    const double y = platform::RandFraction() * height + m_rect.top;
    const double x = platform::RandFraction() * width + m_rect.left;
    int32_t row = 0;
    if (!main->FindSurfaceY(platform::TruncToInt(x), platform::TruncToInt(y), platform::TruncToInt(height),
                            row))
      continue;
    if (row > water - 100.0) continue;
    const Vector2 p(float(x), float(row - 2));
    Vector2 result;
    bool done = false;
    // The column is walked up to its end or its first obstacle, even once it is long enough.
    int64_t i = 0;
    for (int64_t k = platform::TruncToInt(parameters.first); double(k) < parameters.end; ++k, ++i) {
      const Vector2 q(p.x, p.y - float(k));
      if (!main->IsEmptyAt(q.x, q.y)) break;
      result = q;
      if (double(i) > parameters.needed) done = true;
    }
    if (!done) continue;
    result.y = float(double(result.y) + parameters.needed);
    out = result;
    return true;
  }
  return false;
}

bool Welt::IsUnderRock(int32_t x, int32_t y) const {
  const Landschaft* main = m_main;
  if (!main) return false;
  int32_t solid = 0;
  for (int64_t r = int64_t(y) - 1; r >= m_rect.top && solid < kRockAbove; --r)
    if (main->IsSolidAt(x, int32_t(r))) ++solid;
  return solid >= kRockAbove;
}

bool Welt::FindSpawnPosition(PlaceableObject& object, double minDistance, const Vector2* preset) {
  Landschaft* main = GetGameLandschaft();
  if (!main) return false;
  const double width = double(m_rect.right) - m_rect.left, height = double(m_rect.bottom) - m_rect.top;
  const double water = WaterSurfaceY();
  const int32_t gap = platform::TruncToInt(object.GetSize().y);
  // The level's rule first; where it leaves no place, the usual one.
  const SpawnRule rules[2] = {m_spawnRule, SpawnRule{}};
  const int rulePasses =
      m_spawnRule.aboveWater == rules[1].aboveWater && m_spawnRule.underRock == rules[1].underRock ? 1 : 2;
  // Firm ground first (see FirmGround; a level's preset place is taken as it is); where
  // there is none, any ground.
  for (int pass = 0; pass < 2 * rulePasses; ++pass) {
    const SpawnRule& rule = rules[pass % rulePasses];
    const bool firm = pass < rulePasses;
    int tries = 0;
    for (int attempt = 0; attempt < kMaxPlacementAttempts; ++attempt) {
      double y = platform::RandFraction() * height + m_rect.top;
      double x = platform::RandFraction() * (0.8 * width) + m_rect.left + 0.1 * width;
      if (attempt == 0 && preset) {
        x = preset->x;
        y = preset->y;
      }
      int32_t row = 0;
      if (!main->FindGroundRow(platform::TruncToInt(x), platform::TruncToInt(y), platform::TruncToInt(height),
                               gap, row))
        continue;
      if (row > water - rule.aboveWater || row < m_rect.top + 0.1 * height) continue;
      if (rule.underRock && !IsUnderRock(platform::TruncToInt(x), row - gap)) continue;
      if (firm && !(attempt == 0 && preset) &&
          !FirmGround(*main, platform::TruncToInt(x), row, object.GetSize().x))
        continue;
      const Vector2 p(float(x), float(row - 2));
      ++tries;
      if (tries < 100) {
        bool apart = true;
        for (size_t s = m_spawnPositions.size(); s-- > 0 && apart;)
          apart = double((p - m_spawnPositions[s].position).Length()) >=
                  minDistance + m_spawnPositions[s].distance;
        if (!apart) continue;
      }
      object.GetPosition() = p;
      m_spawnPositions.push_back({p, minDistance});
      return true;
    }
  }
  return false;
}
