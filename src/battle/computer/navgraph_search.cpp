// The navigation graph's route search: the reset for a plan, the reachable nodes, the
// cheapest path to the target and the route of walks and jumps along it.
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

void NavGraph::Reset(const std::vector<PlanSnapshot::Crate>& crates) {
  auto inCrate = [](const Node& n, const PlanSnapshot::Crate& c) {
    return std::fabs(double(n.x) - c.centre.x) * 2.0 < c.size.x &&
           std::fabs(double(n.y) - c.centre.y) * 2.0 < c.size.y;
  };
  // With the column index at hand, a crate is looked for only in the columns its box may
  // reach (a pixel more each side); else over every node.
  const bool indexed = !m_columnStart.empty() && m_columnNodes.size() == m_nodes.size();
  for (Node& n : m_nodes) {
    n.cost = 0;
    n.crate = 0.0;
    if (!indexed)
      for (const PlanSnapshot::Crate& c : crates)
        if (inCrate(n, c)) n.crate = 1.0;
    n.inOpen = false;
    n.closed = false;
    n.previous = kNone;
  }
  if (!indexed) return;
  const double first = double(m_left), lastColumn = double(m_left) + double(m_columnStart.size() - 2);
  for (const PlanSnapshot::Crate& c : crates) {
    const double half = double(c.size.x) / 2.0;
    const double lo = std::max(first, std::ceil(double(c.centre.x) - half - 1.0));
    const double hi = std::min(lastColumn, std::floor(double(c.centre.x) + half + 1.0));
    if (!(lo <= hi)) continue;
    for (int64_t x = int64_t(lo); x <= int64_t(hi); ++x) {
      const size_t col = size_t(x - m_left);
      for (uint32_t k = m_columnStart[col]; k < m_columnStart[col + 1]; ++k) {
        Node& n = m_nodes[size_t(m_columnNodes[k][1])];
        if (inCrate(n, c)) n.crate = 1.0;
      }
    }
  }
}

void NavGraph::MarkReachable(int32_t start) {
  // The walk marks a byte per node (a link's far end is looked up there, not in its node)
  // and the marks go to the nodes in order at the end.
  std::vector<uint8_t>& mark = m_reachMark;
  mark.assign(m_nodes.size(), 0);
  if (start != kNone) {
    std::vector<int32_t>& queue = m_reachQueue;
    queue.assign(1, start);
    mark[size_t(start)] = 1;
    for (size_t head = 0; head < queue.size();) {
      const int32_t ni = queue[head++];
      const Node& n = m_nodes[size_t(ni)];
      for (int slot = 0; slot < kLinks; ++slot) {
        const int32_t m = n.links[size_t(slot)];
        if (m != kNone && !mark[size_t(m)] && LinkUsable(ni, slot)) {
          mark[size_t(m)] = 1;
          queue.push_back(m);
        }
      }
    }
  }
  for (size_t i = 0; i < m_nodes.size(); ++i) m_nodes[i].reachable = mark[i] != 0;
}

int32_t NavGraph::Search(int32_t start, int32_t target) {
  // The open set as a heap of (cost, first insertion), one 64-bit key each: the cost (its
  // order kept when moved to unsigned) above the number of the node's first insertion, by
  // which the node is found again. A node goes in again only at a lower cost, so no two
  // keys are equal. An entry whose cost no longer matches its node's is stale and skipped.
  auto key = [](int32_t cost, uint32_t seq) { return uint64_t(uint32_t(cost) ^ 0x80000000u) << 32 | seq; };
  std::vector<uint64_t>& open = m_open;
  std::vector<uint32_t>& seqOf = m_seqOf;
  std::vector<int32_t>& nodeOf = m_nodeOf;
  open.clear();
  nodeOf.clear();
  seqOf.assign(m_nodes.size(), 0);
  m_closedOrder.clear();
  Node& s = m_nodes[size_t(start)];
  s.inOpen = true;
  s.cost = 0;
  seqOf[size_t(start)] = 0;
  nodeOf.push_back(start);
  open.push_back(key(0, 0));
  // A heap of four children to a parent: half as deep as a binary one. The keys are all
  // different, so any heap takes them in the same order.
  auto push = [&](uint64_t k) {
    size_t i = open.size();
    open.push_back(k);
    while (i > 0) {
      const size_t parent = (i - 1) / 4;
      if (!(k < open[parent])) break;
      open[i] = open[parent];
      i = parent;
    }
    open[i] = k;
  };
  auto pop = [&] {
    const uint64_t top = open[0];
    const uint64_t last = open.back();
    open.pop_back();
    const size_t n = open.size();
    if (n == 0) return top;
    size_t i = 0;
    for (;;) {
      const size_t first = 4 * i + 1;
      if (first >= n) break;
      size_t least = first;
      for (size_t c = first + 1; c < std::min(first + 4, n); ++c)
        if (open[c] < open[least]) least = c;
      if (!(open[least] < last)) break;
      open[i] = open[least];
      i = least;
    }
    open[i] = last;
    return top;
  };
  while (!open.empty()) {
    const uint64_t e = pop();
    const int32_t ni = nodeOf[size_t(uint32_t(e))];
    const int32_t cost = int32_t(uint32_t(e >> 32) ^ 0x80000000u);
    Node& n = m_nodes[size_t(ni)];
    if (!n.inOpen || n.cost != cost) continue;
    n.inOpen = false;
    if (ni == target) return target;
    for (int i = 0; i < kLinks; ++i) {
      const int32_t mi = n.links[size_t(i)];
      if (mi == kNone || !LinkUsable(ni, i)) continue;
      Node& m = m_nodes[size_t(mi)];
      if (m.closed) continue;
      const int32_t c = int32_t(double(n.cost) + double(n.linkCosts[size_t(i)]) - m.crate);
      if (m.inOpen && c > m.cost) continue;
      m.previous = ni;
      if (m.inOpen && c == m.cost) continue;  // same key: its place in the heap stands
      m.cost = c;
      if (!m.inOpen) {
        m.inOpen = true;
        seqOf[size_t(mi)] = uint32_t(nodeOf.size());
        nodeOf.push_back(mi);
      }
      push(key(c, seqOf[size_t(mi)]));
    }
    n.closed = true;
    m_closedOrder.push_back(ni);
  }
  return kNone;
}

