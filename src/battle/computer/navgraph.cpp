// The navigation graph: its nodes on the ground's surface, the column index over them,
// the graph's build and the plan that runs the whole search.
#include "battle/computer/navgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "battle/computer/navgraph_common.h"
#include "battle/computer/terrainsnapshot.h"
#include "platform/numeric.h"
#include "world/terrain/linewalk.h"
#include "world/terrain/navnode.h"

using navgraph::Cancelled;

int32_t NavGraph::AddNode(int32_t x, int32_t y) {
  m_nodes.emplace_back();
  m_nodes.back().x = x;
  m_nodes.back().y = y;
  return int32_t(m_nodes.size() - 1);
}

void NavGraph::BuildColumnIndex() {
  m_columnStart.clear();
  m_columnNodes.clear();
  if (m_nodes.empty()) return;
  int32_t lo = m_nodes[0].x, hi = m_nodes[0].x;
  for (const Node& n : m_nodes) lo = std::min(lo, n.x), hi = std::max(hi, n.x);
  m_left = lo;
  // Per column its nodes' rows and indices, in graph order, side by side in one array.
  m_columnStart.assign(size_t(int64_t(hi) - lo + 2), 0);
  for (const Node& n : m_nodes) ++m_columnStart[size_t(n.x - lo) + 1];
  for (size_t c = 1; c < m_columnStart.size(); ++c) m_columnStart[c] += m_columnStart[c - 1];
  m_columnNodes.resize(m_nodes.size());
  std::vector<uint32_t> next(m_columnStart.begin(), m_columnStart.end() - 1);
  for (size_t i = 0; i < m_nodes.size(); ++i)
    m_columnNodes[next[size_t(m_nodes[i].x - lo)]++] = {m_nodes[i].y, int32_t(i)};
}

int32_t NavGraph::NodeAt(int32_t x, int32_t y) const {
  const int64_t c = int64_t(x) - m_left;
  if (c < 0 || c + 1 >= int64_t(m_columnStart.size())) return kNone;
  for (uint32_t k = m_columnStart[size_t(c)]; k < m_columnStart[size_t(c) + 1]; ++k)
    if (m_columnNodes[k][0] == y) return m_columnNodes[k][1];
  return kNone;
}

int32_t NavGraph::NearestInColumn(int32_t x, int32_t y) const {
  const int64_t c = int64_t(x) - m_left;
  if (c < 0 || c + 1 >= int64_t(m_columnStart.size())) return kNone;
  int32_t best = kNone;
  int64_t bestD = INT64_MAX;
  for (uint32_t k = m_columnStart[size_t(c)]; k < m_columnStart[size_t(c) + 1]; ++k) {
    const int64_t d = std::abs(int64_t(m_columnNodes[k][0]) - y);
    if (d < bestD) best = m_columnNodes[k][1], bestD = d;
  }
  return best;
}

int32_t NavGraph::FirstBelow(int32_t x, int32_t y) const {
  const int64_t c = int64_t(x) - m_left;
  if (c < 0 || c + 1 >= int64_t(m_columnStart.size())) return kNone;
  int32_t best = kNone;
  int64_t bestD = INT64_MAX;
  for (uint32_t k = m_columnStart[size_t(c)]; k < m_columnStart[size_t(c) + 1]; ++k) {
    const int64_t d = int64_t(m_columnNodes[k][0]) - y;
    if (d >= 0 && d < bestD) best = m_columnNodes[k][1], bestD = d;
  }
  return best;
}

