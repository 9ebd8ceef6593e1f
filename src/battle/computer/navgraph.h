// The computer opponent's navigation graph and route search. Every standable pixel of the
// ground is a node (the empty pixel right above a solid one); nodes are linked by single
// walking steps (which may climb or drop) and by the eight jumps a worm can make, and each
// node the worm can reach carries how sheltered and how enclosed it is and how many enemies
// and friends it can see. The search picks the best-scoring reachable node, finds the
// cheapest path to it and turns that into a route of walk and jump steps.
//
// The graph is built and searched by the planner (see RoutePlanner) from copies only: the
// terrain snapshot and the PlanSnapshot below, both taken on the main thread. Nodes refer
// to each other by index.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/graphics/gfxtypes.h"
#include "objects/persons/personeigenschaften.h"

class TerrainSnapshot;

// One step of a route: walk to `to`, or jump from `from` (the take-off x) towards `to`.
struct RouteStep {
  Vector2 to;
  Vector2 from;
  bool facingRight = true;
  // Walk with the run modifier.
  bool run = false;
  // 0 walk; 1, 5 the single- and double-press jump; 2, 6 the backward jumps.
  int32_t kind = 0;
  // The jump has been triggered.
  bool started = false;
  // The landing damage the worm books at the step's end (the drop or jump it ends with).
  float damage = 0.0f;
};

// What the planner knows of the battle, copied when the plan is asked for.
struct PlanSnapshot {
  // The worm planned for: its position and where its weapon sits relative to it.
  Vector2 person;
  Vector2 shotOffset;
  // The highest step the worm walks up or down, in pixels.
  int32_t climb = 10;
  // The worm's jump impulses for (kind, direction) = (1, right), (5, right), (2, right),
  // (6, right), (1, left), (5, left), (2, left), (6, left).
  std::array<Vector2, 8> jumps{};
  // The pull on the worm (the world's gravity times its type's factor), pixels / s².
  double gravity = 100.0;
  // The shot positions of the enemies and of the worm's team mates.
  std::vector<Vector2> enemies;
  std::vector<Vector2> friends;
  // Bonus crates: centre and size.
  struct Crate {
    Vector2 centre;
    Vector2 size;
  };
  std::vector<Crate> crates;
  // Weights of shelter, solidity, enemy view, friend view and crates in a node's score.
  std::array<double, 5> factors{1.0, 1.0, 4.0, -1.0, 4.0};
  // Nothing at or below the water line is standable.
  double waterY = 1e30;
  // Head for the enemies rather than for the best place: the target is the reachable node
  // nearest to kApproachDistance from its nearest enemy.
  bool approach = false;
  // The worm's own movement properties: its landing rule prices every drop and jump.
  PersonEigenschaften body;
  // The health the worm has left once the damage booked this turn is counted.
  double healthLeft = 1e30;
  // Links that did not end where they were planned this turn, as the take-off node's x and
  // y and the link slot: they are not tried again.
  std::vector<std::array<int32_t, 3>> failedLinks;
};

class NavGraph {
 public:
  static constexpr int32_t kNone = -1;
  static constexpr int kLinks = 10;
  // How far above or below its column's node a worm standing there may be found.
  static constexpr int32_t kStandSlack = 4;
  // Link slots: 0 walk right, 1..4 the jumps facing right of the kinds 1, 5, 2, 6; 5 walk
  // left, 6..9 the same jumps facing left.
  static constexpr std::array<int32_t, kLinks> kInitialCosts{1, 2000, 4000, 3000, 5000,
                                                             1, 2000, 4000, 3000, 5000};
  static constexpr std::array<int32_t, kLinks> kSlotKind{0, 1, 5, 2, 6, 0, 1, 5, 2, 6};
  // The longest a jump arc is followed, in pixels across.
  static constexpr int kArcSteps = 300;
  // A walk longer than this (straight-line distance from start to end) runs.
  static constexpr double kRunDistance = 600.0;
  // How near an approach goes to the nearest enemy: close enough for short flights, far
  // enough to stay out of the blast of a shot at it.
  static constexpr double kApproachDistance = 150.0;
  // What a point of landing damage costs a path, in the units of a walking step's pixel.
  static constexpr int32_t kCostPerDamage = 400;
  // No link is taken whose landing books more than this, nor one that books half of what
  // the worm has left or more: the walk is to reach a better place, not to pay for it.
  static constexpr double kMostLinkDamage = 6.0;
  static double LinkDamageLimit(double healthLeft) {
    return std::min(kMostLinkDamage, std::max(0.0, healthLeft) * 0.5);
  }

