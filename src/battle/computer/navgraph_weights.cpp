// The navigation graph's weights: what a node is worth as a place to stand (its features and
// the views traced to the teams) and the choice of the best reachable one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "battle/computer/navgraph.h"
#include "battle/computer/terrainsnapshot.h"
#include "platform/numeric.h"
#include "world/terrain/linewalk.h"
#include "world/terrain/navnode.h"

double NavGraph::ViewBound(size_t i, const std::array<double, 5>& f) const {
  const ViewsDue& d = m_viewsDue[i];
  const Node& n = m_nodes[i];
  const size_t enemies = m_viewEnemies.size(), friends = m_viewFriends.size();
  const double e = double(d.enemiesSeen) + (f[2] >= 0.0 ? double(enemies - d.enemies) : 0.0);
  const double fr = double(d.friendsSeen) + (f[3] >= 0.0 ? double(friends - d.friends) : 0.0);
  const double ev = enemies ? e / double(enemies) : 0.0, fv = friends ? fr / double(friends) : 0.0;
  return n.shelter * f[0] + n.solidity * f[1] + ev * f[2] + fv * f[3] + n.crate * f[4];
}

bool NavGraph::TraceViews(size_t i, const std::array<double, 5>& f, int32_t best, double bar) {
  ViewsDue& d = m_viewsDue[i];
  Node& n = m_nodes[i];
  const size_t enemies = m_viewEnemies.size(), friends = m_viewFriends.size();
  const Vector2 q = Vector2(float(n.x), float(n.y - 1)) + m_viewOffset;
  if (d.enemies == 0 && enemies > 0) d.firstEnemy = uint16_t(m_blockedEnemy % enemies);
  while (d.enemies < enemies || d.friends < friends) {
    if (best != kNone) {
      // An equal score loses to the best when it lies earlier in graph order.
      const double bound = ViewBound(i, f);
      if (bound < bar || (bound == bar && int32_t(i) < best)) return false;
    }
    if (d.enemies < enemies) {
      const size_t e = (size_t(d.firstEnemy) + d.enemies) % enemies;
      if (SegmentBlocked(*m_memo, q, m_viewEnemies[e]))
        m_blockedEnemy = uint16_t(e);
      else
        ++d.enemiesSeen;
      ++d.enemies;
    } else {
      d.friendsSeen += !SegmentBlocked(*m_memo, q, m_viewFriends[d.friends]);
      ++d.friends;
    }
  }
  n.enemyView = enemies ? double(d.enemiesSeen) / double(enemies) : 0.0;
  n.friendView = friends ? double(d.friendsSeen) / double(friends) : 0.0;
  d.due = false;
  return true;
}

void NavGraph::WeightGraph() {
  // A node's run of walking steps one way, itself included, counted up to 30: a walk step
  // always goes to the next column, whose nodes all come later (right) or earlier (left) in
  // graph order, so each run is the next node's run and one more, known by then.
  std::vector<uint8_t> run(m_nodes.size());
  auto weigh = [&](int along, std::array<int, 4> slots) {
    auto one = [&](size_t i) {
      Node& n = m_nodes[i];
      const int32_t m = n.links[size_t(along)];
      const int k = m == kNone ? 1 : std::min(30, int(run[size_t(m)]) + 1);
      run[i] = uint8_t(k);
      const double factor = k < 10 ? 2.0 : (k < 20 ? 0.5 : 1.0);
      for (int s : slots) n.linkCosts[size_t(s)] = int32_t(double(n.linkCosts[size_t(s)]) * factor);
    };
    if (along == 0)
      for (size_t i = m_nodes.size(); i-- > 0;) one(i);
    else
      for (size_t i = 0; i < m_nodes.size(); ++i) one(i);
  };
  weigh(0, {1, 2, 8, 9});
  weigh(5, {6, 7, 3, 4});
}

int32_t NavGraph::ChooseTarget(int32_t start, const std::array<double, 5>& f, const Vector2& offset,
                               const std::vector<Vector2>& friends) {
  MarkReachable(start);
  LeaveOutCrowded(offset, friends);
  int32_t best = kNone;
  double bestScore = 0.0;
  if (!m_viewsDue.empty() && std::all_of(f.begin(), f.end(), [](double v) { return std::isfinite(v); })) {
    // Views due: the nodes whose score is known are weighed first, then the others, each
    // traced only as long as it may still win. The choice is the highest score, the last
    // in graph order on ties, whatever the order they are weighed in.
    auto wins = [&](double score, size_t i) {
      return best == kNone || score > bestScore || (score == bestScore && int32_t(i) > best);
    };
    std::vector<std::pair<double, int32_t>>& due = m_dueOrder;
    due.clear();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
      Node& n = m_nodes[i];
      if (!n.reachable) continue;
      if (m_viewsDue[i].due) {
        due.emplace_back(ViewBound(i, f), int32_t(i));
        continue;
      }
      n.score =
          n.shelter * f[0] + n.solidity * f[1] + n.enemyView * f[2] + n.friendView * f[3] + n.crate * f[4];
      if (wins(n.score, i)) best = int32_t(i), bestScore = n.score;
    }
    auto weigh = [&](size_t i) {
      if (!TraceViews(i, f, best, bestScore)) return;
      Node& n = m_nodes[i];
      n.score =
          n.shelter * f[0] + n.solidity * f[1] + n.enemyView * f[2] + n.friendView * f[3] + n.crate * f[4];
      if (wins(n.score, i)) best = int32_t(i), bestScore = n.score;
    };
    // The few that may reach the most first, which sets a bar the rest seldom pass; then
    // the rest from the last in graph order, each passed over while the highest score it
    // may reach loses to the best so far (one weighed already is passed over or weighed
    // again, to the same end).
    std::array<std::pair<double, int32_t>, kFirstWeighed> top;
    size_t count = 0;
    for (const auto& e : due) {
      if (count == top.size() && !(e > top[count - 1])) continue;
      size_t k = count < top.size() ? count++ : count - 1;
      for (; k > 0 && e > top[k - 1]; --k) top[k] = top[k - 1];
      top[k] = e;
    }
    for (size_t k = 0; k < count; ++k)
      if (wins(top[k].first, size_t(top[k].second))) weigh(size_t(top[k].second));
    for (size_t k = due.size(); k-- > 0;)
      if (m_viewsDue[size_t(due[k].second)].due && wins(due[k].first, size_t(due[k].second)))
        weigh(size_t(due[k].second));
    return best;
  }
  for (size_t i = m_nodes.size(); i-- > 0;) {
    Node& n = m_nodes[i];
    if (!n.reachable) continue;
    // A node whose views are due is traced no further than it takes to tell it cannot beat
    // the best so far (an equal score stays behind the later node).
    if (!m_viewsDue.empty() && m_viewsDue[i].due && !TraceViews(i, f, best, bestScore)) continue;
    n.score =
        n.shelter * f[0] + n.solidity * f[1] + n.enemyView * f[2] + n.friendView * f[3] + n.crate * f[4];
    // Inserted before the first of a lower score: an equal score stays behind the earlier.
    if (best == kNone || n.score > bestScore) best = int32_t(i), bestScore = n.score;
  }
  return best;
}
