// The navigation graph's links: the walks, the jumps' arcs and where they land, and each
// node's shelter, solidity and views of the teams.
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

using navgraph::Cancelled;
using navgraph::kRayLength;
using navgraph::kRays;

void NavGraph::BuildLinks(const TerrainSnapshot& terrain, const PlanSnapshot& plan,
                          const std::atomic<bool>* cancel, bool& ok) {
  const float px = plan.person.x, py = plan.person.y;
  // A worm off the world (or not a number) has no ground under it.
  if (!(std::isfinite(px) && std::isfinite(py)) || std::fabs(px) > 2e9f || std::fabs(py) > 2e9f) {
    ok = false;
    return;
  }
  const int32_t first = FirstBelow(int32_t(px), int32_t(py));
  if (first == kNone) {
    ok = false;
    return;
  }
  const int32_t climb = std::max(1, plan.climb);

  Memo& memo = *m_memo;
  const std::array<Arc, 8>& arcs = memo.arcs;
  static const Fan fan = MakeFan();
  const Tops& tops = memo.tops;
  // The fan's pixels as steps through the copy's bits, for nodes whose fan lies inside it.
  const Rect& rect = terrain.GetRect();
  const int64_t stride = terrain.Stride();
  std::vector<int64_t> fanSteps;
  fanSteps.reserve(fan.pixels.size());
  for (const auto& o : fan.pixels) fanSteps.push_back(int64_t(o[1]) * stride + o[0]);
  const int32_t reach = int32_t(kRayLength) + 2;

  // A flight from one start pixel is asked for again by the places beside it (their flights
  // from a little either side) and soon, as the queue goes on along the ground: the last
  // flights are kept by their jump and start, one to a slot, and a slot's flight is worked
  // out again when another took its place.
  struct Flight {
    int32_t jump = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t last = -1;
    Vector2 landing;
    std::array<int64_t, 4> reach{};
  };
  constexpr size_t kFlightSlots = size_t(1) << 13;
  std::vector<Flight> flights(kFlightSlots);
  auto fly = [&](int j, int32_t x, int32_t y, std::array<int64_t, 4>& box, int& last) {
    const uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ uint32_t(j) * 0xC2B2AE3Du;
    Flight& f = flights[(h ^ (h >> 15)) & (kFlightSlots - 1)];
    if (f.jump == j && f.x == x && f.y == y) {
      box = f.reach;
      last = f.last;
      return f.landing;
    }
    const Vector2 landing = LandArc(terrain, tops, arcs[size_t(j)], x, y, &box, &last);
    f = {j, x, y, last, landing, box};
    return landing;
  };

  // First in, first out: every node is put in once, so the list is the queue's whole history.
  std::vector<int32_t> queue;
  queue.reserve(m_nodes.size());
  m_nodes[size_t(first)].reachable = true;
  queue.push_back(first);
  auto enqueue = [&](int32_t m) {
    if (m_nodes[size_t(m)].reachable) return;
    m_nodes[size_t(m)].reachable = true;
    queue.push_back(m);
  };
  for (size_t head = 0; head < queue.size();) {
    if ((head & 63) == 63 && Cancelled(cancel)) {
      ok = false;
      return;
    }
    const int32_t ni = queue[head++];
    const int32_t nx = m_nodes[size_t(ni)].x, ny = m_nodes[size_t(ni)].y;
    // What the builds before worked out for this place (its ground unchanged since).
    Memo::Entry& kept = *m_entries[size_t(ni)];

    // Walking: a step up or down within the climb height, else a free drop. Each node's walk
    // is its own: the way back from the node it reaches is the one that node's walk takes
    // (a node in a pocket under a lip would otherwise be given, by whichever of them was
    // built first, a step out onto the lip that its walk never takes).
    for (int side = 0; side < 2; ++side) {
      const int slot = side == 0 ? 0 : 5;
      const int32_t dx = side == 0 ? 1 : -1;
      if (m_nodes[size_t(ni)].links[size_t(slot)] != kNone) continue;
      // One pass over the next column: the node nearest in height within the climb, the
      // lower one of two as near, and else the first below.
      int32_t m = kNone, below = kNone;
      const int64_t c = int64_t(nx) + dx - m_left;
      if (c >= 0 && c + 1 < int64_t(m_columnStart.size())) {
        int64_t bestKey = INT64_MAX, belowD = INT64_MAX;
        for (uint32_t k = m_columnStart[size_t(c)]; k < m_columnStart[size_t(c) + 1]; ++k) {
          const int64_t d = int64_t(m_columnNodes[k][0]) - ny;
          const int64_t key = d >= 0 ? 2 * d : -2 * d + 1;
          if ((d >= 0 ? d : -d) < climb && key < bestKey) m = m_columnNodes[k][1], bestKey = key;
          if (d >= 0 && d < belowD) below = m_columnNodes[k][1], belowD = d;
        }
      }
      if (m != kNone) {
        m_nodes[size_t(ni)].links[size_t(slot)] = m;
        enqueue(m);
        continue;
      }
      m = below;
      if (m != kNone) {
        const Node& mn = m_nodes[size_t(m)];
        if (!terrain.TraceSegment(Vector2(float(nx + dx), float(ny)), Vector2(float(mn.x), float(mn.y - 2)),
                                  nullptr)) {
          m_nodes[size_t(ni)].links[size_t(slot)] = m;
          m_nodes[size_t(ni)].linkDamage[size_t(slot)] =
              float(DropDamage(plan.body, plan.gravity, double(mn.y) - double(ny)));
          enqueue(m);
        }
      }
    }

    // Jumps.
    for (int j = 0; j < 8; ++j) {
      const int slot = j <= 3 ? j + 1 : j + 2;
      if (m_nodes[size_t(ni)].links[size_t(slot)] != kNone || !arcs[size_t(j)].usable) continue;
      Memo::JumpFacts facts;
      if (kept.have & (1u << j)) {
        facts = kept.Facts(size_t(j), nx, ny);
      } else {
        std::array<int64_t, 4> box{};
        int last = -1;
        const Vector2 landing = fly(j, nx, ny - 1, box, last);
        facts.landing = {int32_t(landing.x), int32_t(landing.y)};
        // The same flight from a little either side: a jump that grazes a lip or a spike
        // lands there only just, and the worm, never quite where the plan has it (the
        // further it flies, the further from it), may fly on past it into the water, or
        // strike the lip's face and slide down it. Each near flight is followed to where the
        // worm comes to rest: on the ground it comes down on, or at the foot of the face or
        // ceiling it strikes.
        int32_t worst = int32_t(landing.y), fall = 0;
        bool fell = false;
        const int32_t spread = JumpSpread(last);
        // The worm falls short far more often than it flies long (it comes down a little
        // lower than the plan's curve, the more so the further it flies): short of the plan
        // a long flight is followed from twice as far back too, a flight that only asks
        // whether the worm would be lost in the water or off the world (its fall is priced
        // by the nearer ones).
        const int32_t back = arcs[size_t(j)].sx > 0 ? -2 * spread : 2 * spread;
        const std::array<int32_t, 4> offsets{-1, 1, -spread, spread};
        bool shortLost = false;
        if (spread > 1) {
          std::array<int64_t, 4> near{};
          int nearLast = -1;
          const Vector2 l = fly(j, nx + back, ny - 1, near, nearLast);
          box = {std::min(box[0], near[0]), std::min(box[1], near[1]), std::max(box[2], near[2]),
                 std::max(box[3], near[3])};
          last = last < 0 || nearLast < 0 ? -1 : std::max(last, nearLast);
          shortLost = nearLast < 0 || l.x < float(rect.left) || l.x >= float(rect.right);
          if (!shortLost && NodeAt(int32_t(l.x), int32_t(l.y) - 1) == kNone) {
            const int32_t column = int32_t(l.x) - arcs[size_t(j)].sx;
            const int32_t below = FirstBelow(column, int32_t(l.y));
            const int64_t rest =
                below == kNone ? int64_t(rect.bottom) + 1 : int64_t(m_nodes[size_t(below)].y) + 1;
            shortLost = below == kNone || double(rest) >= plan.waterY;
            box = {std::min<int64_t>(box[0], column - 2), std::min<int64_t>(box[1], int64_t(l.y) - 1),
                   std::max<int64_t>(box[2], column + 2), std::max<int64_t>(box[3], rest + 1)};
            fell = true;
          }
        }
        for (size_t k = 0; k < (spread > 1 ? 4u : 2u); ++k) {
          const int32_t off = offsets[k];
          std::array<int64_t, 4> near{};
          int nearLast = -1;
          const Vector2 l = fly(j, nx + off, ny - 1, near, nearLast);
          box = {std::min(box[0], near[0]), std::min(box[1], near[1]), std::max(box[2], near[2]),
                 std::max(box[3], near[3])};
          const bool offWorld = nearLast < 0 || l.x < float(rect.left) || l.x >= float(rect.right);
          last = last < 0 || nearLast < 0 ? -1 : std::max(last, nearLast);
          if (offWorld) {
            worst = INT32_MAX;
            break;
          }
          int32_t rest = int32_t(l.y);
          if (NodeAt(int32_t(l.x), int32_t(l.y) - 1) == kNone) {
            const int32_t column = int32_t(l.x) - arcs[size_t(j)].sx;
            const int32_t below = FirstBelow(column, int32_t(l.y));
            rest = below == kNone ? INT32_MAX : m_nodes[size_t(below)].y + 1;
            if (rest != INT32_MAX) fall = std::max(fall, rest - int32_t(l.y));
            box = {
                std::min<int64_t>(box[0], column - 2), std::min<int64_t>(box[1], int64_t(l.y) - 1),
                std::max<int64_t>(box[2], column + 2),
                std::max<int64_t>(box[3], rest == INT32_MAX ? int64_t(rect.bottom) + 1 : int64_t(rest) + 1)};
            fell = true;
          }
          worst = std::max(worst, rest);
          if (worst == INT32_MAX) break;
        }
        // A fall beside a face is not among the flight's own pixels: the kept landing is
        // looked at again whenever anything in its box changes.
        if (fell) last = -1;
        facts.worstRow = worst;
        facts.worstFall = fall;
        facts.shortLost = shortLost;
        for (size_t k = 0; k < 4; ++k)
          facts.reach[k] = int32_t(std::clamp<int64_t>(box[k], -(1 << 30), 1 << 30));
        facts.lastStep = int16_t(last);
        if (kept.Keep(size_t(j), nx, ny, facts)) kept.have |= 1u << j;
        ++m_workedOut;
      }
      const int32_t m = NodeAt(facts.landing[0], facts.landing[1] - 1);
      if (m != kNone && double(facts.worstRow) < plan.waterY) {
        m_nodes[size_t(ni)].links[size_t(slot)] = m;
        // Priced by the worse of its landing and the fall of a near miss.
        m_nodes[size_t(ni)].linkDamage[size_t(slot)] =
            float(std::max(JumpDamage(plan.body, plan.gravity, plan.jumps[size_t(j)],
                                      std::fabs(double(m_nodes[size_t(m)].x) - double(nx))),
                           DropDamage(plan.body, plan.gravity, double(facts.worstFall))) +
                  (facts.shortLost ? kShortLossRisk : 0.0));
        enqueue(m);
      }
    }
  }

  // The shelter, solidity and views of the places reached, in graph order (column by
  // column, top to bottom) rather than in the order the links reached them: one place
  // reads much the same ground as the one before. None of it changes a link.
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    if ((i & 63) == 63 && Cancelled(cancel)) {
      ok = false;
      return;
    }
    if (!m_nodes[i].reachable) continue;
    const int32_t ni = int32_t(i);
    const int32_t nx = m_nodes[i].x, ny = m_nodes[i].y;
    Memo::Entry& kept = *m_entries[i];

    // Shelter and solidity: every pixel of the twenty rays counts, the first solid one of
    // a ray tells how near the ground is that way.
    if ((kept.have >> 8) != (1u << kRays) - 1) {
      const int64_t px = nx, py = int64_t(ny) - 1;
      const bool inside = px - reach >= rect.left && px + reach < rect.right && py - reach >= rect.top &&
                          py + reach < rect.bottom;
      // The centre's bit in the copy, when the fan lies inside it.
      const uint64_t* words = terrain.Words();
      const int64_t centre = inside ? (py - rect.top) * stride + (px - rect.left) : -1;
      const int64_t column = px - tops.left;
      for (size_t r = 0; r < kRays; ++r) {
        if (kept.have & (1u << (8 + r))) continue;
        bool met = false;
        int32_t solid = 0;
        uint32_t firstSolid = 0;
        for (uint32_t piece = fan.rayPiece[r]; piece < fan.rayPiece[r + 1]; ++piece) {
          // A piece wholly above the ground of its columns holds nothing solid.
          const auto& box = fan.pieceBox[piece];
          if (centre >= 0) {
            // The fan's columns lie inside the copy: the two runs of its level are read
            // straight (no value of Tops lies below the copy's bottom).
            const auto& t = fan.pieceTops[piece];
            const int32_t* level = tops.level[size_t(t[0])];
            if (py + box[2] < std::min(level[column + t[1]], level[column + t[2]])) continue;
          } else if (py + box[2] < tops.Min(px + box[0], px + box[1])) {
            continue;
          }
          const uint32_t k0 = fan.pieceStart[piece], k1 = fan.pieceStart[piece + 1];
          int32_t count = 0;
          if (centre >= 0) {
            // Four sums side by side: no pixel waits on the one before.
            const int64_t* steps = fanSteps.data();
            auto bit = [&](uint32_t at) { return int32_t(TerrainSnapshot::Bit(words, centre + steps[at])); };
            int32_t c1 = 0, c2 = 0, c3 = 0;
            uint32_t k = k0;
            for (; k + 4 <= k1; k += 4) {
              count += bit(k);
              c1 += bit(k + 1);
              c2 += bit(k + 2);
              c3 += bit(k + 3);
            }
            for (; k < k1; ++k) count += bit(k);
            count += c1 + c2 + c3;
          } else {
            for (uint32_t k = k0; k < k1; ++k)
              count += terrain.IsSolid(px + fan.pixels[k][0], py + fan.pixels[k][1]);
          }
          solid += count;
          if (met || count == 0) continue;
          // The first solid pixel of the ray tells how near the ground is that way.
          met = true;
          for (uint32_t k = k0; k < k1; ++k) {
            const auto& o = fan.pixels[k];
            if (centre >= 0 ? !TerrainSnapshot::Bit(words, centre + fanSteps[k])
                            : !terrain.IsSolid(px + o[0], py + o[1]))
              continue;
            firstSolid = k - fan.rayStart[r];
            break;
          }
        }
        kept.rayFirst[r] = uint8_t(firstSolid);
        kept.raySolid[r] = uint8_t(solid);
        kept.have |= 1u << (8 + r);
        ++m_workedOut;
      }
      // Ray by ray, in order, as they were walked: the first solid pixel of each (when
      // there is one) adds to the shelter, every solid pixel to the solidity. Kept with the
      // rays: a ray dropped is worked out again, and the totals with it.
      double shelter = 0.0;
      int32_t solid = 0;
      for (size_t r = 0; r < kRays; ++r) {
        if (kept.raySolid[r]) {
          // The nearer the first solid pixel, the more shelter.
          const auto& o = fan.pixels[fan.rayStart[r] + kept.rayFirst[r]];
          const double dx = o[0], dy = o[1];
          shelter += 1.0 - (dx * dx + dy * dy) / 10000.0;
        }
        solid += kept.raySolid[r];
      }
      kept.shelterSum = shelter;
      kept.solidSum = solid;
    }
    Node& n = m_nodes[size_t(ni)];
    n.shelter = kept.shelterSum / double(kRays);
    n.solidity = fan.pixels.empty() ? 0.0 : double(kept.solidSum) / double(fan.pixels.size());

    // What the worm would see from here with its weapon (lazy: when a choice needs it).
    if (m_lazyViews) {
      m_viewsDue[size_t(ni)].due = true;
      continue;
    }
    const Vector2 q = Vector2(float(nx), float(ny - 1)) + plan.shotOffset;
    auto view = [&](const std::vector<Vector2>& points) {
      if (points.empty()) return 0.0;
      size_t seen = 0;
      for (const Vector2& e : points)
        if (!SegmentBlocked(memo, q, e)) ++seen;
      return double(seen) / double(points.size());
    };
    n.enemyView = view(plan.enemies);
    n.friendView = view(plan.friends);
  }
}