  // What the searches read for every node they pass comes first, side by side; the
  // features the choice of target weighs follow.
  struct Node {
    int32_t x = 0;
    int32_t y = 0;
    std::array<int32_t, kLinks> links{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    std::array<int32_t, kLinks> linkCosts = kInitialCosts;
    // The landing damage each link books (a free drop, a jump's landing); 0 for a step.
    std::array<float, kLinks> linkDamage{};
    int32_t cost = 0;
    int32_t previous = kNone;
    double crate = 0.0;
    bool inOpen = false;
    bool closed = false;
    bool reachable = false;
    double shelter = 0.0;
    double solidity = 0.0;
    double enemyView = 0.0;
    double friendView = 0.0;
    double score = 0.0;
  };

  // The surface of the snapshot above the water line, its column index, the links and
  // features of every node reachable from the worm's ground, and the link costs weighted
  // near edges. False when cancelled (the graph is then incomplete) or when the worm stands
  // on no ground (off the world or over a pit: no node is reachable, nothing to plan).
  // Built again, the graph works out anew only what the ground changed since the last
  // build could have changed: the same graph as a new one built on this snapshot.
  bool Build(const TerrainSnapshot& terrain, const PlanSnapshot& plan,
             const std::atomic<bool>* cancel = nullptr);
  // Views worked out only when a choice of target needs them (the game's way): there, a
  // node's lines of sight to the build's enemies and friends are traced one by one until
  // it is plain that its score cannot beat the best found so far, so the target is the one
  // a build with every view worked out gives. Off (the default), a build works out the
  // views of every node it reaches.
  void SetLazyViews(bool lazy) { m_lazyViews = lazy; }

  // For tests: a node at (x, y) (the empty pixel over the ground), and a link.
  int32_t AddNode(int32_t x, int32_t y);
  void SetLink(int32_t from, int slot, int32_t to) { m_nodes[size_t(from)].links[size_t(slot)] = to; }
  void BuildColumnIndex();

  // Lookups on the column index; kNone outside the rectangle or when nothing fits.
  int32_t NodeAt(int32_t x, int32_t y) const;
  // The smallest |node y - y| (the first such in the column).
  int32_t NearestInColumn(int32_t x, int32_t y) const;
  // node y >= y with the smallest node y - y.
  int32_t FirstBelow(int32_t x, int32_t y) const;