bool NavGraph::Build(const TerrainSnapshot& terrain, const PlanSnapshot& plan,
                     const std::atomic<bool>* cancel) {
  m_nodes.clear();
  m_workedOut = 0;
  if (!m_memo) m_memo = std::make_unique<Memo>();
  Memo& memo = *m_memo;
  memo.Update(terrain, plan);
  // The ground points above the water line, column by column, top to bottom, as the
  // snapshot's scan finds them; a node is the empty pixel the worm stands in, above one.
  const int32_t bottom = platform::TruncToInt(std::min(double(memo.rect.bottom), plan.waterY));
  const int32_t rows = std::max(0, bottom - memo.rect.top);
  m_entries.clear();
  for (int32_t c = 0; c < memo.width && rows > 0; ++c) {
    Memo::Column& column = memo.columns[size_t(c)];
    for (size_t k = 0; k < column.rows.size() && column.rows[k] < rows; ++k) {
      AddNode(memo.rect.left + c, memo.rect.top + column.rows[k] - 1);
      m_entries.push_back(&column.entries[k]);
    }
  }
  BuildColumnIndex();
  m_viewsDue.clear();
  m_viewEnemies.clear();
  m_viewFriends.clear();
  if (m_lazyViews) {
    m_viewsDue.resize(m_nodes.size());
    m_viewOffset = plan.shotOffset;
    m_viewEnemies = plan.enemies;
    m_blockedEnemy = 0;
    m_viewFriends = plan.friends;
  }
  if (Cancelled(cancel)) return false;
  bool ok = true;
  BuildLinks(terrain, plan, cancel, ok);
  if (!ok) return false;
  WeightGraph();
  // A landing's damage is paid for on top of the link's own cost, wherever it is.
  for (Node& n : m_nodes)
    for (int i = 0; i < kLinks; ++i)
      if (n.linkDamage[size_t(i)] > 0.0f)
        n.linkCosts[size_t(i)] =
            int32_t(std::min(double(INT32_MAX / 4), double(n.linkCosts[size_t(i)]) +
                                                        double(n.linkDamage[size_t(i)]) * kCostPerDamage));
  return true;
}

double NavGraph::DropDamage(const PersonEigenschaften& body, double gravity, double drop) {
  // A worm that walks off an edge falls from rest.
  if (!(drop > 0.0) || !(gravity > 0.0)) return 0.0;
  return body.LandingDamage(std::sqrt(2.0 * gravity * drop));
}

double NavGraph::JumpDamage(const PersonEigenschaften& body, double gravity, const Vector2& impulse,
                            double steps) {
  const double vx = std::fabs(double(impulse.x));
  if (!(vx > 0.0) || !(gravity >= 0.0)) return 0.0;
  const double vy = double(impulse.y) + gravity * std::max(steps, 0.0) / vx;
  return body.LandingDamage(std::hypot(vx, vy));
}

void NavGraph::SetLinkLimits(double damageLimit, const std::vector<std::array<int32_t, 3>>& failed) {
  m_damageLimit = damageLimit;
  m_banned.clear();
  for (const auto& f : failed) {
    // A jump is named by the node it took off from; a walk that stuck by where the worm stood,
    // a pixel or two above or below the node of its column.
    int32_t n = NodeAt(f[0], f[1]);
    if (n == kNone) {
      n = NearestInColumn(f[0], f[1]);
      if (n != kNone && std::abs(m_nodes[size_t(n)].y - f[1]) > kStandSlack) n = kNone;
    }
    if (n != kNone && f[2] >= 0 && f[2] < kLinks) m_banned.push_back(BanKey(n, f[2]));
  }
  std::sort(m_banned.begin(), m_banned.end());
}