NavGraph::Arc NavGraph::MakeArc(const Vector2& impulse, double gravity, const Rect& world) {
  Arc arc;
  // A vertical impulse or none at all gives no jump, nor does a world without a pull.
  const double speed = std::hypot(double(impulse.x), double(impulse.y));
  const double angle = std::atan2(-double(impulse.y), std::fabs(double(impulse.x)));
  const double c = std::cos(angle), t = std::tan(angle);
  if (!(std::isfinite(speed) && speed > 0.0 && std::fabs(c) >= 1e-3 && gravity > 0.0 &&
        std::isfinite(gravity)))
    return arc;
  arc.usable = true;
  arc.sx = impulse.x > 0.0f ? 1 : -1;
  arc.width = int32_t(TerrainSnapshot::RowWordsFor(world.right - world.left) * 64);
  const double k = gravity / (2.0 * speed * speed * c * c);
  // Rows further than the world is high from any start are beyond it: above, nothing is
  // met; below, the flight ends.
  const int64_t height = int64_t(world.bottom) - world.top + 2;
  auto rowAt = [&](int i) {
    const double di = double(i);
    const double r = std::floor(-(di * t - k * di * di));
    return int64_t(std::clamp(r, -4e9, 4e9));
  };
  arc.row.reserve(kArcSteps);
  for (int i = 0; i < kArcSteps; ++i) arc.row.push_back(rowAt(i));
  arc.lastRow = -(double(kArcSteps - 1) * t - k * double(kArcSteps - 1) * double(kArcSteps - 1));
  // A pixel just met again is left out: it was not solid then, so it is not now.
  auto add = [&](int64_t x, int64_t y) {
    if (y < -height) return;
    const std::array<int32_t, 2> o{int32_t(x), int32_t(y)};
    auto& met = arc.pixels;
    if (std::find(met.end() - std::min<ptrdiff_t>(ptrdiff_t(met.size()), 8), met.end(), o) != met.end())
      return;
    met.push_back(o);
  };
  arc.stepEnd.assign(kArcSteps, 0);
  arc.stepBox.assign(kArcSteps, {0, 0, INT32_MIN});
  arc.reach.assign(kArcSteps, {0, 0, 0, 0});
  auto cover = [](std::array<int64_t, 4>& box, int64_t x, int64_t y) {
    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  };
  cover(arc.reach[1], arc.sx, arc.row[1]);
  // A run that reaches below the world is never passed over.
  arc.runBox.assign(size_t(kArcSteps - 2 + kArcRun - 1) / kArcRun, {INT32_MAX, INT32_MIN, INT32_MIN});
  arc.runReach.assign(arc.runBox.size(), {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN});
  for (int i = 2; i < kArcSteps; ++i) {
    if (arc.row[size_t(i)] > height || arc.row[size_t(i - 1)] > height) {
      // Every start is above the world's bottom, so this point is below it: the walk stops.
      for (int r = i; r < kArcSteps; ++r) arc.stepEnd[size_t(r)] = uint32_t(arc.pixels.size());
      for (int r = i; r < kArcSteps; ++r) arc.reach[size_t(r)] = arc.reach[size_t(i - 1)];
      for (size_t r = size_t(i - 2) / kArcRun; r < arc.runBox.size(); ++r) arc.runBox[r][2] = INT32_MAX;
      break;
    }
    const size_t begin = arc.pixels.size();
    LineWalk walk(arc.sx * (i - 1), int32_t(arc.row[size_t(i - 1)]), arc.sx * i, int32_t(arc.row[size_t(i)]));
    add(walk.X(), walk.Y());
    for (int64_t s = 1; s <= walk.StepCount(); ++s) {
      walk.Step();
      add(walk.X(), walk.Y());
    }
    arc.stepEnd[size_t(i)] = uint32_t(arc.pixels.size());
    for (size_t k = begin; k < arc.pixels.size(); ++k)
      arc.offsets.push_back(int64_t(arc.pixels[k][1]) * arc.width + arc.pixels[k][0]);
    auto& box = arc.stepBox[size_t(i)];
    box = {INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t k = begin; k < arc.pixels.size(); ++k) {
      box[0] = std::min(box[0], arc.pixels[k][0]);
      box[1] = std::max(box[1], arc.pixels[k][0]);
      box[2] = std::max(box[2], arc.pixels[k][1]);
    }
    auto& run = arc.runBox[size_t(i - 2) / kArcRun];
    run = {std::min(run[0], box[0]), std::max(run[1], box[1]), std::max(run[2], box[2])};
    arc.reach[size_t(i)] = arc.reach[size_t(i - 1)];
    cover(arc.reach[size_t(i)], int64_t(arc.sx) * i, arc.row[size_t(i)]);
    for (size_t k = begin; k < arc.pixels.size(); ++k)
      cover(arc.reach[size_t(i)], arc.pixels[k][0], arc.pixels[k][1]);
    // A run's box holds its steps' points (and the point before its first) and pixels.
    auto& runReach = arc.runReach[size_t(i - 2) / kArcRun];
    cover(runReach, int64_t(arc.sx) * (i - 1), arc.row[size_t(i - 1)]);
    cover(runReach, int64_t(arc.sx) * i, arc.row[size_t(i)]);
    for (size_t k = begin; k < arc.pixels.size(); ++k) cover(runReach, arc.pixels[k][0], arc.pixels[k][1]);
  }
  arc.runTops.assign(arc.runBox.size(), {-1, 0});
  for (size_t r = 0; r < arc.runBox.size(); ++r) {
    const auto& box = arc.runBox[r];
    if (box[0] > box[1]) continue;
    const int level = 63 - __builtin_clzll(uint64_t(int64_t(box[1]) - box[0] + 1));
    arc.runTops[r] = {level, int32_t(int64_t(box[1]) - (int64_t(1) << level) + 1)};
  }
  // The room each side of a step's box needs grows step by step.
  for (size_t side = 0; side < 4; ++side) {
    auto need = [&](int i) { return side < 2 ? -arc.reach[size_t(i)][side] : arc.reach[size_t(i)][side]; };
    const int64_t most = need(kArcSteps - 1);
    std::vector<int16_t>& table = arc.lastWithin[side];
    if (most < 0 || most > (int64_t(1) << 16)) {
      for (auto& t : arc.lastWithin) t.clear();
      break;
    }
    table.assign(size_t(most) + 1, 0);
    int i = 0;
    for (int64_t room = 0; room <= most; ++room) {
      while (i + 1 < kArcSteps && need(i + 1) <= room) ++i;
      table[size_t(room)] = int16_t(i);
    }
  }
  return arc;
}