  // The search fields cleared, crates marked from the snapshot's crates.
  void Reset(const std::vector<PlanSnapshot::Crate>& crates);
  // The links the searches and the reachable marks leave out from now on: those whose
  // landing books more than `damageLimit`, and the failed links named (see PlanSnapshot).
  void SetLinkLimits(double damageLimit, const std::vector<std::array<int32_t, 3>>& failed);
  bool LinkUsable(int32_t node, int slot) const {
    const Node& n = m_nodes[size_t(node)];
    if (!(double(n.linkDamage[size_t(slot)]) <= m_damageLimit)) return false;
    return m_banned.empty() || !std::binary_search(m_banned.begin(), m_banned.end(), BanKey(node, slot));
  }
  // The landing damage of a link in the worm's landing rule: a fall from rest through
  // `drop` pixels, and a jump with that impulse that lands `steps` pixels across from its
  // start (its speed there follows from the time it took to get so far).
  static double DropDamage(const PersonEigenschaften& body, double gravity, double drop);
  // How far either side of its take-off a jump is flown again to see where a worm that
  // strays from the plan comes down: its own flight strays further the longer it is in the
  // air (`steps` pixels across).
  static int32_t JumpSpread(int steps) { return 1 + std::max(0, steps) / kSpreadSteps; }
  static constexpr int kSpreadSteps = 64;
  // What a jump that only a worm falling well short of it loses in the water or off the
  // world is priced at, on top of its landing: taken where nothing safer leads on.
  static constexpr double kShortLossRisk = 3.0;
  static double JumpDamage(const PersonEigenschaften& body, double gravity, const Vector2& impulse,
                           double steps);
  void MarkReachable(int32_t start);
  // The reachable node of the highest score (the last in graph order on ties), or kNone.
  // With lazy views, only the views that choice needs are traced.
  int32_t ChooseTarget(int32_t start, const std::array<double, 5>& factors, const Vector2& offset = {},
                       const std::vector<Vector2>& friends = {});
  // The reachable node whose distance to its nearest enemy (of the points given) comes
  // nearest to kApproachDistance, the first in graph order on ties; kNone without one. Of a
  // built graph, the nearest of the first kApproachTries in that order that has a free
  // line from the worm's weapon there (`offset` from the feet) to an enemy is taken first,
  // else the nearest of them under the open sky, else (under a cave's roof) the nearest from
  // where the line towards its nearest enemy runs free for kBoreRoom before it meets the
  // rock: what the worm fires into the cover from there goes off clear of it, and shot
  // after shot along that line bores a way through, where one pressed against the rock
  // (on a ledge of a pillar, say) hurts or throws itself with every shot.
  static constexpr size_t kApproachTries = 400;
  static constexpr double kBoreRoom = 80.0;
  int32_t ChooseApproach(int32_t start, const std::vector<Vector2>& enemies, const Vector2& offset = {},
                         const std::vector<Vector2>& friends = {});
  // Leaves out of the reachable marks the nodes where the worm would stand within
  // kCrowdDistance of a team mate (its weapon's point to theirs, `offset` from the feet):
  // no two worms of a team choose one spot, where one shot hits both.
  static constexpr double kCrowdDistance = 40.0;
  void LeaveOutCrowded(const Vector2& offset, const std::vector<Vector2>& friends);
  // The cheapest path from start to target over the links: the node taken is the one of
  // the least cost, the one first put into the open set on ties. An unreachable target is
  // replaced by the closed node nearest to it, searched again. Returns the node reached;
  // kNone when cancelled.
  int32_t FindPath(int32_t start, int32_t target, const std::vector<PlanSnapshot::Crate>& crates,
                   const std::atomic<bool>* cancel = nullptr);
  // Places to stand within `costBudget` of the start (path cost, every reachable node
  // searched), the cheapest of each `spacing` columns, at most `most` of them nearest the
  // start first; the search's previous links are left for BuildRoute to any of them.
  std::vector<int32_t> SpotsWithin(int32_t start, int32_t costBudget, int32_t spacing, size_t most);
  // The route from start to end along the previous links: one step per run of equal steps;
  // a first walk step ending at the worm's own x is left out.
  std::vector<RouteStep> BuildRoute(int32_t start, int32_t end, float personX) const;

  // Walking from node `from` towards node `to` (one walk link a column) reaches it within
  // `most` steps; a node reaches itself.
  bool WalkReaches(int32_t from, int32_t to, int32_t most) const;

  // The whole plan of the planner thread: reset, target, path and route.
  std::vector<RouteStep> Plan(const PlanSnapshot& plan, const std::atomic<bool>* cancel = nullptr);

