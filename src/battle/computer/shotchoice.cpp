// The computer's shot candidates.
#include "battle/computer/shotchoice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/computer/terrainsnapshot.h"
#include "platform/numeric.h"
#include "world/terrain/linewalk.h"

namespace {

constexpr double kRadiansPerDegree = 0.01745329238474369;
constexpr double kDegreesPerRadian = 57.2957763671875;

double Distance(const Vector2& a, const Vector2& b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

}  // namespace

int32_t SettingAction(double setting) {
  const double n = std::floor(setting - 0.5);
  if (!(n >= 0.0)) return 12;
  return n >= 9.0 ? 21 : int32_t(n) + 12;
}

double FuseOf(double setting, double longest) {
  const double keyed = double(SettingAction(setting) - 11);
  return std::max(0.0, std::min(keyed, longest));
}

void ApplyFuse(ShotCandidate& c, const ShotWeapon& weapon, double gravity) {
  if (!weapon.fused || !std::isfinite(c.setting)) return;
  const double fuse = FuseOf(c.setting, weapon.longestFuse);
  const double v = weapon.speed * c.strength;
  if (fuse < c.setting) {
    const double g = gravity * weapon.gravityFactor, a = c.angle * kRadiansPerDegree;
    const double sx = c.facingRight ? 1.0 : -1.0;
    const Vector2 at(float(double(c.from.x) + sx * v * std::cos(a) * fuse),
                     float(double(c.from.y) - v * std::sin(a) * fuse + 0.5 * g * fuse * fuse));
    c.impact = at;
    c.windImpact = at;
    c.error = Distance(c.to, at);
    c.spread = 0.0;
    c.drowned = false;
    return;
  }
  c.spread = (fuse - c.setting) * std::max(0.0, v) * kBounceShare;
  if (std::isfinite(c.spread)) c.error += c.spread;
}

bool SolveBallistic(ShotCandidate& c, const ShotWeapon& weapon, double gravity) {
  const double g = gravity * weapon.gravityFactor;
  double dx = double(c.to.x) - c.from.x;
  const double dy = double(c.to.y) - c.from.y;
  c.facingRight = dx > 0.0;
  dx = std::fabs(dx);
  const double a = c.angle * kRadiansPerDegree;
  const double cs = std::cos(a);
  // Straight up or down, no pull or no launch speed: no flight of this kind reaches anything.
  if (!(std::fabs(cs) >= 1e-3) || !(g > 0.0) || !(weapon.speed > 0.0) || !std::isfinite(g)) return false;
  const double v = std::sqrt(g * dx * dx / (2.0 * cs * cs * (std::tan(a) * dx + dy)));
  if (!std::isfinite(v)) return false;
  c.setting = 2.0 * std::sin(a) * v / g;
  c.strength = v / weapon.speed;
  return std::isfinite(c.strength);
}

namespace {

// A flight with the wind's pull across as well: followed in time, a pixel and a half of
// path a step, each step's segment traced through the ground and its end looked for in the
// bodies (the shooter's once the flight has left it). It ends at the ground, a body, the
// world's bottom or the water, or after a minute of flight; a shell the wind carries past
// its target flies on to where it comes down (a gale takes a lob that passes over the
// target far beyond it), and one carried out of the ground's sides is gone: it does
// nothing, as one that ends in the water (`drowned`).
void FlyInWind(ShotCandidate& c, double v, double a, double g, double windX, double windY,
               const TerrainSnapshot& terrain, const ShotSetup& setup, ShotStats* stats) {
  constexpr double kStepLength = 1.5;
  constexpr double kLongestFlight = 60.0;
  const double sx = c.facingRight ? 1.0 : -1.0;
  const Rect& rect = terrain.GetRect();
  const double bottom = double(rect.bottom) + 1.0;
  double px = c.from.x, py = c.from.y;
  double vx = sx * v * std::cos(a), vy = -v * std::sin(a);
  const double ax = windX, ay = g + windY;
  Vector2 previous = c.from;
  bool leftShooter = false;
  double t = 0.0;
  auto end = [&](const Vector2& p, double error) {
    c.error = error;
    c.impact = p;
    c.setting = t;
  };
  while (t < kLongestFlight) {
    const double speed = std::max(std::hypot(vx, vy), 1.0);
    const double dt = kStepLength / speed;
    px += vx * dt + 0.5 * ax * dt * dt;
    py += vy * dt + 0.5 * ay * dt * dt;
    vx += ax * dt;
    vy += ay * dt;
    t += dt;
    if (stats) ++stats->steps;
    if (!(py < bottom) || !std::isfinite(px) || !std::isfinite(py))
      return end(previous, Distance(c.to, previous));
    const Vector2 point{float(px), float(py)};
    Vector2 hit;
    if (terrain.TraceSegment(previous, point, &hit)) return end(hit, Distance(c.to, hit));
    if (!(py < setup.waterY)) {
      c.drowned = true;
      return end(point, Distance(c.to, point));
    }
    for (const ShotWorm& w : setup.worms) {
      const bool holds = w.Contains(point);
      if (w.shooter && !leftShooter) {
        leftShooter = !holds;
        continue;
      }
      if (holds) return end(point, w.enemy ? 0.0 : Distance(c.to, c.from));
    }
    previous = point;
    if (px < double(rect.left) - 1.0 || px > double(rect.right) + 1.0) {
      c.drowned = true;
      return end(previous, Distance(c.to, previous));
    }
  }
  end(previous, Distance(c.to, previous));
}

}  // namespace

void SimulateFlight(ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                    const TerrainSnapshot& terrain, const ShotSetup& setup, ShotStats* stats) {
  const double g = gravity * weapon.gravityFactor;
  const double a = c.angle * kRadiansPerDegree;
  const double v = weapon.speed * c.strength;
  const double cs = std::cos(a), t = std::tan(a);
  if (stats) ++stats->flights;
  if (!(std::fabs(cs) >= 1e-3) || !(v > 0.0) || !(g > 0.0)) return;
  const double k = g / (2.0 * v * v * cs * cs);
  const double dx = std::fabs(double(c.to.x) - c.from.x);
  const float sx = c.facingRight ? 1.0f : -1.0f;
  const float bottom = float(terrain.GetRect().bottom) + 1.0f;
  const Rect& rect = terrain.GetRect();
  const uint64_t* words = terrain.Words();
  const int64_t stride = terrain.Stride();
  Vector2 previous = c.from;
  Vector2 point = c.from;
  // The pixel of the last point.
  int32_t x0 = platform::TruncToInt(previous.x), y0 = platform::TruncToInt(previous.y);
  // Across, step i's point lies i pixels from the start, to the float's rounding: a body
  // can hold it only at the steps where that comes within its radius across. Each body is
  // looked at from a step or two before that to a step or two after (every step when its
  // reach is no number), in the bodies' order. The shooter's own counts once the flight
  // has been outside it, as the shell stops sparing its shooter then.
  struct Body {
    const ShotWorm* worm;
    double first, last;
  };
  std::vector<Body> bodies;
  bodies.reserve(setup.worms.size());
  for (const ShotWorm& w : setup.worms) {
    const double a = double(sx) * (double(w.centre.x) - w.radius - double(c.from.x));
    const double b = double(sx) * (double(w.centre.x) + w.radius - double(c.from.x));
    const double margin =
        2.0 + 1e-6 * (std::fabs(double(c.from.x)) + std::fabs(double(w.centre.x)) + std::fabs(w.radius) + dx);
    Body body{&w, std::min(a, b) - margin, std::max(a, b) + margin};
    if (!(std::isfinite(body.first) && std::isfinite(body.last)))
      body.first = -INFINITY, body.last = INFINITY;
    bodies.push_back(body);
  }
  // The stretches of steps where some body may hold the point, joined where they meet, in
  // order: once the flight has left its shooter, a step outside them meets no body.
  std::vector<std::array<double, 2>> nearBodies;
  nearBodies.reserve(bodies.size());
  for (const Body& body : bodies) nearBodies.push_back({body.first, body.last});
  std::sort(nearBodies.begin(), nearBodies.end());
  size_t joined = 0;
  for (size_t k = 1; k < nearBodies.size(); ++k) {
    if (nearBodies[k][0] <= nearBodies[joined][1])
      nearBodies[joined][1] = std::max(nearBodies[joined][1], nearBodies[k][1]);
    else
      nearBodies[++joined] = nearBodies[k];
  }
  nearBodies.resize(std::min(nearBodies.size(), joined + 1));
  size_t nextBodies = 0;
  bool leftShooter = false;
  // The flight ends at `p`: the time it took to get there is the setting.
  auto end = [&](const Vector2& p, double error, double steps) {
    c.error = error;
    c.impact = p;
    c.setting = steps / (v * std::fabs(cs));
  };
  int64_t i = 1;
  for (; double(i) < dx; ++i) {
    const double di = double(i);
    point = Vector2(c.from.x + sx * float(di), float(double(c.from.y) - (di * t - k * di * di)));
    if (stats) ++stats->steps;
    // Fallen out of the world: it ends where it left.
    if (!(point.y < bottom)) {
      point = previous;
      break;
    }
    const int32_t x1 = platform::TruncToInt(point.x), y1 = platform::TruncToInt(point.y);
    {
      // The step's segment as TerrainSnapshot::TraceSegment walks it. Where its walk (which
      // goes a pixel past its end) lies inside the copy, the bits are read straight, and
      // from the second segment on its first pixel is passed over: it is the last point's,
      // found empty by the segment before. The first segment starts at the muzzle, which
      // may itself lie in the ground.
      Vector2 hit;
      bool met = false;
      if (std::min(x0, x1) > rect.left && std::max(x0, x1) < rect.right - 1 && std::min(y0, y1) > rect.top &&
          std::max(y0, y1) < rect.bottom - 1) {
        LineWalk walk(x0, y0, x1, y1);
        auto solid = [&] {
          return TerrainSnapshot::Bit(words, (walk.Y() - rect.top) * stride + (walk.X() - rect.left));
        };
        met = i == 1 && solid();
        for (int64_t k = walk.StepCount(); k > 0 && !met; --k) {
          walk.Step();
          met = solid();
        }
        if (met) hit = Vector2(float(walk.X()), float(walk.Y()));
      } else {
        met = terrain.TraceSegment(previous, point, &hit);
      }
      if (met) return end(hit, Distance(c.to, hit), di);
    }
    if (!(double(point.y) < setup.waterY)) {
      c.drowned = true;
      return end(point, Distance(c.to, point), di);
    }
    while (nextBodies < nearBodies.size() && nearBodies[nextBodies][1] < di) ++nextBodies;
    const bool nearBody = nextBodies < nearBodies.size() && di >= nearBodies[nextBodies][0];
    for (size_t b = leftShooter && !nearBody ? bodies.size() : 0; b < bodies.size(); ++b) {
      const Body& body = bodies[b];
      const ShotWorm& w = *body.worm;
      // A body farther across than its radius holds no point of it (its square is no less).
      const bool holds = di >= body.first && di <= body.last &&
                         std::fabs(double(w.centre.x - point.x)) < w.radius && w.Contains(point);
      if (w.shooter && !leftShooter) {
        leftShooter = !holds;
        continue;
      }
      if (!holds) continue;
      // It goes off where it meets the body: a friend's (or the shooter's) is the worst of
      // flights, an enemy's a hit.
      return end(point, w.enemy ? 0.0 : Distance(c.to, c.from), di);
    }
    previous = point;
    x0 = x1, y0 = y1;
  }
  end(point, Distance(c.to, point), double(i));
}

bool GrazesNearShooter(const ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                       const TerrainSnapshot& terrain, const ShotSetup& setup, Vector2* at) {
  if (setup.shooter < 0 || setup.shooter >= int32_t(setup.worms.size()) || !(weapon.clearance > 0.0))
    return false;
  const Vector2 centre = setup.worms[size_t(setup.shooter)].centre;
  const double g = gravity * weapon.gravityFactor, a = c.angle * kRadiansPerDegree,
               v = weapon.speed * c.strength;
  if (!(v > 0.0) || !std::isfinite(v) || !std::isfinite(g) || !std::isfinite(a)) return false;
  const double sx = c.facingRight ? 1.0 : -1.0;
  const double vx = sx * v * std::cos(a), vy = -v * std::sin(a);
  // About a pixel of path a step while it is near the shooter (it is no faster there).
  const double dt = 1.0 / std::max(v, 1.0);
  const int32_t m = int32_t(std::ceil(kGrazeMargin));
  const double impactFromCentre = Distance(c.impact, centre);
  const double impactFromMuzzle = Distance(c.impact, c.from);
  // The pixels within the margin of a point, row by row: the columns either side of it each
  // row holds. Where they all lie inside the copy, its bits are read straight.
  static_assert(kGrazeMargin <= 7.0);
  std::array<int32_t, 16> halfWidth{};
  for (int32_t dy = -m; dy <= m; ++dy) {
    int32_t w = -1;
    for (int32_t dx = 0; dx <= m; ++dx)
      if (double(dx) * dx + double(dy) * dy <= kGrazeMargin * kGrazeMargin) w = dx;
    halfWidth[size_t(dy + m)] = w;
  }
  const Rect& rect = terrain.GetRect();
  const uint64_t* words = terrain.Words();
  const int64_t stride = terrain.Stride();
  for (int32_t n = 1; n < 4096; ++n) {
    const double t = double(n) * dt;
    const double px = double(c.from.x) + vx * t, py = double(c.from.y) + vy * t + 0.5 * g * t * t;
    const Vector2 p{float(px), float(py)};
    const double fromCentre = Distance(p, centre);
    // Out of the blast's reach, or as far as the flight goes: what lies beyond is the flight's.
    if (fromCentre > weapon.clearance || Distance(p, c.from) >= impactFromMuzzle) return false;
    if (fromCentre > impactFromCentre && Distance(p, c.impact) < kGrazeMargin) return false;
    const int64_t cx = int64_t(std::floor(px)), cy = int64_t(std::floor(py));
    bool met = false;
    if (cx - m >= rect.left && cx + m < rect.right && cy - m >= rect.top && cy + m < rect.bottom) {
      int64_t row = (cy - m - rect.top) * stride + (cx - rect.left);
      for (int32_t dy = -m; dy <= m && !met; ++dy, row += stride)
        for (int32_t dx = -halfWidth[size_t(dy + m)]; dx <= halfWidth[size_t(dy + m)]; ++dx)
          met |= TerrainSnapshot::Bit(words, row + dx);
    } else {
      for (int32_t dy = -m; dy <= m && !met; ++dy)
        for (int32_t dx = -halfWidth[size_t(dy + m)]; dx <= halfWidth[size_t(dy + m)] && !met; ++dx)
          met = terrain.IsSolid(cx + dx, cy + dy);
    }
    if (met) {
      if (at) *at = p;
      return true;
    }
  }
  return false;
}

bool TakesWind(const ShotWeapon& weapon, const ShotSetup& setup) {
  const double windX = double(setup.wind.x) * weapon.windFactor,
               windY = double(setup.wind.y) * weapon.windFactor;
  return (windX != 0.0 || windY != 0.0) && std::isfinite(windX) && std::isfinite(windY);
}

void SimulateFlightInWind(ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                          const TerrainSnapshot& terrain, const ShotSetup& setup, ShotStats* stats) {
  const double windX = double(setup.wind.x) * weapon.windFactor,
               windY = double(setup.wind.y) * weapon.windFactor;
  const double g = gravity * weapon.gravityFactor, a = c.angle * kRadiansPerDegree,
               v = weapon.speed * c.strength;
  if (!(windX != 0.0 || windY != 0.0) || !std::isfinite(windX) || !std::isfinite(windY) ||
      !(std::fabs(std::cos(a)) >= 1e-3) || !(v > 0.0) || !(g > 0.0)) {
    SimulateFlight(c, weapon, gravity, terrain, setup, stats);
    return;
  }
  if (stats) ++stats->flights;
  FlyInWind(c, v, a, g, windX, windY, terrain, setup, stats);
}

void SolveStraight(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain) {
  const double dx = double(c.to.x) - c.from.x, dy = double(c.to.y) - c.from.y;
  c.facingRight = c.to.x > c.from.x;
  c.angle = std::atan2(-dy, std::fabs(dx)) * kDegreesPerRadian;
  c.error = 0.0;
  c.impact = c.to;
  const double length = std::hypot(dx, dy);
  c.setting = weapon.speed > 0.0 ? length / weapon.speed : 10.0;
  c.strength = 1.0;
  Vector2 hit;
  if (terrain.TraceSegment(c.from, c.to, &hit)) {
    c.error = Distance(c.to, hit);
    c.impact = hit;
  }
  const double life = weapon.life;
  if (life != -1.0 && weapon.speed > 0.0 && c.setting > life) {
    const double shortBy = length - weapon.speed * life;
    if (shortBy > c.error) {
      c.error = shortBy;
      const float f = float(life / c.setting);
      c.impact = c.from + (c.to - c.from) * f;
    }
  }
}

namespace {

// The first body other than the shooter's that the segment from `from` to `to` enters, and
// where; null when it meets none.
const ShotWorm* FirstBodyOnSegment(const Vector2& from, const Vector2& to, const ShotSetup& setup,
                                   Vector2& at) {
  const double ux = double(to.x) - from.x, uy = double(to.y) - from.y, uu = ux * ux + uy * uy;
  if (!(uu > 0.0)) return nullptr;
  const ShotWorm* met = nullptr;
  double stop = 1.0;
  for (const ShotWorm& w : setup.worms) {
    if (w.shooter) continue;
    const double cx = double(w.centre.x) - from.x, cy = double(w.centre.y) - from.y;
    const double along = (cx * ux + cy * uy) / uu;
    const double px = ux * along - cx, py = uy * along - cy;
    const double off = px * px + py * py;
    if (!(off < w.radius * w.radius)) continue;
    const double t = std::max(0.0, along - std::sqrt((w.radius * w.radius - off) / uu));
    if (t <= stop && (!met || t < stop)) stop = t, met = &w;
  }
  if (met) at = Vector2(float(double(from.x) + ux * stop), float(double(from.y) + uy * stop));
  return met;
}

}  // namespace

void SolveStraightPastBodies(ShotCandidate& c, const ShotSetup& setup) {
  Vector2 at;
  if (const ShotWorm* met = FirstBodyOnSegment(c.from, c.impact, setup, at)) {
    c.impact = at;
    // A worm of its own side in the line takes the shot: as bad a miss as there is.
    c.error = met->enemy ? 0.0 : Distance(c.to, c.from);
  }
}

void LimitStraightAngle(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain,
                        const ShotSetup& setup) {
  const double lo = setup.angles[0], hi = setup.angles[1];
  if (!(lo <= hi) || !std::isfinite(c.angle) || (c.angle >= lo && c.angle <= hi)) return;
  c.angle = std::clamp(c.angle, lo, hi);
  c.from = ShotOrigin(setup, weapon, c.facingRight, c.angle);
  const double a = c.angle * kRadiansPerDegree, sx = c.facingRight ? 1.0 : -1.0;
  const Rect& rect = terrain.GetRect();
  // Far enough to leave the world from anywhere in it, or as far as the shell lives.
  double reach = double(rect.right - rect.left) + double(rect.bottom - rect.top) + 1.0;
  const bool lives = weapon.life != -1.0 && weapon.speed > 0.0 && weapon.life * weapon.speed < reach;
  if (lives) reach = std::max(0.0, weapon.life * weapon.speed);
  Vector2 end(float(double(c.from.x) + sx * std::cos(a) * reach),
              float(double(c.from.y) - std::sin(a) * reach));
  c.strength = 1.0;
  c.drowned = false;
  c.unknown = false;
  Vector2 hit;
  const bool ground = terrain.TraceSegment(c.from, end, &hit);
  if (ground) end = hit;
  // The water stops it first where the line goes down into it.
  if (double(end.y) >= setup.waterY && double(c.from.y) < setup.waterY) {
    const double t = (setup.waterY - double(c.from.y)) / (double(end.y) - double(c.from.y));
    end = Vector2(float(double(c.from.x) + t * (double(end.x) - c.from.x)), float(setup.waterY));
    c.drowned = true;
  }
  c.impact = end;
  c.error = Distance(c.to, end);
  c.setting = weapon.speed > 0.0 ? Distance(c.from, end) / weapon.speed : 10.0;
  Vector2 at;
  if (const ShotWorm* met = FirstBodyOnSegment(c.from, end, setup, at)) {
    c.impact = at;
    c.error = met->enemy ? 0.0 : Distance(c.to, c.from);
    c.drowned = false;
  } else if (!ground && !c.drowned && !lives) {
    c.unknown = true;
  }
}

namespace {

// Where a line from `from` along `direction` (any length) first meets the ground or a body
// (the shooter's too: a warhead spares no one), or leaves the world at its bottom; true
// when it met an enemy.
bool FlyStraight(const Vector2& from, const Vector2& direction, const TerrainSnapshot& terrain,
                 const ShotSetup& setup, Vector2& impact) {
  const double bottom = double(terrain.GetRect().bottom) + 1.0;
  const double dx = direction.x, dy = direction.y;
  const double length = std::hypot(dx, dy);
  if (!(dy > 0.0) || !(length > 0.0)) {
    impact = from;
    return false;
  }
  // To the world's bottom.
  const double reach = (bottom - double(from.y)) / dy;
  Vector2 end(float(double(from.x) + dx * reach), float(bottom));
  double stop = 1.0;
  Vector2 hit;
  if (terrain.TraceSegment(from, end, &hit))
    stop = std::clamp((double(hit.y) - double(from.y)) / (bottom - double(from.y)), 0.0, 1.0);
  // The nearest body the line enters before the ground.
  const ShotWorm* met = nullptr;
  const double ux = dx * reach, uy = dy * reach, uu = ux * ux + uy * uy;
  for (const ShotWorm& w : setup.worms) {
    const double cx = double(w.centre.x) - from.x, cy = double(w.centre.y) - from.y;
    const double along = (cx * ux + cy * uy) / uu;
    const double px = ux * along - cx, py = uy * along - cy;
    const double off = px * px + py * py;
    if (!(off < w.radius * w.radius)) continue;
    const double t = along - std::sqrt((w.radius * w.radius - off) / uu);
    if (t >= 0.0 && t < stop) stop = t, met = &w;
  }
  impact = Vector2(float(double(from.x) + ux * stop), float(double(from.y) + uy * stop));
  return met && met->enemy;
}

void SolveAirStrike(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain,
                    const ShotSetup& setup, ShotStats* stats) {
  const int32_t n = std::clamp(weapon.warheads, 0, 64);
  if (n == 0) return;
  const double top = setup.worldTop + weapon.dropHeight;
  const double dy = double(c.to.y) - top;
  ShotCandidate best = c;
  for (int side = 0; side < 2; ++side) {
    // The row comes from the side the worm faces.
    const bool fromLeft = side == 0;
    ShotCandidate trial = c;
    trial.facingRight = fromLeft;
    const double startX = fromLeft ? double(c.to.x) - weapon.slope * dy : double(c.to.x) + weapon.slope * dy;
    const Vector2 direction(float(fromLeft ? weapon.slope : -weapon.slope), 1.0f);
    trial.moreImpacts.clear();
    double nearest = INFINITY;
    bool hit = false;
    for (int32_t k = 1; k <= n; ++k) {
      const double offset = weapon.rowWidth / n * (k - 0.5) - weapon.rowWidth / 2.0;
      const Vector2 at(float(fromLeft ? startX + offset : startX - offset), float(top));
      Vector2 impact;
      hit |= FlyStraight(at, direction, terrain, setup, impact);
      if (stats) ++stats->flights;
      trial.moreImpacts.push_back(impact);
      nearest = std::min(nearest, Distance(impact, c.to));
    }
    trial.error = hit ? 0.0 : nearest;
    // The warhead nearest the target is the shot's impact; the rest go off beside it.
    size_t k = 0;
    for (size_t i = 1; i < trial.moreImpacts.size(); ++i)
      if (Distance(trial.moreImpacts[i], c.to) < Distance(trial.moreImpacts[k], c.to)) k = i;
    trial.impact = trial.moreImpacts[k];
    trial.moreImpacts.erase(trial.moreImpacts.begin() + std::ptrdiff_t(k));
    if (side == 0 || trial.error < best.error) best = trial;
  }
  c = best;
}

// The homing shell as the game flies it, a hundredth of a second a step: thrown like a
// shell, then, once locked on and while it homes, turned towards the point at its turn
// rate and sped up to its top speed.
void FlyHoming(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain,
               const ShotSetup& setup, ShotStats* stats) {
  constexpr double dt = 0.01;
  constexpr double kLongest = 12.0;
  const double g = setup.gravity * weapon.gravityFactor;
  const double a = c.angle * 0.01745329238474369;
  const double sx = c.facingRight ? 1.0 : -1.0;
  double vx = sx * weapon.speed * c.strength * std::cos(a), vy = -weapon.speed * c.strength * std::sin(a);
  double flightSpeed = std::hypot(vx, vy);
  const double bottom = double(terrain.GetRect().bottom) + 1.0;
  Vector2 previous = c.from;
  double px = c.from.x, py = c.from.y;
  bool leftShooter = false;
  if (stats) ++stats->flights;
  for (double t = dt; t < kLongest; t += dt) {
    vy += g * dt;
    px += vx * dt;
    py += vy * dt;
    if (stats) ++stats->steps;
    const Vector2 point{float(px), float(py)};
    if (!(py < bottom) || !std::isfinite(px) || !std::isfinite(py)) break;
    Vector2 hit;
    if (terrain.TraceSegment(previous, point, &hit)) {
      c.impact = hit;
      c.error = Distance(c.to, hit);
      return;
    }
    if (!(py < setup.waterY)) {
      c.impact = point;
      c.error = Distance(c.to, point);
      c.drowned = true;
      return;
    }
    for (const ShotWorm& w : setup.worms) {
      const bool holds = w.Contains(point);
      if (w.shooter && !leftShooter) {
        leftShooter = !holds;
        continue;
      }
      if (holds) {
        c.impact = point;
        c.error = w.enemy ? 0.0 : Distance(c.to, c.from);
        return;
      }
    }
    previous = point;
    if (t > weapon.lockTime && t <= weapon.homingLimit) {
      if (flightSpeed < weapon.topSpeed)
        flightSpeed = std::min(flightSpeed + dt * weapon.acceleration, weapon.topSpeed);
      const double tx = double(c.to.x) - px, ty = double(c.to.y) - py;
      const double speed = std::hypot(vx, vy), toward = std::hypot(tx, ty);
      if (speed > 0.0 && toward > 0.0) {
        const double dx = vx / speed, dy = vy / speed, wx = tx / toward, wy = ty / toward;
        const double between = std::acos(std::clamp(dx * wx + dy * wy, -1.0, 1.0));
        const double turn = weapon.turnRate * dt * 0.017453292519943295;
        double nx = wx, ny = wy;
        if (between > turn) {
          // Turned the way that brings it nearer the point.
          const double side = dx * wy - dy * wx >= 0.0 ? 1.0 : -1.0;
          const double cs = std::cos(side * turn), sn = std::sin(side * turn);
          nx = dx * cs - dy * sn;
          ny = dx * sn + dy * cs;
        }
        vx = nx * flightSpeed;
        vy = ny * flightSpeed;
      }
    }
  }
  c.impact = previous;
  c.error = Distance(c.to, previous);
}

}  // namespace

void SolvePointShot(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain,
                    const ShotSetup& setup, ShotStats* stats) {
  c.strength = 1.0;
  c.setting = 1.0;
  if (weapon.point == PointShot::kAirStrike) {
    SolveAirStrike(c, weapon, terrain, setup, stats);
    return;
  }
  if (weapon.point != PointShot::kHoming || !(weapon.speed > 0.0)) return;
  // Launched up and towards the point, locked on as soon as it may be: it comes down on the
  // point from above, round what stands between.
  const bool towardsRight = c.to.x > setup.worms[size_t(setup.shooter)].position.x;
  ShotCandidate best = c;
  for (double angle : {85.0, 70.0, 55.0, 40.0, 25.0})
    for (double strength : {0.6, 1.0}) {
      ShotCandidate trial = c;
      trial.facingRight = towardsRight;
      trial.angle = angle;
      trial.strength = strength;
      trial.setting = std::max(1.0, std::ceil(weapon.lockTime));
      ShotWeapon locked = weapon;
      locked.lockTime = trial.setting;
      trial.from = ShotOrigin(setup, weapon, towardsRight, angle);
      FlyHoming(trial, locked, terrain, setup, stats);
      if (trial.error < best.error) best = trial;
      if (best.error == 0.0) break;
    }
  c = best;
}

ShotSetup MovedTo(const ShotSetup& setup, const Vector2& feet) {
  ShotSetup moved = setup;
  if (setup.shooter < 0 || setup.shooter >= int32_t(setup.worms.size())) return moved;
  ShotWorm& me = moved.worms[size_t(setup.shooter)];
  const Vector2 by = feet - me.position;
  me.position = me.position + by;
  me.shotPosition = me.shotPosition + by;
  me.centre = me.centre + by;
  return moved;
}

double RoughScore(const ShotCandidate& c, const ShotSetup& setup, double* ownDamage) {
  if (ownDamage) *ownDamage = 0.0;
  if (c.weapon < 0 || size_t(c.weapon) >= setup.weapons.size()) return 0.0;
  const ShotWeapon& weapon = setup.weapons[size_t(c.weapon)];
  if (!weapon.hurts) return 0.0;
  auto at = [&](const ShotWorm& w, const Vector2& p) {
    const double rim = std::max(0.0, Distance(w.centre, p) - w.radius);
    if (!(weapon.ramp.nearDistance <= rim && rim <= weapon.ramp.farDistance)) return 0.0;
    return weapon.ramp.Interpolate(rim);
  };
  double enemy = 0.0, own = 0.0;
  for (const ShotWorm& w : setup.worms) {
    if (w.shooter && (weapon.sparesShooter || weapon.laidWalk > 0.0)) continue;
    double d = at(w, c.impact);
    for (const Vector2& p : c.moreImpacts) d += at(w, p);
    (w.enemy ? enemy : own) += d;
  }
  if (ownDamage) *ownDamage = own;
  return enemy - 2.0 * own;
}

Vector2 ShotOrigin(const ShotSetup& setup, const ShotWeapon& weapon, bool facingRight, double angle) {
  if (setup.shooter < 0 || setup.shooter >= int32_t(setup.worms.size())) return Vector2(0.0f, 0.0f);
  const ShotWorm& me = setup.worms[size_t(setup.shooter)];
  return ShotPositionAt(weapon.shotPositions, me.position, setup.shooterSize, !facingRight, -angle, false);
}

std::vector<ShotCandidate> EvaluateShots(const TerrainSnapshot& terrain, const ShotSetup& setup,
                                         const std::atomic<bool>* cancel, ShotStats* stats) {
  std::vector<ShotCandidate> out;
  if (setup.shooter < 0 || setup.shooter >= int32_t(setup.worms.size())) return out;
  const ShotWorm& me = setup.worms[size_t(setup.shooter)];
  const double lo = setup.angles[0], hi = setup.angles[1], step = setup.angles[2];
  // A step of nothing (refused when the parameters are read) tries the smallest angle only.
  const int64_t angleCount =
      (step > 0.0 && std::isfinite(step) && hi >= lo) ? int64_t(std::floor((hi - lo) / step + 1e-9)) + 1 : 1;
  for (size_t wi = 0; wi < setup.weapons.size(); ++wi) {
    const ShotWeapon& weapon = setup.weapons[wi];
    for (size_t ti = 0; ti < setup.worms.size(); ++ti) {
      const ShotWorm& target = setup.worms[ti];
      if (!target.enemy) continue;
      if (cancel && cancel->load(std::memory_order_relaxed)) return out;
      ShotCandidate c;
      c.weapon = int32_t(wi);
      c.target = int32_t(ti);
      c.kind = weapon.kind;
      c.from = me.shotPosition;
      switch (weapon.kind) {
        case ShotKind::kBallistic: {
          c.to = target.position;
          c.aimPoint = c.to;
          c.impact = c.to;
          ShotCandidate best = c;
          bool kept = false, inRange = false;
          int32_t bestRank = 2;
          // The worm turns to the target; the muzzle is on that side.
          const bool towardsRight = target.position.x > me.position.x;
          // Read in the wind, a launch is judged by where the wind takes its shell: of the
          // launches for calm air, the one it carries nearest the target (flat into a gale
          // rather than lobbed into it).
          const bool windy = setup.readWind && TakesWind(weapon, setup);
          for (int64_t n = 0; n < angleCount; ++n) {
            ShotCandidate trial = c;
            trial.angle = lo + double(n) * step;
            trial.from = ShotOrigin(setup, weapon, towardsRight, trial.angle);
            if (!SolveBallistic(trial, weapon, setup.gravity)) continue;
            if (trial.facingRight != towardsRight) {
              // The target lies between the worm and its muzzle: shot from the other side.
              trial.from = ShotOrigin(setup, weapon, trial.facingRight, trial.angle);
              const bool facing = trial.facingRight;
              if (!SolveBallistic(trial, weapon, setup.gravity) || trial.facingRight != facing) continue;
            }
            if (trial.strength > 0.0 && trial.strength <= 1.0) {
              inRange = true;
            } else if (!inRange) {
              trial.strength = trial.strength > 1.0 ? 1.0 : std::max(trial.strength, 0.01);
            } else {
              continue;
            }
            if (windy)
              SimulateFlightInWind(trial, weapon, setup.gravity, terrain, setup, stats);
            else
              SimulateFlight(trial, weapon, setup.gravity, terrain, setup, stats);
            ApplyFuse(trial, weapon, setup.gravity);
            // A flight that passes the ground by a hair near the shooter may as well go off
            // there: it is flown as though it did.
            Vector2 graze;
            if (GrazesNearShooter(trial, weapon, setup.gravity, terrain, setup, &graze)) {
              trial.impact = graze;
              trial.error = Distance(trial.to, graze);
            }
            // A flight that goes off within the blast's reach of the shooter (under an
            // overhang, into the wall beside it) is taken only when every flight does, and
            // one that splashes into the water only when every flight does that.
            const int32_t rank = trial.drowned                                          ? 2
                                 : Distance(trial.impact, me.centre) < weapon.clearance ? 1
                                                                                        : 0;
            if ((rank < bestRank && trial.error < c.error) ||
                (rank == bestRank && trial.error < best.error)) {
              best = trial;
              bestRank = rank;
              kept = true;
            }
            if (kept && best.error == 0.0 && bestRank == 0) break;
          }
          if (kept && windy) {
            best.windImpact = best.impact;
          } else if (kept) {
            ShotCandidate carried = best;
            SimulateFlightInWind(carried, weapon, setup.gravity, terrain, setup, stats);
            // A fuse that burns down in the air leaves the shell no time to drift far.
            const bool inAir = weapon.fused && FuseOf(best.setting, weapon.longestFuse) < best.setting;
            best.windImpact = inAir ? best.impact : carried.impact;
          } else {
            best.windImpact = best.impact;
            best.unknown = true;
          }
          out.push_back(best);
          break;
        }
        case ShotKind::kStraight:
          c.to = target.shotPosition;
          c.aimPoint = c.to;
          c.impact = c.to;
          SolveStraight(c, weapon, terrain);
          // Aimed again from where the muzzle is at that aim (twice: the muzzle moves little).
          for (int k = 0; k < 2; ++k) {
            c.from = ShotOrigin(setup, weapon, c.facingRight, c.angle);
            c.impact = c.to;
            SolveStraight(c, weapon, terrain);
          }
          LimitStraightAngle(c, weapon, terrain, setup);
          SolveStraightPastBodies(c, setup);
          c.windImpact = c.impact;
          out.push_back(c);
          break;
        case ShotKind::kAtPoint:
          if (weapon.point == PointShot::kNone) break;
          c.to = target.position;
          c.aimPoint = c.to;
          c.impact = c.to;
          c.angle = -setup.aimAngle;
          c.facingRight = target.position.x > me.position.x;
          SolvePointShot(c, weapon, terrain, setup, stats);
          c.windImpact = c.impact;
          out.push_back(c);
          break;
        case ShotKind::kAtFeet:
          c.to = target.shotPosition;
          c.facingRight = target.position.x > me.position.x;
          c.aimPoint = target.position;
          c.strength = 0.5;
          c.angle = -setup.aimAngle;
          // It goes off where the shooter stands, not at the far target.
          c.impact = me.position;
          c.windImpact = c.impact;
          out.push_back(c);
          break;
        default:
          break;
      }
    }
  }
  return out;
}

namespace {

// A shot goes off in the ground: solid ground at or next to where it ends.
bool InGround(const TerrainSnapshot& terrain, const Vector2& at) {
  const int64_t x = int64_t(std::floor(double(at.x))), y = int64_t(std::floor(double(at.y)));
  for (int64_t dy = -1; dy <= 1; ++dy)
    for (int64_t dx = -1; dx <= 1; ++dx)
      if (terrain.IsSolid(x + dx, y + dy)) return true;
  return false;
}

// The enemy nearest `at`: its index in the setup's worms and its distance, -1 without one.
int32_t NearestEnemy(const ShotSetup& setup, const Vector2& at, double& distance) {
  int32_t nearest = -1;
  distance = INFINITY;
  for (size_t i = 0; i < setup.worms.size(); ++i) {
    if (!setup.worms[i].enemy) continue;
    const double d = Distance(setup.worms[i].position, at);
    if (d < distance) distance = d, nearest = int32_t(i);
  }
  return nearest;
}

}  // namespace

std::vector<ShotCandidate> EvaluateDigs(const TerrainSnapshot& terrain, const ShotSetup& setup,
                                        ShotStats* stats) {
  std::vector<ShotCandidate> out;
  if (setup.shooter < 0 || setup.shooter >= int32_t(setup.worms.size())) return out;
  const double lo = setup.angles[0], hi = setup.angles[1], step = setup.angles[2];
  const int64_t angleCount =
      (step > 0.0 && std::isfinite(step) && hi >= lo) ? int64_t(std::floor((hi - lo) / step + 1e-9)) + 1 : 1;
  // Far enough across that no flight in the world is cut short by it.
  const Rect& rect = terrain.GetRect();
  const double across = double(rect.right) - double(rect.left) + 2.0;
  for (size_t wi = 0; wi < setup.weapons.size(); ++wi) {
    const ShotWeapon& weapon = setup.weapons[wi];
    if (weapon.kind != ShotKind::kBallistic && weapon.kind != ShotKind::kStraight) continue;
    for (int64_t n = 0; n < angleCount; ++n)
      for (const bool right : {true, false}) {
        ShotCandidate c;
        c.weapon = int32_t(wi);
        c.kind = weapon.kind;
        c.facingRight = right;
        c.angle = lo + double(n) * step;
        const double a = c.angle * kRadiansPerDegree;
        const double sx = right ? 1.0 : -1.0;
        auto finish = [&](ShotCandidate& d) {
          if (!std::isfinite(d.impact.x) || !std::isfinite(d.impact.y) || d.drowned ||
              !InGround(terrain, d.impact) || !InGround(terrain, d.windImpact))
            return;
          double error = 0.0, windError = 0.0;
          d.target = NearestEnemy(setup, d.impact, error);
          NearestEnemy(setup, d.windImpact, windError);
          if (d.target < 0) return;
          d.to = setup.worms[size_t(d.target)].position;
          d.aimPoint = d.impact;
          d.error = std::max(error, windError);
          out.push_back(d);
        };
        if (weapon.kind == ShotKind::kStraight) {
          const double reach =
              weapon.life > 0.0 && weapon.speed > 0.0 ? std::min(weapon.life * weapon.speed, across) : across;
          for (int k = 0; k < 2; ++k) {
            c.from = ShotOrigin(setup, weapon, right, c.angle);
            c.to = Vector2(float(double(c.from.x) + sx * reach * std::cos(a)),
                           float(double(c.from.y) - reach * std::sin(a)));
            SolveStraight(c, weapon, terrain);
          }
          SolveStraightPastBodies(c, setup);
          c.windImpact = c.impact;
          finish(c);
          continue;
        }
        c.from = ShotOrigin(setup, weapon, right, c.angle);
        c.to = Vector2(float(double(c.from.x) + sx * across), c.from.y);
        for (const double strength : kDigStrengths) {
          ShotCandidate d = c;
          d.strength = strength;
          SimulateFlight(d, weapon, setup.gravity, terrain, setup, stats);
          ApplyFuse(d, weapon, setup.gravity);
          Vector2 graze;
          if (GrazesNearShooter(d, weapon, setup.gravity, terrain, setup, &graze)) d.impact = graze;
          ShotCandidate carried = d;
          if (TakesWind(weapon, setup)) {
            carried.impact = d.from;
            SimulateFlightInWind(carried, weapon, setup.gravity, terrain, setup, stats);
          }
          d.windImpact = carried.impact;
          finish(d);
        }
      }
  }
  return out;
}