void NavGraph::Tops::Build() {
  levels.resize(1);
  for (size_t span = 1; span * 2 <= levels[0].size(); span *= 2) {
    const std::vector<int32_t>& below = levels.back();
    std::vector<int32_t> next(below.size() - span);
    for (size_t c = 0; c < next.size(); ++c) next[c] = std::min(below[c], below[c + span]);
    levels.push_back(std::move(next));
  }
  level.fill(nullptr);
  for (size_t k = 0; k < levels.size(); ++k) level[k] = levels[k].data();
}

Vector2 NavGraph::LandArc(const TerrainSnapshot& terrain, const Tops& tops, const Arc& arc, int32_t x,
                          int32_t y, std::array<int64_t, 4>* reach, int* lastStep) {
  const Rect& r = terrain.GetRect();
  const int64_t bottom = int64_t(r.bottom) + 1;
  // The ground met up to step i (and the point given back) is all the answer depends on;
  // a pixel more on every side covers the line walks' last steps.
  auto done = [&](int i, Vector2 at) {
    if (lastStep) *lastStep = i;
    if (reach) {
      const auto& o = arc.reach[size_t(i)];
      const int64_t ax = int64_t(at.x), ay = int64_t(at.y);
      *reach = {std::min(int64_t(x) + o[0], ax) - 2, std::min(int64_t(y) + o[1], ay) - 2,
                std::max(int64_t(x) + o[2], ax) + 2, std::max(int64_t(y) + o[3], ay) + 2};
    }
    return at;
  };
  const uint64_t* words = terrain.Words();
  const int64_t start = (int64_t(y) - r.top) * terrain.Stride() + (int64_t(x) - r.left);
  auto solidAt = [&](uint32_t at) { return TerrainSnapshot::Bit(words, start + arc.offsets[at]); };
  // The flight's box only grows step by step: up to step `inside` it lies inside the copy,
  // where the bits of a step are read straight.
  int inside = 1;
  auto within = [&](int i) {
    const auto& c = arc.reach[size_t(i)];
    return int64_t(x) + c[0] >= r.left && int64_t(x) + c[2] < r.right && int64_t(y) + c[1] >= r.top &&
           int64_t(y) + c[3] < r.bottom;
  };
  if (arc.width == terrain.Stride() && within(2) && !arc.lastWithin[0].empty()) {
    // Each side's box only grows, so the last step inside is the least of the last steps
    // each side's room allows.
    auto last = [&](size_t side, int64_t room) {
      const std::vector<int16_t>& table = arc.lastWithin[side];
      return room >= int64_t(table.size()) ? kArcSteps - 1 : int(table[size_t(room)]);
    };
    inside = std::min({last(0, int64_t(x) - r.left), last(1, int64_t(y) - r.top),
                       last(2, int64_t(r.right) - 1 - x), last(3, int64_t(r.bottom) - 1 - y)});
  } else if (arc.width == terrain.Stride() && within(2)) {
    int lo = 2, hi = kArcSteps - 1;
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (within(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    inside = lo;
  }
  // From this step on the flight is past the world's side, where it never comes back; a
  // step whose point lies this far below the start is below the world.
  const int64_t side = arc.sx > 0 ? int64_t(r.right) - x : int64_t(x) - r.left + 1;
  const int64_t below = bottom - y;
  uint32_t p = 0;
  const int64_t columns = tops.levels.empty() ? 0 : int64_t(tops.levels[0].size());
  for (int i = 2, run = 0; i < kArcSteps; ++run) {
    const int last = std::min(i + kArcRun, kArcSteps) - 1;
    // A whole run above the ground (and so above the world's bottom) is passed over.
    const auto& box = arc.runBox[size_t(run)];
    const auto& runTops = arc.runTops[size_t(run)];
    // With the run's columns inside the copy, its level's two runs are read straight.
    const int64_t firstColumn = int64_t(x) + box[0] - tops.left;
    const bool within = runTops[0] >= 0 && firstColumn >= 0 && int64_t(x) + box[1] - tops.left < columns;
    if (box[2] != INT32_MAX &&
        int64_t(y) + box[2] <
            (within ? std::min(tops.level[size_t(runTops[0])][firstColumn],
                               tops.level[size_t(runTops[0])][int64_t(x) + runTops[1] - tops.left])
                    : tops.Min(int64_t(x) + box[0], int64_t(x) + box[1]))) {
      p = arc.stepEnd[size_t(last)];
      if (last >= side)
        return done(last, Vector2(float(int64_t(x) + int64_t(arc.sx) * last),
                                  float(int64_t(y) + arc.row[size_t(last)])));
      i = last + 1;
      continue;
    }
    for (; i <= last; ++i) {
      if (i <= inside) {
        // Up to step `inside` the flight lies inside the copy, so above its bottom and short
        // of its sides: the pixels of the run's steps up to there are read straight, as one
        // row of offsets, four at a time until one is solid.
        const int upto = std::min(last, inside);
        const uint32_t stop = arc.stepEnd[size_t(upto)];
        for (; p + 4 <= stop; p += 4)
          if (solidAt(p) | solidAt(p + 1) | solidAt(p + 2) | solidAt(p + 3)) break;
        for (; p < stop; ++p)
          if (solidAt(p)) {
            while (arc.stepEnd[size_t(i)] <= p) ++i;
            const auto& o = arc.pixels[p];
            return done(i, Vector2(float(int64_t(x) + o[0]), float(int64_t(y) + o[1])));
          }
        i = upto;
        continue;
      }
      if (arc.row[size_t(i)] >= below) {
        // Below the world nothing more is met: the last piece ends on its edge.
        const Vector2 from{float(int64_t(x) + int64_t(arc.sx) * (i - 1)),
                           float(int64_t(y) + arc.row[size_t(i - 1)])};
        const Vector2 edge{float(int64_t(x) + int64_t(arc.sx) * i), float(bottom)};
        Vector2 hit;
        const Vector2 at = terrain.TraceSegment(from, edge, &hit) ? hit : edge;
        // The segment's pixels lie between its ends.
        done(i - 1, edge);
        if (lastStep) *lastStep = -1;
        return at;
      }
      const uint32_t end = arc.stepEnd[size_t(i)];
      const auto& step = arc.stepBox[size_t(i)];
      if (p < end && int64_t(y) + step[2] < tops.Min(int64_t(x) + step[0], int64_t(x) + step[1])) p = end;
      for (; p < end; ++p) {
        const auto& o = arc.pixels[p];
        if (terrain.IsSolid(int64_t(x) + o[0], int64_t(y) + o[1]))
          return done(i, Vector2(float(int64_t(x) + o[0]), float(int64_t(y) + o[1])));
      }
      if (i >= side)
        return done(i,
                    Vector2(float(int64_t(x) + int64_t(arc.sx) * i), float(int64_t(y) + arc.row[size_t(i)])));
    }
  }
  return done(kArcSteps - 1,
              Vector2(float(int64_t(x) + int64_t(arc.sx) * (kArcSteps - 1)), float(double(y) + arc.lastRow)));
}