  const std::vector<Node>& Nodes() const { return m_nodes; }
  std::vector<Node>& Nodes() { return m_nodes; }
  // Nodes taken by the last search, in order.
  const std::vector<int32_t>& ClosedOrder() const { return m_closedOrder; }
  // Jump landings and shelters the last build worked out rather than took from the
  // builds before it.
  size_t FeaturesWorkedOut() const { return m_workedOut; }

 private:
  // A jump's flight from any start pixel: x moves one pixel a step, the height of step i
  // is i tan a - g i^2 / (2 v^2 cos^2 a) above the start, and the pixels met between the
  // points of steps 1, 2, ... (each pixel once, in order) are the same wherever it starts.
  struct Arc {
    bool usable = false;
    int32_t sx = 1;
    // The pixels met as steps through the bits of a copy of the world (its rows' stride).
    int32_t width = 0;
    std::vector<int64_t> offsets;
    // Row of step i's point below the start (floor of the negated height).
    std::vector<int64_t> row;
    // The exact point of the last step, below the start.
    double lastRow = 0.0;
    // The pixels met, as offsets, and per step i >= 2 one past its last pixel.
    std::vector<std::array<int32_t, 2>> pixels;
    std::vector<uint32_t> stepEnd;
    // Per step, the columns its pixels lie in and the lowest of their rows, as offsets;
    // the same per run of kArcRun steps from step 2 on.
    std::vector<std::array<int32_t, 3>> stepBox;
    std::vector<std::array<int32_t, 3>> runBox;
    // Per run, the level of Tops that covers its columns with two runs of it and the first
    // column of the second, as an offset (level -1: the run has no pixels).
    std::vector<std::array<int32_t, 2>> runTops;
    // Per step, the box (left, top, right, bottom, as offsets) of every point and pixel of
    // the flight up to it: the ground a landing found by then depends on.
    std::vector<std::array<int64_t, 4>> reach;
    // Per run of kArcRun steps from step 2 on, the box of its points and pixels.
    std::vector<std::array<int64_t, 4>> runReach;
    // Per side of `reach` (left, top, right, bottom), by the room a start has on that side,
    // the last step whose box needs no more; beyond the table every step fits. Empty when
    // a box reaches too far for a table.
    std::array<std::vector<int16_t>, 4> lastWithin;
  };
  static constexpr int kArcRun = 16;
  // The highest solid row of every column of the copy (its bottom where there is none),
  // with the least of any run of columns at hand.
  struct Tops {
    int32_t left = 0;
    int32_t bottom = 0;
    // Level k holds the least of 2^k columns from each column on.
    std::vector<std::vector<int32_t>> levels;
    // Each level's values, as Build left them (a Tops is moved, never copied).
    std::array<const int32_t*, 64> level{};
    // From the highest solid row of every column (level 0).
    void Build();
    int32_t Min(int64_t from, int64_t to) const {
      // Columns beside the copy hold nothing: their ground is its bottom.
      const int64_t n = levels.empty() ? 0 : int64_t(levels[0].size());
      const int64_t a = std::max<int64_t>(from - left, 0), b = std::min<int64_t>(to - left, n - 1);
      if (a > b) return bottom;
      const int k = 63 - __builtin_clzll(uint64_t(b - a + 1));
      const std::vector<int32_t>& level = levels[size_t(k)];
      return std::min({bottom, level[size_t(a)], level[size_t(b - (int64_t(1) << k) + 1)]});
    }
  };
  // The twenty shelter rays from any start pixel: the pixels of each, as offsets.
  struct Fan {
    std::vector<std::array<int32_t, 2>> pixels;
    std::array<uint32_t, 21> rayStart{};
    // Each ray in pieces of kFanPiece pixels: where each piece begins, and the columns and
    // the lowest row its pixels lie in, as offsets.
    std::vector<uint32_t> pieceStart;
    std::vector<std::array<int32_t, 3>> pieceBox;
    // Per piece, the level of Tops that covers its columns with two runs, and the first
    // column of each run, as offsets.
    std::vector<std::array<int32_t, 3>> pieceTops;
    std::array<uint32_t, 21> rayPiece{};
    // Per ray, the box (left, top, right, bottom) of its pixels, and of all of them.
    std::array<std::array<int32_t, 4>, 20> rayBox{};
    // Rays 5g .. 5g + 4 together.
    std::array<std::array<int32_t, 4>, 4> groupBox{};
    std::array<int32_t, 4> box{};
  };
  static constexpr uint32_t kFanPiece = 16;
  // What a build keeps for the next: the copy of the ground it was made on (to tell which
  // blocks of it changed), every column's highest ground and ground points, the jump
  // flights, and per standing place its jump landings and shelter with the ground each
  // depends on. What lies on changed ground is dropped and worked out again when needed.
  struct Memo {
    static constexpr int32_t kBlock = 16;
    bool made = false;
    bool arcsMade = false;
    // The number of the copy's bits the bits here were last brought up to.
    uint64_t version = 0;
    Rect rect{0, 0, 0, 0};
    int32_t width = 0;
    int32_t height = 0;
    // The ground it was made on, a bit a pixel as the copy lays it out: bit x % 64 of word
    // x / 64 of each row, rows of `rowWords` words. After an update it reads as the copy does.
    std::vector<uint64_t> solid;
    size_t rowWords = 0;
    bool Solid(int64_t column, int64_t row) const {
      return (solid[size_t(row) * rowWords + size_t(column) / 64] >> (size_t(column) % 64) & 1u) != 0;
    }
    // Brings the bits of row r, columns [c0, c1), up to the copy's row there: true when any
    // of them differed, and each kBlock-wide block that did is told to changedBlock(block).
    template <class Changed>
    bool Follow(const uint64_t* row, int32_t r, int32_t c0, int32_t c1, Changed changedBlock);
    Tops tops;
    std::array<Vector2, 8> jumps{};
    double gravity = 0.0;
    std::array<Arc, 8> arcs;
    // What is known of one standing place: bit j of `have` its jump j's landing (with the
    // box of ground it depends on and the step its flight ended at), bit 8 + r its shelter
    // ray r (what it adds to the shelter and its solid pixels).
    // A build reads the landings and the rays' totals of every place; the rest only when
    // it works something out again or drops it. There is one for every ground point of the
    // world, so it is kept small: a jump's points and rows as offsets from its place's node
    // (a jump whose figures lie too far for them is worked out again at every build), a
    // ray's shelter as the pixel it comes from.
    struct JumpFacts {
      std::array<int32_t, 2> landing{};
      std::array<int32_t, 4> reach{};
      int32_t lastStep = 0;
      // The lowest row the flights from the pixels either side come down on, INT32_MAX when
      // one leaves the world: a jump is only as safe as its near misses.
      int32_t worstRow = 0;
      // The longest of those near flights' falls down a face or from a ceiling they strike.
      int32_t worstFall = 0;
      // Whether a flight from further back, as a worm that falls well short flies, ends in
      // the water or off the world.
      bool shortLost = false;
    };
    struct Entry {
      uint32_t have = 0;
      // With every ray known: the shelter of the rays whose pixels hold ground, summed ray
      // by ray in order, and the solid pixels of them all.
      int32_t solidSum = 0;
      double shelterSum = 0.0;
      // Jump j's facts, from the node (x, y) of the place: landing and rows less y, columns
      // less x; worstRow kLost when a near flight leaves the world.
      struct Jump {
        std::array<int16_t, 2> landing;
        std::array<int16_t, 4> reach;
        int16_t lastStep;
        int16_t worstRow;
        int16_t worstFall;
      };
      static constexpr int16_t kLost = INT16_MAX;
      std::array<Jump, 8> jumps{};
      // Bit j: jump j's shortLost.
      uint8_t shortLost = 0;
      // Per ray, its first solid pixel (counted from the ray's start) and its solid pixels.
      std::array<uint8_t, 20> rayFirst{};
      std::array<uint8_t, 20> raySolid{};
      // Jump j's facts for the place whose node is (x, y); kept there, false (nothing kept)
      // when a figure lies too far to be held.
      JumpFacts Facts(size_t j, int32_t x, int32_t y) const {
        const Jump& k = jumps[j];
        JumpFacts f;
        f.landing = {x + k.landing[0], y + k.landing[1]};
        f.reach = {x + k.reach[0], y + k.reach[1], x + k.reach[2], y + k.reach[3]};
        f.lastStep = k.lastStep;
        f.worstRow = k.worstRow == kLost ? INT32_MAX : y + k.worstRow;
        f.worstFall = k.worstFall;
        f.shortLost = (shortLost >> j & 1u) != 0;
        return f;
      }
      bool Keep(size_t j, int32_t x, int32_t y, const JumpFacts& f) {
        // Every offset short of the lost row's mark.
        bool fits = true;
        auto put = [&](int16_t& to, int64_t v) {
          fits = fits && v > -kLost && v < kLost;
          to = int16_t(v);
        };
        Jump k;
        put(k.landing[0], int64_t(f.landing[0]) - x);
        put(k.landing[1], int64_t(f.landing[1]) - y);
        put(k.reach[0], int64_t(f.reach[0]) - x);
        put(k.reach[1], int64_t(f.reach[1]) - y);
        put(k.reach[2], int64_t(f.reach[2]) - x);
        put(k.reach[3], int64_t(f.reach[3]) - y);
        put(k.lastStep, f.lastStep);
        put(k.worstFall, f.worstFall);
        if (f.worstRow == INT32_MAX)
          k.worstRow = kLost;
        else
          put(k.worstRow, int64_t(f.worstRow) - y);
        if (!fits) return false;
        jumps[j] = k;
        shortLost = uint8_t((shortLost & ~(1u << j)) | (f.shortLost ? 1u << j : 0u));
        return true;
      }
    };
    // Per column, the rows (from the copy's top) of its ground points and what is known
    // of the place above each.
    struct Column {
      std::vector<int32_t> rows;
      std::vector<Entry> entries;
    };
    std::vector<Column> columns;
    // Changed blocks of the last update, summed from the top left.
    int32_t blocksWide = 0;
    int32_t blocksHigh = 0;
    std::vector<uint32_t> changed;
    // The box (left, top, right, bottom) of the changed blocks, in the world and inside
    // the copy; empty (left above right) when nothing changed.
    std::array<int64_t, 4> changedBox{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    // Whether a changed block meets the box.
    bool AnyChanged(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
      // Beside the box of all changed blocks nothing changed; within it the box is cut to it,
      // which lies inside the copy.
      if (right < changedBox[0] || left > changedBox[2] || bottom < changedBox[1] || top > changedBox[3] ||
          left > right || top > bottom)
        return false;
      left = std::max(left, changedBox[0]) - rect.left, right = std::min(right, changedBox[2]) - rect.left;
      top = std::max(top, changedBox[1]) - rect.top, bottom = std::min(bottom, changedBox[3]) - rect.top;
      const size_t x0 = size_t(left) / kBlock, x1 = size_t(right) / kBlock + 1;
      const size_t y0 = size_t(top) / kBlock, y1 = size_t(bottom) / kBlock + 1;
      const size_t w = size_t(blocksWide) + 1;
      return changed[y1 * w + x1] + changed[y0 * w + x0] != changed[y0 * w + x1] + changed[y1 * w + x0];
    }
    // Brought up to the snapshot and the plan's jumps.
    void Update(const TerrainSnapshot& terrain, const PlanSnapshot& plan);
    void Fresh(const TerrainSnapshot& terrain);
    // Drops what lies on changed ground.
    void Forget(const Fan& fan);
  };
  void BuildLinks(const TerrainSnapshot& terrain, const PlanSnapshot& plan, const std::atomic<bool>* cancel,
                  bool& ok);
  void WeightGraph();
  static Arc MakeArc(const Vector2& impulse, double gravity, const Rect& world);
  static Fan MakeFan();
  // Where the arc from the start pixel first meets the ground (or its last point).
  // A piece of the flight wholly above the ground of its columns meets nothing and is
  // passed over.
  // `reach` is the box of the ground the answer depends on, `lastStep` the step of the
  // flight it came at (-1 when below the world's bottom).
  static Vector2 LandArc(const TerrainSnapshot& terrain, const Tops& tops, const Arc& arc, int32_t x,
                         int32_t y, std::array<int64_t, 4>* reach = nullptr, int* lastStep = nullptr);
  // Whether a solid pixel of the memo's copy lies on the segment, as
  // TerrainSnapshot::TraceSegment finds it; stretches of it above the highest ground of
  // their columns are not looked up.
  static bool SegmentBlocked(const Memo& ground, const Vector2& from, const Vector2& to);
  // Traces node i's lines of sight still due, one by one, while its score may still beat
  // `bar`, the score of node `best` (every line when there is none); true when all are
  // traced (its views set).
  bool TraceViews(size_t i, const std::array<double, 5>& factors, int32_t best, double bar);
  // The highest score node i may still reach with its lines not yet traced: all of them
  // clear where their weight is positive, none where it is not. Each term of the score
  // grows with its view, so no rounding makes this lower than the score itself.
  double ViewBound(size_t i, const std::array<double, 5>& factors) const;
  int32_t Search(int32_t start, int32_t target);