int32_t NavGraph::FindPath(int32_t start, int32_t target, const std::vector<PlanSnapshot::Crate>& crates,
                           const std::atomic<bool>* cancel) {
  if (start == kNone || target == kNone) return start;
  if (Cancelled(cancel)) return kNone;
  if (Search(start, target) == target) return target;
  if (Cancelled(cancel)) return kNone;
  const Node& t = m_nodes[size_t(target)];
  int32_t reached = start;
  int64_t best = 2147483647;
  for (size_t k = m_closedOrder.size(); k-- > 0;) {
    const Node& n = m_nodes[size_t(m_closedOrder[k])];
    const int64_t dx = int64_t(n.x) - t.x, dy = int64_t(n.y) - t.y;
    const int64_t d = dx * dx + dy * dy;
    if (d < best) best = d, reached = m_closedOrder[k];
  }
  if (reached == start) return start;
  Reset(crates);
  Search(start, reached);
  return reached;
}

std::vector<int32_t> NavGraph::SpotsWithin(int32_t start, int32_t costBudget, int32_t spacing, size_t most) {
  std::vector<int32_t> spots;
  if (start == kNone) return spots;
  Search(start, kNone);
  spacing = std::max(spacing, 1);
  // The closed order is by cost: the first of each bucket of columns is its cheapest.
  std::vector<int64_t> buckets;
  const int64_t sx = m_nodes[size_t(start)].x;
  for (int32_t ni : m_closedOrder) {
    const Node& n = m_nodes[size_t(ni)];
    if (n.cost > costBudget) break;
    const int64_t d = int64_t(n.x) - sx;
    const int64_t bucket = d >= 0 ? d / spacing : -((-d + spacing - 1) / spacing);
    if (std::find(buckets.begin(), buckets.end(), bucket) != buckets.end()) continue;
    buckets.push_back(bucket);
    spots.push_back(ni);
    if (spots.size() >= most) break;
  }
  return spots;
}

std::vector<RouteStep> NavGraph::BuildRoute(int32_t start, int32_t end, float personX) const {
  std::vector<RouteStep> route;
  if (start == kNone || end == kNone) return route;
  const Node& s = m_nodes[size_t(start)];
  const Node& e = m_nodes[size_t(end)];
  const bool run = std::hypot(double(s.x) - e.x, double(s.y) - e.y) > kRunDistance;
  std::vector<RouteStep> steps;
  size_t guard = 0;
  for (int32_t ni = end; ni != start && guard <= m_nodes.size(); ++guard) {
    const Node& n = m_nodes[size_t(ni)];
    const int32_t pi = n.previous;
    if (pi == kNone) break;
    const Node& p = m_nodes[size_t(pi)];
    // The link the search took: a usable one of the least cost (two links may lead to the
    // same place, and the first of them may be one left out, a jump that failed).
    int slot = -1;
    for (int i = 0; i < kLinks; ++i)
      if (p.links[size_t(i)] == ni && LinkUsable(pi, i) &&
          (slot < 0 || p.linkCosts[size_t(i)] < p.linkCosts[size_t(slot)]))
        slot = i;
    if (slot < 0)
      for (int i = 0; i < kLinks && slot < 0; ++i)
        if (p.links[size_t(i)] == ni) slot = i;
    if (slot < 0) slot = 0;
    RouteStep step;
    step.to = Vector2(float(n.x), float(n.y));
    step.from = Vector2(float(p.x), float(p.y));
    step.facingRight = slot < 5;
    step.kind = kSlotKind[size_t(slot)];
    step.run = step.kind == 0 && run;
    step.damage = p.linkDamage[size_t(slot)];
    steps.push_back(step);  // from the end backwards
    ni = pi;
  }
  // steps[0] is the last step of the route. Of a run of equal walk steps only the last is
  // kept; every jump stays a step of its own, each taking off where the one before landed
  // (one jump kept for two would take off where the worm does not stand).
  std::vector<RouteStep> kept;
  for (const RouteStep& st : steps) {
    if (!kept.empty()) {
      const RouteStep& after = kept.back();
      if (st.kind == 0 && after.kind == st.kind && after.facingRight == st.facingRight &&
          after.run == st.run) {
        // The steps left out land on the way: the step kept books what they book.
        kept.back().damage += st.damage;
        continue;
      }
    }
    kept.push_back(st);
  }
  route.assign(kept.rbegin(), kept.rend());
  if (!route.empty() && !route.front().started && int32_t(route.front().to.x) == int32_t(personX))
    route.erase(route.begin());
  return route;
}

bool NavGraph::WalkReaches(int32_t from, int32_t to, int32_t most) const {
  if (from == kNone || to == kNone || size_t(from) >= m_nodes.size() || size_t(to) >= m_nodes.size())
    return false;
  const int slot = m_nodes[size_t(to)].x > m_nodes[size_t(from)].x ? 0 : 5;
  for (int32_t n = from, k = 0; n != kNone && k <= most; n = m_nodes[size_t(n)].links[size_t(slot)], ++k)
    if (n == to) return true;
  return false;
}
