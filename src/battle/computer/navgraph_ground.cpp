// The navigation graph's memory of the ground: what the scans of the terrain found, kept
// between plans and forgotten only where the ground changed, and the shelter probe's rays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "battle/computer/navgraph.h"
#include "battle/computer/navgraph_common.h"
#include "battle/computer/terrainsnapshot.h"
#include "platform/numeric.h"
#include "world/terrain/linewalk.h"
#include "world/terrain/navnode.h"

using navgraph::kRadiansPerDegree;
using navgraph::kRayLength;
using navgraph::kRays;

template <class Changed>
bool NavGraph::Memo::Follow(const uint64_t* row, int32_t r, int32_t c0, int32_t c1, Changed changedBlock) {
  static_assert(64 % kBlock == 0 && kBlock == 16, "a block lies in one word");
  uint64_t* words = &solid[size_t(r) * rowWords];
  bool any = false;
  for (int32_t b = c0 / kBlock; b * kBlock < c1; ++b) {
    const int32_t b0 = b * kBlock;
    const uint32_t shift = uint32_t(b0) % 64;
    const uint64_t mask = uint64_t(0xFFFF) << shift;
    // The copy's bits past its last column are clear, as the ones kept here are.
    const uint64_t is = (row[size_t(b0) / 64] & mask) >> shift;
    uint64_t& word = words[size_t(b0) / 64];
    if ((word & mask) == is << shift) continue;
    word = (word & ~mask) | is << shift;
    changedBlock(b);
    any = true;
  }
  return any;
}

void NavGraph::Memo::Fresh(const TerrainSnapshot& terrain) {
  rect = terrain.GetRect();
  width = terrain.Width();
  height = width > 0 ? rect.bottom - rect.top : 0;
  const uint64_t* bits = terrain.Words();
  rowWords = terrain.RowWords();
  solid.assign(bits, bits + rowWords * size_t(height));
  tops.left = rect.left;
  tops.bottom = rect.bottom;
  tops.levels.assign(1, std::vector<int32_t>(size_t(width), rect.bottom));
  columns.assign(size_t(width), {});
  // One pass row by row: a column's highest ground is its first solid pixel, a ground
  // point a solid pixel under an empty one (from the second row on, as the scan has it).
  std::vector<int32_t>& top = tops.levels[0];
  size_t open = size_t(width);
  for (int32_t r = 0; r < height; ++r) {
    const uint64_t* row = &bits[size_t(r) * rowWords];
    const uint64_t* above = r > 0 ? row - rowWords : nullptr;
    for (size_t j = 0; j < rowWords; ++j) {
      const uint64_t is = row[j];
      if (!is) continue;
      if (open > 0)
        for (uint64_t w = is; w != 0; w &= w - 1) {
          const size_t c = j * 64 + size_t(__builtin_ctzll(w));
          if (top[c] == rect.bottom) top[c] = rect.top + r, --open;
        }
      if (above)
        for (uint64_t w = is & ~above[j]; w != 0; w &= w - 1)
          columns[j * 64 + size_t(__builtin_ctzll(w))].rows.push_back(r);
    }
  }
  tops.Build();
  for (Column& col : columns) col.entries.resize(col.rows.size());
  blocksWide = blocksHigh = 0;
  changed.clear();
  changedBox = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  made = true;
  arcsMade = false;
}

