// Corner cutting and midpoint displacement of outlines.
#include "engine/graphics/polygonops.h"

#include <algorithm>
#include <unordered_map>

#include "platform/random.h"

using platform::Vector2;

namespace {

// The lowest edge index whose end (first or second) is p, or edges.size().
size_t FindEdge(const PolygonEdges& edges, const Vector2* p, Vector2* PolygonEdge::*end) {
  for (size_t i = 0; i < edges.size(); ++i)
    if ((*edges[i]).*end == p) return i;
  return edges.size();
}

}  // namespace

bool PolygonOps::CutCorner(size_t pointIndex, PolygonEdges& edges, PolygonPoints& points, float t,
                           bool append) {
  if (pointIndex >= points.size()) return false;
  Vector2* p = points[pointIndex].get();
  const size_t outIndex = FindEdge(edges, p, &PolygonEdge::first);
  const size_t inIndex = FindEdge(edges, p, &PolygonEdge::second);
  if (outIndex == edges.size() || inIndex == edges.size()) return false;
  PolygonEdge& outgoing = *edges[outIndex];
  PolygonEdge& incoming = *edges[inIndex];

  // p leaves the list now but is freed only at the end: the arithmetic below still reads it.
  std::unique_ptr<Vector2> removed = std::move(points[pointIndex]);
  points.erase(points.begin() + ptrdiff_t(pointIndex));

  auto q1 = std::make_unique<Vector2>(*p + (*outgoing.second - *p) * t);
  outgoing.first = q1.get();
  Vector2* q1Raw = q1.get();
  if (append)
    points.push_back(std::move(q1));
  else
    points.insert(points.begin() + ptrdiff_t(pointIndex), std::move(q1));

  auto q2 = std::make_unique<Vector2>(*incoming.first + (*p - *incoming.first) * (1.0f - t));
  incoming.second = q2.get();
  Vector2* q2Raw = q2.get();
  if (append)
    points.push_back(std::move(q2));
  else
    points.insert(points.begin() + ptrdiff_t(pointIndex) + 1, std::move(q2));

  auto joint = std::make_unique<PolygonEdge>(PolygonEdge{q2Raw, q1Raw});
  if (append)
    edges.push_back(std::move(joint));
  else
    edges.insert(edges.begin() + ptrdiff_t(outIndex), std::move(joint));
  return true;
}

void PolygonOps::CutAllCorners(PolygonEdges& edges, PolygonPoints& points, float t) {
  // What cutting the point at index 0 with the append flag, once per point, leaves, in one
  // pass: those cuts searched the whole edge list for each point and took it off the front
  // of the point list, which made a pass quadratic in the outline's size. A cut moves only
  // ends of its point's two edges onto points made in the pass, so the lowest edge leaving
  // and the lowest entering each point of the pass are those found before it begins.
  const size_t count = points.size();
  std::unordered_map<const Vector2*, size_t> leaving, entering;
  leaving.reserve(edges.size());
  entering.reserve(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    leaving.try_emplace(edges[i]->first, i);
    entering.try_emplace(edges[i]->second, i);
  }
  PolygonPoints made;
  made.reserve(2 * count);
  edges.reserve(edges.size() + count);
  size_t cut = 0;
  for (; cut < count; ++cut) {
    Vector2* p = points[cut].get();
    const auto out = leaving.find(p), in = entering.find(p);
    // A point without both edges stops the pass: the cut at index 0 would fail for it every
    // time, and nothing after it would be cut.
    if (out == leaving.end() || in == entering.end()) break;
    PolygonEdge& outgoing = *edges[out->second];
    PolygonEdge& incoming = *edges[in->second];
    auto q1 = std::make_unique<Vector2>(*p + (*outgoing.second - *p) * t);
    outgoing.first = q1.get();
    auto q2 = std::make_unique<Vector2>(*incoming.first + (*p - *incoming.first) * (1.0f - t));
    incoming.second = q2.get();
    edges.push_back(std::make_unique<PolygonEdge>(PolygonEdge{q2.get(), q1.get()}));
    made.push_back(std::move(q1));
    made.push_back(std::move(q2));
  }
  // The points not cut keep their order at the front; the cut ones go.
  PolygonPoints kept;
  kept.reserve(count - cut + made.size());
  for (size_t i = cut; i < count; ++i) kept.push_back(std::move(points[i]));
  for (auto& q : made) kept.push_back(std::move(q));
  points.swap(kept);
}

bool PolygonOps::SplitEdge(size_t edgeIndex, PolygonEdges& edges, PolygonPoints& points, bool append,
                           Vector2** newPoint, Vector2* normal) {
  if (edgeIndex >= edges.size()) return false;
  Vector2* a = edges[edgeIndex]->first;
  Vector2* b = edges[edgeIndex]->second;
  auto m = std::make_unique<Vector2>((*a + *b) / 2.0f);
  const Vector2 h = (*a - *b) / 2.0f;
  Vector2* mRaw = m.get();
  if (normal) *normal = Vector2(-h.y, h.x);
  if (newPoint) *newPoint = mRaw;

  auto at = std::find_if(points.begin(), points.end(), [a](const auto& q) { return q.get() == a; });
  if (append || at == points.end())
    points.push_back(std::move(m));
  else
    points.insert(at, std::move(m));

  edges.erase(edges.begin() + ptrdiff_t(edgeIndex));
  auto firstHalf = std::make_unique<PolygonEdge>(PolygonEdge{a, mRaw});
  auto secondHalf = std::make_unique<PolygonEdge>(PolygonEdge{mRaw, b});
  if (append) {
    edges.push_back(std::move(firstHalf));
    edges.push_back(std::move(secondHalf));
  } else {
    edges.insert(edges.begin() + ptrdiff_t(edgeIndex), std::move(firstHalf));
    edges.insert(edges.begin() + ptrdiff_t(edgeIndex), std::move(secondHalf));
  }
  return true;
}

void PolygonOps::DisplaceMidpoints(PolygonEdges& edges, PolygonPoints& points, double minimum,
                                   double maximum) {
  // The same as splitting each edge from the last to the first with the append flag, one
  // draw per edge in that order, but in one pass: each split removed its edge from the
  // middle of the list and looked its first point up among the points, which made a pass
  // quadratic in the outline's size. The halves land in the order those splits left them.
  const size_t count = edges.size();
  PolygonEdges split;
  split.reserve(2 * count);
  points.reserve(points.size() + count);
  for (size_t k = count; k-- > 0;) {
    Vector2* a = edges[k]->first;
    Vector2* b = edges[k]->second;
    auto m = std::make_unique<Vector2>((*a + *b) / 2.0f);
    const Vector2 h = (*a - *b) / 2.0f;
    const Vector2 normal(-h.y, h.x);
    Vector2* mRaw = m.get();
    points.push_back(std::move(m));
    split.push_back(std::make_unique<PolygonEdge>(PolygonEdge{a, mRaw}));
    split.push_back(std::make_unique<PolygonEdge>(PolygonEdge{mRaw, b}));
    const double f = platform::Rand() / 32767.0 * (maximum - minimum) + minimum;
    *mRaw += normal * float(f);
  }
  edges = std::move(split);
}