int32_t NavGraph::ChooseApproach(int32_t start, const std::vector<Vector2>& enemies, const Vector2& offset,
                                 const std::vector<Vector2>& friends) {
  MarkReachable(start);
  LeaveOutCrowded(offset, friends);
  std::vector<std::pair<double, int32_t>> order;
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    const Node& n = m_nodes[i];
    if (!n.reachable) continue;
    double nearest = INFINITY;
    for (const Vector2& e : enemies)
      nearest = std::min(nearest, std::hypot(double(n.x) - e.x, double(n.y) - e.y));
    const double miss = std::fabs(nearest - kApproachDistance);
    if (!std::isfinite(miss)) continue;
    order.emplace_back(miss, int32_t(i));
  }
  if (order.empty()) return kNone;
  // Nearest the distance first, the first in graph order on ties.
  const size_t tries = std::min(order.size(), kApproachTries);
  std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(tries), order.end());
  if (m_memo && m_memo->made) {
    for (size_t k = 0; k < tries; ++k) {
      const Node& n = m_nodes[size_t(order[k].second)];
      const Vector2 q = Vector2(float(n.x), float(n.y - 1)) + offset;
      for (const Vector2& e : enemies)
        if (!SegmentBlocked(*m_memo, q, e)) return order[k].second;
    }
    // No line to an enemy: a place under the open sky, from where a shell may go over
    // what stands between.
    for (size_t k = 0; k < tries; ++k) {
      const Node& n = m_nodes[size_t(order[k].second)];
      if (m_memo->tops.Min(n.x, n.x) >= n.y + 1) return order[k].second;
    }
    for (size_t k = 0; k < tries; ++k) {
      const Node& n = m_nodes[size_t(order[k].second)];
      const Vector2 q = Vector2(float(n.x), float(n.y - 1)) + offset;
      const Vector2* nearest = nullptr;
      double distance = INFINITY;
      for (const Vector2& e : enemies) {
        const double d = std::hypot(double(e.x) - q.x, double(e.y) - q.y);
        if (d < distance) distance = d, nearest = &e;
      }
      if (!nearest || !(distance > 0.0)) continue;
      const float reach = float(std::min(kBoreRoom, distance) / distance);
      if (!SegmentBlocked(*m_memo, q, q + (*nearest - q) * reach)) return order[k].second;
    }
  }
  return order[0].second;
}

void NavGraph::LeaveOutCrowded(const Vector2& offset, const std::vector<Vector2>& friends) {
  if (friends.empty() || m_columnStart.empty()) return;
  const double r = kCrowdDistance;
  for (const Vector2& f : friends) {
    const Vector2 feet = f - offset;
    const int64_t lo = std::max<int64_t>(int64_t(std::floor(double(feet.x) - r)), m_left);
    const int64_t hi = std::min<int64_t>(int64_t(std::ceil(double(feet.x) + r)),
                                         int64_t(m_left) + int64_t(m_columnStart.size()) - 2);
    for (int64_t x = lo; x <= hi; ++x) {
      const size_t col = size_t(x - m_left);
      for (uint32_t k = m_columnStart[col]; k < m_columnStart[col + 1]; ++k) {
        Node& n = m_nodes[size_t(m_columnNodes[k][1])];
        const Vector2 q = Vector2(float(n.x), float(n.y - 1)) + offset;
        if (std::hypot(double(q.x) - f.x, double(q.y) - f.y) < r) n.reachable = false;
      }
    }
  }
}

std::vector<RouteStep> NavGraph::Plan(const PlanSnapshot& plan, const std::atomic<bool>* cancel) {
  Reset(plan.crates);
  if (!(std::isfinite(plan.person.x) && std::isfinite(plan.person.y)) || std::fabs(plan.person.x) > 2e9f ||
      std::fabs(plan.person.y) > 2e9f)
    return {};
  const int32_t start = NearestInColumn(int32_t(plan.person.x), int32_t(plan.person.y));
  if (start == kNone) return {};
  SetLinkLimits(LinkDamageLimit(plan.healthLeft), plan.failedLinks);
  int32_t target = plan.approach && !plan.enemies.empty()
                       ? ChooseApproach(start, plan.enemies, plan.shotOffset, plan.friends)
                       : ChooseTarget(start, plan.factors, plan.shotOffset, plan.friends);
  if (target != kNone) {
    const Node& s = m_nodes[size_t(start)];
    const Node& t = m_nodes[size_t(target)];
    // A node a pixel or two beside the start, within the slack a standing worm is found
    // in, is where the worm stands already.
    const int32_t dx = std::abs(s.x - t.x), dy = std::abs(s.y - t.y);
    if ((dx <= 1 && dy <= kStandSlack) || dx * dx + dy * dy < 10) target = start;
  } else {
    target = start;
  }
  // ChooseTarget has marked what is reachable from the start.
  const int32_t reached = FindPath(start, target, plan.crates, cancel);
  if (reached == kNone || Cancelled(cancel)) return {};
  return BuildRoute(start, reached, plan.person.x);
}