void NavGraph::Memo::Update(const TerrainSnapshot& terrain, const PlanSnapshot& plan) {
  static const Fan fan = MakeFan();
  const int32_t h = terrain.Width() > 0 ? terrain.GetRect().bottom - terrain.GetRect().top : 0;
  if (!made || terrain.GetRect() != rect || terrain.Width() != width || h != height) {
    Fresh(terrain);
  } else {
    // The blocks whose pixels changed; their columns' tops and ground points worked out again.
    blocksWide = (width + kBlock - 1) / kBlock;
    blocksHigh = (height + kBlock - 1) / kBlock;
    std::vector<uint8_t> blockChanged(size_t(blocksWide) * size_t(blocksHigh), 0);
    std::vector<uint8_t> columnChanged(size_t(blocksWide), 0);
    bool any = false;
    // The copy's bits: once the ones kept here follow them, the two read the same.
    const uint64_t* bits = terrain.Words();
    // Columns c0 .. c1 - 1 of row r: the blocks that differ are marked and brought up.
    auto compare = [&](int32_t r, int32_t c0, int32_t c1) {
      if (Follow(bits + size_t(r) * rowWords, r, c0, c1, [&](int32_t b) {
            blockChanged[size_t(r / kBlock) * size_t(blocksWide) + size_t(b)] = 1;
            columnChanged[size_t(b)] = 1;
          }))
        any = true;
    };
    std::vector<Rect> parts;
    if (terrain.ReadSince(version, parts)) {
      // The copy has been taken again in place since the bits kept here were brought up
      // to it: only the parts it read again may differ (a tile read at several takings is
      // looked at once).
      std::sort(parts.begin(), parts.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
      });
      parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
      for (const Rect& part : parts) {
        const int32_t c0 = std::max(part.left, rect.left) - rect.left,
                      c1 = std::min(part.right, rect.right) - rect.left;
        const int32_t r0 = std::max(part.top, rect.top) - rect.top,
                      r1 = std::min(part.bottom, rect.bottom) - rect.top;
        if (c0 >= c1) continue;
        for (int32_t r = r0; r < r1; ++r) compare(r, c0, c1);
      }
    } else {
      for (int32_t r = 0; r < height; ++r) compare(r, 0, width);
    }
    if (!any) {
      changed.clear();
      changedBox = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    } else {
      const size_t w = size_t(blocksWide) + 1;
      changed.assign(w * (size_t(blocksHigh) + 1), 0);
      changedBox = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
      for (size_t y = 0; y < size_t(blocksHigh); ++y)
        for (size_t x = 0; x < size_t(blocksWide); ++x) {
          const uint8_t here = blockChanged[y * size_t(blocksWide) + x];
          changed[(y + 1) * w + x + 1] =
              here + changed[y * w + x + 1] + changed[(y + 1) * w + x] - changed[y * w + x];
          if (!here) continue;
          const int64_t bx = int64_t(rect.left) + int64_t(x) * kBlock,
                        by = int64_t(rect.top) + int64_t(y) * kBlock;
          // A block at the copy's right or bottom edge ends there.
          changedBox = {
              std::min(changedBox[0], bx), std::min(changedBox[1], by),
              std::max(changedBox[2], std::min<int64_t>(bx + kBlock, int64_t(rect.left) + width) - 1),
              std::max(changedBox[3], std::min<int64_t>(by + kBlock, int64_t(rect.top) + height) - 1)};
        }
      std::vector<int32_t>& top = tops.levels[0];
      // A column's new points are gathered here and copied back into its own vectors, which
      // keep their memory: no allocation per changed column.
      std::vector<int32_t> rows;
      std::vector<Entry> entries;
      for (int32_t b = 0; b < blocksWide; ++b) {
        if (!columnChanged[size_t(b)]) continue;
        // The changed rows of the block's columns, as spans of rows whose ground points may
        // have changed (a point rests on its row and the row above, so a span reaches one
        // row past its last block). Outside them the points and what is known of their
        // places stay; inside, the points are found again, keeping what was known of a place
        // that is still one (it is checked below like the rest).
        std::vector<std::array<int32_t, 2>> spans;
        for (int32_t by = 0; by < blocksHigh; ++by) {
          if (!blockChanged[size_t(by) * size_t(blocksWide) + size_t(b)]) continue;
          const int32_t r0 = std::max(1, by * kBlock), r1 = std::min(height, (by + 1) * kBlock + 1);
          if (!spans.empty() && spans.back()[1] >= r0)
            spans.back()[1] = std::max(spans.back()[1], r1);
          else if (r0 < r1)
            spans.push_back({r0, r1});
        }
        const int32_t firstChanged = blocksHigh > 0 ? [&] {
          for (int32_t by = 0; by < blocksHigh; ++by)
            if (blockChanged[size_t(by) * size_t(blocksWide) + size_t(b)]) return by * kBlock;
          return height;
        }() : height;
        const int32_t c0 = b * kBlock, c1 = std::min(width, c0 + kBlock);
        for (int32_t c = c0; c < c1; ++c) {
          // The highest ground moves only when it lay at or below the first changed row.
          if (top[size_t(c)] - rect.top >= firstChanged) {
            top[size_t(c)] = rect.bottom;
            for (int32_t r = firstChanged; r < height; ++r)
              if (Solid(c, r)) {
                top[size_t(c)] = rect.top + r;
                break;
              }
          }
          Column& column = columns[size_t(c)];
          rows.clear();
          entries.clear();
          size_t k = 0;
          for (const auto& span : spans) {
            for (; k < column.rows.size() && column.rows[k] < span[0]; ++k) {
              rows.push_back(column.rows[k]);
              entries.push_back(column.entries[k]);
            }
            size_t old = k;
            for (int32_t r = span[0]; r < span[1]; ++r) {
              if (!Solid(c, r) || Solid(c, r - 1)) continue;
              while (old < column.rows.size() && column.rows[old] < r) ++old;
              rows.push_back(r);
              entries.push_back(old < column.rows.size() && column.rows[old] == r ? column.entries[old]
                                                                                  : Entry{});
            }
            while (k < column.rows.size() && column.rows[k] < span[1]) ++k;
          }
          for (; k < column.rows.size(); ++k) {
            rows.push_back(column.rows[k]);
            entries.push_back(column.entries[k]);
          }
          column.rows.assign(rows.begin(), rows.end());
          column.entries.assign(entries.begin(), entries.end());
        }
      }
      tops.Build();
    }
  }
  version = terrain.Version();
  // New jumps make new flights: every landing goes.
  bool sameJumps = gravity == plan.gravity || (std::isnan(gravity) && std::isnan(plan.gravity));
  for (size_t j = 0; j < 8; ++j)
    sameJumps = sameJumps && std::memcmp(&jumps[j], &plan.jumps[j], sizeof(Vector2)) == 0;
  if (!sameJumps || !arcsMade) {
    arcsMade = true;
    jumps = plan.jumps;
    gravity = plan.gravity;
    for (size_t j = 0; j < arcs.size(); ++j) arcs[j] = MakeArc(plan.jumps[j], plan.gravity, rect);
    for (Column& c : columns)
      for (Entry& e : c.entries) e.have &= ~0xFFu;
  }
  Forget(fan);
}