  static uint64_t BanKey(int32_t node, int slot) { return uint64_t(uint32_t(node)) << 4 | uint64_t(slot); }

  std::vector<Node> m_nodes;
  // What the searches leave out (see SetLinkLimits).
  double m_damageLimit = INFINITY;
  std::vector<uint64_t> m_banned;
  // Column c (from m_left) holds m_columnNodes[m_columnStart[c] .. m_columnStart[c + 1]):
  // (row, node index) pairs.
  std::vector<uint32_t> m_columnStart;
  std::vector<std::array<int32_t, 2>> m_columnNodes;
  int32_t m_left = 0;
  std::vector<int32_t> m_closedOrder;
  // The search's open set, each node's number of first insertion and the node of each.
  std::vector<uint64_t> m_open;
  std::vector<uint32_t> m_seqOf;
  std::vector<int32_t> m_nodeOf;
  // The reachable marks of a walk, one byte per node, and its queue.
  std::vector<uint8_t> m_reachMark;
  std::vector<int32_t> m_reachQueue;
  std::unique_ptr<Memo> m_memo;
  // Per node, what the memo knows of its place (valid during a build).
  std::vector<Memo::Entry*> m_entries;
  size_t m_workedOut = 0;
  // Lazy views: per node, whether its views are still due and, of its lines to the
  // build's enemies and friends (seen with the build's shot offset), how many are traced
  // and how many of those are clear. Empty when no view is due.
  struct ViewsDue {
    bool due = false;
    // The enemy whose line is traced first; the rest follow in turn from it.
    uint16_t firstEnemy = 0;
    uint16_t enemies = 0;
    uint16_t enemiesSeen = 0;
    uint16_t friends = 0;
    uint16_t friendsSeen = 0;
  };
  bool m_lazyViews = false;
  // The enemy whose line of sight was last found blocked: a node's lines are traced from
  // it on, as its neighbours' are most likely blocked the same way and a blocked line
  // tells soonest that a node cannot win.
  uint16_t m_blockedEnemy = 0;
  std::vector<ViewsDue> m_viewsDue;
  // The nodes whose views are due, as (highest reachable score, index), for a choice.
  std::vector<std::pair<double, int32_t>> m_dueOrder;
  static constexpr size_t kFirstWeighed = 16;
  Vector2 m_viewOffset;
  std::vector<Vector2> m_viewEnemies;
  std::vector<Vector2> m_viewFriends;
};