void NavGraph::Memo::Forget(const Fan& fan) {
  if (changed.empty()) return;
  // Nothing known of a place reaches further across than a jump's flight (the shelter rays
  // are shorter): a column with no changed ground that near keeps all it knows.
  constexpr int64_t kAcross = kArcSteps + 4;
  for (size_t c = 0; c < columns.size(); ++c) {
    Column& column = columns[c];
    const int64_t x = int64_t(rect.left) + int64_t(c);
    if (!AnyChanged(x - kAcross, rect.top, x + kAcross, int64_t(rect.top) + height - 1)) continue;
    for (size_t k = 0; k < column.rows.size(); ++k) {
      Entry& e = column.entries[k];
      if (!e.have) continue;
      // The rays start at the place (the pixel above the node).
      const int32_t nodeY = rect.top + column.rows[k] - 1;
      const int64_t y = int64_t(nodeY) - 1;
      // The fan, then its four groups of five neighbouring rays, then each ray.
      if ((e.have >> 8) && AnyChanged(x + fan.box[0], y + fan.box[1], x + fan.box[2], y + fan.box[3]))
        for (size_t g = 0; g < 4; ++g) {
          const auto& gb = fan.groupBox[g];
          if (!AnyChanged(x + gb[0], y + gb[1], x + gb[2], y + gb[3])) continue;
          for (size_t r = g * 5; r < g * 5 + 5; ++r) {
            const auto& b = fan.rayBox[r];
            if ((e.have & (1u << (8 + r))) && AnyChanged(x + b[0], y + b[1], x + b[2], y + b[3]))
              e.have &= ~(1u << (8 + r));
          }
        }
      for (size_t j = 0; j < 8; ++j) {
        if (!(e.have & (1u << j))) continue;
        const JumpFacts facts = e.Facts(j, int32_t(x), nodeY);
        const auto& b = facts.reach;
        if (!AnyChanged(b[0], b[1], b[2], b[3])) continue;
        // A flight that ended below the world is not looked at closer. The flights from
        // either side (see JumpFacts::worstRow), and the one from twice as far back (see
        // JumpFacts::shortLost), are covered as far to each side and a pixel more.
        const int last = facts.lastStep;
        const int64_t wide = 2 * int64_t(JumpSpread(last)) + 1;
        bool hit = last < 2;
        for (int run = 0; !hit && run <= (last - 2) / kArcRun; ++run) {
          const auto& o = arcs[j].runReach[size_t(run)];
          hit = o[0] > o[2] || AnyChanged(x + o[0] - wide, y + o[1] - 1, x + o[2] + wide, y + o[3] + 1);
        }
        if (hit) e.have &= ~(1u << j);
      }
    }
  }
}

NavGraph::Fan NavGraph::MakeFan() {
  Fan fan;
  for (size_t i = 0; i < kRays; ++i) {
    const double deg = double(i) / 19.0 * 270.0 + 135.0;
    const double ex = std::floor(kRayLength * std::cos(deg * kRadiansPerDegree));
    const double ey = std::floor(kRayLength * std::sin(deg * kRadiansPerDegree));
    fan.rayStart[i] = uint32_t(fan.pixels.size());
    LineWalk walk(0, 0, int32_t(ex), int32_t(ey));
    fan.pixels.push_back({0, 0});
    for (int64_t s = 1; s <= walk.StepCount(); ++s) {
      walk.Step();
      fan.pixels.push_back({int32_t(walk.X()), int32_t(walk.Y())});
    }
  }
  fan.rayStart[kRays] = uint32_t(fan.pixels.size());
  for (size_t i = 0; i < kRays; ++i) {
    fan.rayPiece[i] = uint32_t(fan.pieceStart.size());
    for (uint32_t k = fan.rayStart[i]; k < fan.rayStart[i + 1]; k += kFanPiece) {
      fan.pieceStart.push_back(k);
      std::array<int32_t, 3> box{INT32_MAX, INT32_MIN, INT32_MIN};
      for (uint32_t j = k; j < std::min(k + kFanPiece, fan.rayStart[i + 1]); ++j) {
        box[0] = std::min(box[0], fan.pixels[j][0]);
        box[1] = std::max(box[1], fan.pixels[j][0]);
        box[2] = std::max(box[2], fan.pixels[j][1]);
      }
      fan.pieceBox.push_back(box);
      const int level = 31 - __builtin_clz(uint32_t(box[1] - box[0] + 1));
      fan.pieceTops.push_back({level, box[0], box[1] - (1 << level) + 1});
    }
  }
  fan.rayPiece[kRays] = uint32_t(fan.pieceStart.size());
  fan.pieceStart.push_back(fan.rayStart[kRays]);
  fan.box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < kRays; ++i) {
    auto& b = fan.rayBox[i];
    b = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (uint32_t k = fan.rayStart[i]; k < fan.rayStart[i + 1]; ++k) {
      const auto& o = fan.pixels[k];
      b = {std::min(b[0], o[0]), std::min(b[1], o[1]), std::max(b[2], o[0]), std::max(b[3], o[1])};
    }
    fan.box = {std::min(fan.box[0], b[0]), std::min(fan.box[1], b[1]), std::max(fan.box[2], b[2]),
               std::max(fan.box[3], b[3])};
    auto& g = fan.groupBox[i / 5];
    if (i % 5 == 0) g = b;
    g = {std::min(g[0], b[0]), std::min(g[1], b[1]), std::max(g[2], b[2]), std::max(g[3], b[3])};
  }
  return fan;
}

bool NavGraph::SegmentBlocked(const Memo& ground, const Vector2& from, const Vector2& to) {
  if (!(std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y)))
    return false;
  LineWalk walk(platform::TruncToInt(from.x), platform::TruncToInt(from.y), platform::TruncToInt(to.x),
                platform::TruncToInt(to.y));
  const Rect& rect = ground.rect;
  const Tops& tops = ground.tops;
  const int32_t* top = tops.levels[0].data();
  // Below the highest ground of its column and inside the copy (whose columns all lie
  // within its rectangle, and whose tops are never above it).
  auto solid = [&](int64_t x, int64_t y) {
    return x >= rect.left && x < rect.right && y >= top[x - rect.left] && y < rect.bottom &&
           ground.Solid(x - rect.left, y - rect.top);
  };
  if (solid(walk.X(), walk.Y())) return true;
  int64_t first = 1, last = 0;
  walk.MajorSpan(rect, first, last);
  if (first > last) return false;
  // In stretches: a stretch wholly above the highest ground of its columns meets nothing
  // (the walk goes one way on each axis, so its ends bound it). The walk stands at each
  // stretch's first step; its last is sought on a copy.
  constexpr int64_t kStretch = 64;
  walk.Seek(first);
  for (int64_t a = first; a <= last; a += kStretch) {
    const int64_t b = std::min(last, a + kStretch - 1);
    LineWalk end = walk;
    end.Seek(b);
    if (std::max(walk.Y(), end.Y()) < tops.Min(std::min(walk.X(), end.X()), std::max(walk.X(), end.X()))) {
      walk = end;
      walk.Step();
      continue;
    }
    if (std::min(walk.X(), end.X()) >= rect.left && std::max(walk.X(), end.X()) < rect.right &&
        std::min(walk.Y(), end.Y()) >= rect.top && std::max(walk.Y(), end.Y()) < rect.bottom) {
      // Inside the copy: each pixel is only held against its column's highest ground and
      // its byte.
      const int64_t left = rect.left, above = rect.top;
      for (int64_t k = a; k <= b; ++k) {
        if (k > a) walk.Step();
        const int64_t x = walk.X() - left, y = walk.Y();
        if (y >= top[x] && ground.Solid(x, y - above)) return true;
      }
    } else {
      if (solid(walk.X(), walk.Y())) return true;
      for (int64_t k = a + 1; k <= b; ++k) {
        walk.Step();
        if (solid(walk.X(), walk.Y())) return true;
      }
    }
    walk.Step();
  }
  return false;
}
