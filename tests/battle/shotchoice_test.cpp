// The computer opponent's shots over drawn worlds: the ballistic search finds the one
// angle that clears a wall, a team mate or the shooter itself in the way spoils a flight
// where it meets it, flights start at the weapon's muzzle for their aim and facing and meet
// the ground from their first pixel, straight shots stop at terrain, at the first body in
// their line and at the end of their shell's life and are aimed only within the control's
// angles, shots at the feet go off at the shooter,
// and the angles and pulls that have no flight are skipped rather than computed; flights
// end where a plain segment-by-segment trace ends them; an air strike and a homing missile
// come down on a target behind cover from above, but not through a roof; a flight that
// shaves the ground near the shooter counts as going off there, a fused shell goes off
// where its whole seconds of fuse leave it, and a flight that ends in the water is taken
// only when every flight does; digs at every angle are those that go off in the ground.
#include "battle/computer/shotchoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "battle/computer/terrainsnapshot.h"

namespace {

// 400 x 120: ground from row 100, a wall 60 high at x = 198 .. 201.
TerrainSnapshot Field(bool wall) {
  static std::vector<std::string> rows;
  rows.assign(120, std::string(400, '.'));
  for (int y = 100; y < 120; ++y) rows[size_t(y)] = std::string(400, '#');
  if (wall)
    for (int y = 40; y < 100; ++y)
      for (int x = 198; x < 202; ++x) rows[size_t(y)][size_t(x)] = '#';
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  return TerrainSnapshot::FromRows(p);
}

ShotWorm At(float x, bool enemy, bool shooter = false) {
  ShotWorm w;
  w.position = Vector2(x, 99.0f);
  // The muzzle at the height of the feet, so the target is level with it.
  w.shotPosition = Vector2(x, 99.0f);
  w.centre = Vector2(x, 90.0f);
  w.radius = 10.0;
  w.enemy = enemy;
  w.shooter = shooter;
  return w;
}

ShotSetup Duel(std::array<double, 3> angles) {
  ShotSetup s;
  s.worms = {At(50.0f, false, true), At(350.0f, true)};
  s.shooter = 0;
  ShotWeapon bazooka;
  bazooka.kind = ShotKind::kBallistic;
  bazooka.speed = 500.0;
  s.weapons = {bazooka};
  s.angles = angles;
  s.gravity = 100.0;
  return s;
}

TEST(ShotChoice, BallisticSearchFindsTheAngleThatClearsTheWall) {
  // Level ground 300 pixels across: the top of the arc at angle a is 75 tan a high, so 40
  // degrees is the first of 10, 20, ... to clear a wall 60 high; it needs sqrt(g dx /
  // sin 2a) of speed, and the search stops there with a hit.
  TerrainSnapshot terrain = Field(true);
  ShotSetup s = Duel({10.0, 80.0, 10.0});
  ShotStats stats;
  auto out = EvaluateShots(terrain, s, nullptr, &stats);
  ASSERT_EQ(out.size(), 1u);
  const ShotCandidate& c = out[0];
  EXPECT_EQ(c.target, 1);
  EXPECT_DOUBLE_EQ(c.angle, 40.0);
  EXPECT_EQ(c.error, 0.0);
  EXPECT_TRUE(c.facingRight);
  const double v = std::sqrt(100.0 * 300.0 / std::sin(80.0 * 0.01745329238474369));
  EXPECT_NEAR(c.strength, v / 500.0, 1e-6);
  // The setting is the time the flight takes to where it meets the enemy's body.
  EXPECT_LT(std::fabs(c.impact.x - 350.0f), 10.0f);
  EXPECT_NEAR(c.setting, (c.impact.x - c.from.x) / (v * std::cos(40.0 * 0.01745329238474369)), 1e-6);
  EXPECT_EQ(stats.flights, 5);  // four angles, then the chosen one flown in the turn's wind
  // Without the wall the first angle already hits.
  TerrainSnapshot open = Field(false);
  out = EvaluateShots(open, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].angle, 10.0);
}

TEST(ShotChoice, AFlightThatEndsInTheWaterIsTakenOnlyWhenEveryFlightDoes) {
  // The shooter's ground ends at x = 200; beyond it a pit down to the world's bottom, whose
  // water stands at row 105 (with none, the pit's floor at row 118). The enemy stands on a
  // rock at the far side the shell cannot reach: the flights of 30 to 60 degrees fall short
  // into the pit, nearer the enemy than those that come down on the shooter's ground.
  static std::vector<std::string> rows;
  rows.assign(120, std::string(400, '.'));
  for (int y = 100; y < 120; ++y)
    for (int x = 0; x < 200; ++x) rows[size_t(y)][size_t(x)] = '#';
  for (int x = 200; x < 400; ++x) rows[118][size_t(x)] = rows[119][size_t(x)] = '#';
  for (int y = 40; y < 120; ++y)
    for (int x = 380; x < 400; ++x) rows[size_t(y)][size_t(x)] = '#';
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot terrain = TerrainSnapshot::FromRows(p);
  ShotSetup s = Duel({10.0, 80.0, 10.0});
  s.worms[1] = At(390.0f, true);
  s.worms[1].position.y = s.worms[1].shotPosition.y = 39.0f;
  s.worms[1].centre.y = 30.0f;
  s.weapons[0].speed = 140.0;
  const struct {
    const char* what;
    double waterY;
    std::array<double, 3> angles;
    bool drowned;
  } cases[] = {
      {"no water: into the pit, nearest the enemy", INFINITY, {10.0, 80.0, 10.0}, false},
      {"water: the flight that stays dry", 105.0, {10.0, 80.0, 10.0}, false},
      {"water and only flights into the pit: the splash, marked", 105.0, {30.0, 60.0, 10.0}, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    s.waterY = k.waterY;
    s.angles = k.angles;
    const std::vector<ShotCandidate> out = EvaluateShots(terrain, s);
    ASSERT_EQ(out.size(), 1u);
    const ShotCandidate& c = out[0];
    EXPECT_EQ(c.drowned, k.drowned);
    EXPECT_FALSE(c.unknown);
    if (std::isinf(k.waterY)) {
      EXPECT_GT(c.impact.x, 200.0f);
      EXPECT_GT(c.impact.y, 110.0f);
    } else if (k.drowned) {
      // It ends where it splashes in.
      EXPECT_GT(c.impact.x, 200.0f);
      EXPECT_NEAR(c.impact.y, 105.0f, 2.0f);
    } else {
      EXPECT_LT(c.impact.x, 200.0f);
      EXPECT_LE(c.impact.y, 100.0f);
    }
  }
}

TEST(ShotChoice, ABodyOfItsOwnSideInTheWayGivesTheWorstErrorWhereTheFlightMeetsIt) {
  TerrainSnapshot terrain = Field(false);
  const struct {
    const char* what;
    double angle;
    double speed;
    bool mate;
  } cases[] = {
      // A team mate under the low arc (its top 26 high).
      {"team mate", 10.0, 500.0, true},
      // A steep lob that leaves the shooter's body over its head and falls back into it.
      {"shooter", 85.0, 60.0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ShotSetup s = Duel({k.angle, k.angle, 1.0});
    s.weapons[0].speed = k.speed;
    s.worms[0].centre = s.worms[0].position;
    if (k.mate) {
      s.worms.push_back(At(200.0f, false));
      s.worms.back().centre = Vector2(200.0f, 99.0f - 20.0f);
      s.worms.back().radius = 15.0;
    }
    ShotCandidate c;
    c.from = s.worms[0].position;
    c.to = s.worms[1].position;
    c.angle = k.angle;
    ASSERT_TRUE(SolveBallistic(c, s.weapons[0], s.gravity));
    if (!k.mate) c.strength = 1.0;
    SimulateFlight(c, s.weapons[0], s.gravity, terrain, s);
    EXPECT_NEAR(c.error, 300.0, 1e-3);
    const ShotWorm& body = s.worms.back().enemy ? s.worms[0] : s.worms.back();
    // It goes off where it met the body, not at the muzzle.
    EXPECT_TRUE(body.Contains(c.impact)) << c.impact.x << "," << c.impact.y;
    EXPECT_NE(c.impact, c.from);
  }
}

TEST(ShotChoice, FlightsStartAtTheMuzzleForTheirAimAndMeetTheGroundFromTheirFirstPixel) {
  // The weapon's table puts the muzzle ahead of the worm, higher the higher it aims.
  ShotWeapon bazooka;
  bazooka.kind = ShotKind::kBallistic;
  bazooka.speed = 500.0;
  bazooka.shotPositions = {{{0.5f, 0.5f}, {0.0f, 0.2f}, -90.0}, {{0.5f, 0.5f}, {0.0f, 0.6f}, 0.0}};
  TerrainSnapshot open = Field(false);
  for (const bool enemyRight : {true, false}) {
    SCOPED_TRACE(enemyRight);
    ShotSetup s = Duel({10.0, 80.0, 10.0});
    s.weapons = {bazooka};
    s.shooterSize = Vector2(20.0f, 30.0f);
    s.worms[0] = At(200.0f, false, true);
    s.worms[1] = At(enemyRight ? 350.0f : 50.0f, true);
    auto out = EvaluateShots(open, s);
    ASSERT_EQ(out.size(), 1u);
    const ShotCandidate& c = out[0];
    EXPECT_EQ(c.facingRight, enemyRight);
    EXPECT_EQ(c.error, 0.0);
    // At 10 degrees the table gives 0.6 - 0.4 / 9 of the height above the top: the muzzle
    // stands 10 pixels ahead of the feet on the enemy's side.
    EXPECT_DOUBLE_EQ(c.angle, 10.0);
    EXPECT_EQ(c.from, ShotPositionAt(bazooka.shotPositions, s.worms[0].position, s.shooterSize, !enemyRight,
                                     -10.0, false));
    EXPECT_FLOAT_EQ(c.from.x, enemyRight ? 210.0f : 190.0f);
    EXPECT_NEAR(c.from.y, 99.0f - 30.0f + 30.0f * (0.6f - 0.4f / 9.0f), 1e-4);
  }
  // A post one pixel thick right at the muzzle: the flight's first step goes into it.
  std::vector<std::string> rows(120, std::string(400, '.'));
  for (int y = 100; y < 120; ++y) rows[size_t(y)] = std::string(400, '#');
  for (int y = 60; y < 100; ++y) rows[size_t(y)][211] = '#';
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot post = TerrainSnapshot::FromRows(p);
  ShotSetup s = Duel({10.0, 10.0, 1.0});
  s.weapons = {bazooka};
  s.shooterSize = Vector2(20.0f, 30.0f);
  s.worms[0] = At(200.0f, false, true);
  auto out = EvaluateShots(post, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].impact.x, 211.0f);
  EXPECT_GT(out[0].error, 130.0);
}

TEST(ShotChoice, TheChosenFlightIsFlownAgainInTheWindToSeeWhereItWouldCarryTheShell) {
  TerrainSnapshot open = Field(false);
  ShotSetup s = Duel({45.0, 45.0, 1.0});
  ShotCandidate calm;
  calm.from = s.worms[0].shotPosition;
  calm.to = s.worms[1].position;
  calm.angle = 45.0;
  ASSERT_TRUE(SolveBallistic(calm, s.weapons[0], s.gravity));
  ShotCandidate carried = calm, untouched = calm;
  SimulateFlight(calm, s.weapons[0], s.gravity, open, s);
  EXPECT_EQ(calm.error, 0.0);
  // A head wind of 60 over a flight of about 2.4 s: the launch for calm air falls short.
  s.wind = Vector2(-60.0f, 0.0f);
  SimulateFlightInWind(untouched, s.weapons[0], s.gravity, open, s);
  EXPECT_EQ(untouched.impact, calm.impact);  // a shell that does not take the wind
  ShotWeapon rocket = s.weapons[0];
  rocket.windFactor = 1.0;
  SimulateFlightInWind(carried, rocket, s.gravity, open, s);
  EXPECT_GT(carried.error, 100.0);
  EXPECT_LT(carried.impact.x, 260.0f);
  EXPECT_TRUE(open.IsSolid(int64_t(carried.impact.x), int64_t(carried.impact.y)));
  EXPECT_GT(carried.setting, 1.0);
  // The search aims for calm air and tells where the wind would take its flight.
  s.weapons = {rocket};
  auto out = EvaluateShots(open, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].impact, calm.impact);
  EXPECT_EQ(out[0].windImpact, carried.impact);
  // A wind that blows it back over the shooter's head lands it behind.
  s.wind = Vector2(-400.0f, 0.0f);
  out = EvaluateShots(open, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LT(out[0].windImpact.x, s.worms[0].position.x);
}

TEST(ShotChoice, ReadInTheWindTheAngleIsTheOneTheWindCarriesNearestTheTarget) {
  TerrainSnapshot open = Field(false);
  ShotSetup s = Duel({10.0, 80.0, 10.0});
  s.weapons[0].windFactor = 1.0;
  for (const Vector2 wind : {Vector2(-60.0f, 0.0f), Vector2(45.0f, 0.0f), Vector2(-30.0f, -20.0f)}) {
    SCOPED_TRACE(testing::Message() << "wind " << wind.x << ", " << wind.y);
    s.wind = wind;
    // Each angle's launch for calm air, flown in the wind on its own.
    double nearest = INFINITY, nearestAngle = 0.0;
    Vector2 nearestImpact;
    for (double angle = 10.0; angle <= 80.0; angle += 10.0) {
      ShotCandidate c;
      c.to = s.worms[1].position;
      c.angle = angle;
      c.from = ShotOrigin(s, s.weapons[0], true, angle);
      ASSERT_TRUE(SolveBallistic(c, s.weapons[0], s.gravity));
      if (!(c.strength <= 1.0)) continue;
      SimulateFlightInWind(c, s.weapons[0], s.gravity, open, s);
      if (c.error < nearest) nearest = c.error, nearestAngle = angle, nearestImpact = c.impact;
    }
    // Not read, the first launch that hits in calm air is kept, wherever the wind takes it.
    s.readWind = false;
    auto calm = EvaluateShots(open, s);
    ASSERT_EQ(calm.size(), 1u);
    EXPECT_EQ(calm[0].error, 0.0);
    EXPECT_DOUBLE_EQ(calm[0].angle, 10.0);
    s.readWind = true;
    auto read = EvaluateShots(open, s);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_DOUBLE_EQ(read[0].angle, nearestAngle);
    EXPECT_EQ(read[0].error, nearest);
    EXPECT_EQ(read[0].impact, nearestImpact);
    EXPECT_EQ(read[0].windImpact, read[0].impact);
    // It lands nearer than the calm-air choice does in that wind.
    EXPECT_LE(std::hypot(read[0].impact.x - 350.0f, read[0].impact.y - 99.0f),
              std::hypot(calm[0].windImpact.x - 350.0f, calm[0].windImpact.y - 99.0f));
  }
}

TEST(ShotChoice, AShellTheWindCarriesPastItsTargetFliesOnToWhereItComesDown) {
  // Ground 800 across from row 100; the target 300 to the right of the shooter. The launch
  // for calm air at 60 degrees, flown in a tail wind, passes high over the target: it goes
  // off where it comes down beyond, not in the air above the target; a gale carries it out
  // past the ground's end, where it does nothing.
  static std::vector<std::string> rows;
  rows.assign(120, std::string(800, '.'));
  for (int y = 100; y < 120; ++y) rows[size_t(y)] = std::string(800, '#');
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot ground = TerrainSnapshot::FromRows(p);
  ShotSetup s = Duel({60.0, 60.0, 1.0});
  s.weapons[0].windFactor = 1.0;
  const struct {
    const char* what;
    float wind;
    bool gone;
  } cases[] = {
      {"a breeze: down on the ground beyond the target", 20.0f, false},
      {"a gale: out past the ground's end", 150.0f, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    s.wind = Vector2(k.wind, 0.0f);
    ShotCandidate c;
    c.from = s.worms[0].shotPosition;
    c.to = s.worms[1].position;
    c.angle = 60.0;
    ASSERT_TRUE(SolveBallistic(c, s.weapons[0], s.gravity));
    SimulateFlightInWind(c, s.weapons[0], s.gravity, ground, s);
    EXPECT_EQ(c.drowned, k.gone);
    EXPECT_NEAR(c.error, std::hypot(double(c.impact.x - c.to.x), double(c.impact.y - c.to.y)), 1e-3);
    if (k.gone) {
      EXPECT_GE(c.impact.x, 799.0f);
    } else {
      EXPECT_GT(c.impact.x, 380.0f);
      EXPECT_TRUE(ground.IsSolid(int64_t(c.impact.x), int64_t(c.impact.y)));
    }
    // Read in the wind, the search takes no flight for a hit that comes down nowhere near.
    s.readWind = true;
    const std::vector<ShotCandidate> out = EvaluateShots(ground, s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].impact, c.impact);
    EXPECT_EQ(out[0].drowned, k.gone);
    s.readWind = false;
  }
}

TEST(ShotChoice, StraightShotsStopAtTerrainAndAtTheEndOfTheirLife) {
  TerrainSnapshot terrain = Field(true);
  ShotSetup s = Duel({-30.0, 80.0, 10.0});
  s.weapons[0].kind = ShotKind::kStraight;
  s.weapons[0].speed = 1500.0;
  auto out = EvaluateShots(terrain, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].impact.x, 198.0f);  // the wall's face
  EXPECT_NEAR(out[0].error, 152.0, 1e-3);
  EXPECT_NEAR(out[0].setting, 300.0 / 1500.0, 1e-9);
  EXPECT_NEAR(out[0].angle, 0.0, 1e-9);

  TerrainSnapshot open = Field(false);
  s.weapons[0].life = 0.1;  // 150 pixels of flight
  out = EvaluateShots(open, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].error, 150.0, 1e-3);
  EXPECT_NEAR(out[0].impact.x, 200.0f, 1e-3);
}

TEST(ShotChoice, DigsAtEveryAngleAreThoseThatGoOffInTheGroundNearestTheEnemyFirst) {
  // The enemy beyond the wall; the sky open. A line to the right at 10 and 20 degrees meets
  // the wall's face, a steeper one leaves the world through the sky and digs nothing; a line
  // down meets the ground. Each dig's target is the enemy nearest where it goes off.
  TerrainSnapshot terrain = Field(true);
  ShotSetup s = Duel({-30.0, 80.0, 10.0});
  s.worms.push_back(At(20.0f, true));  // a second enemy, behind the shooter
  s.weapons[0].kind = ShotKind::kStraight;
  s.weapons[0].speed = 1500.0;
  std::vector<ShotCandidate> digs = EvaluateDigs(terrain, s);
  ASSERT_FALSE(digs.empty());
  int wall = 0;
  for (const ShotCandidate& c : digs) {
    SCOPED_TRACE(c.angle);
    const int64_t x = int64_t(std::floor(c.impact.x)), y = int64_t(std::floor(c.impact.y));
    EXPECT_TRUE(terrain.IsSolid(x, y) || terrain.IsSolid(x + 1, y) || terrain.IsSolid(x - 1, y) ||
                terrain.IsSolid(x, y + 1) || terrain.IsSolid(x, y - 1));
    ASSERT_GE(c.target, 1);
    const ShotWorm& target = s.worms[size_t(c.target)];
    EXPECT_TRUE(target.enemy);
    for (const ShotWorm& w : s.worms) {
      if (w.enemy) {
        EXPECT_LE((target.position - c.impact).Length(), (w.position - c.impact).Length());
      }
    }
    EXPECT_NEAR(c.error, (target.position - c.impact).Length(), 1e-3);
    EXPECT_FALSE(c.facingRight && c.angle > 25.0) << "a line into the open sky";
    if (c.facingRight && c.angle > 5.0 && c.angle < 25.0) {
      EXPECT_NEAR(c.impact.x, 198.0f, 1.0f);
      EXPECT_EQ(c.target, 1);
      ++wall;
    }
  }
  EXPECT_EQ(wall, 2);

  // Shells too: each at ground it goes off in, calm or in the wind.
  ShotSetup lob = Duel({-30.0, 80.0, 10.0});
  lob.wind = Vector2(-30.0f, 0.0f);
  lob.weapons[0].windFactor = 1.0;
  digs = EvaluateDigs(terrain, lob);
  bool wallHit = false;
  for (const ShotCandidate& c : digs) {
    for (const Vector2& p : {c.impact, c.windImpact}) {
      const int64_t x = int64_t(std::floor(p.x)), y = int64_t(std::floor(p.y));
      bool ground = false;
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) ground |= terrain.IsSolid(x + dx, y + dy);
      EXPECT_TRUE(ground) << p.x << "," << p.y;
    }
    wallHit |= std::fabs(c.impact.x - 198.0f) <= 1.0f && c.impact.y < 95.0f;
  }
  EXPECT_TRUE(wallHit);
}

TEST(ShotChoice, AStraightShotStopsAtTheFirstBodyInItsLine) {
  // The rifle's bullet meets the first worm in its way: the easy computer shot its own team
  // mates standing between it and its target, which it reckoned the bullet flew through.
  const TerrainSnapshot open = Field(false);
  const struct {
    const char* what;
    std::vector<ShotWorm> between;
    float impactX;  // the near side of the body met (radius 10)
    double error;
  } cases[] = {
      {"nobody between", {}, 340.0f, 0.0},
      {"a team mate between: the worst of misses", {At(200.0f, false)}, 190.0f, 300.0},
      {"another enemy between: a hit", {At(250.0f, true)}, 240.0f, 0.0},
      {"the nearer of two", {At(250.0f, true), At(150.0f, false)}, 140.0f, 300.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ShotSetup s = Duel({-30.0, 80.0, 10.0});
    s.weapons[0].kind = ShotKind::kStraight;
    s.weapons[0].speed = 1500.0;
    // Only the last enemy is aimed at.
    s.worms = {At(50.0f, false, true)};
    for (const ShotWorm& w : k.between) s.worms.push_back(w);
    s.worms.push_back(At(350.0f, true));
    s.worms.back().centre = s.worms.back().shotPosition;  // the target's body around the aim point
    for (ShotWorm& w : s.worms) w.centre.y = 99.0f;
    const std::vector<ShotCandidate> out = EvaluateShots(open, s);
    const ShotCandidate& last = out.back();
    EXPECT_NEAR(last.impact.x, k.impactX, 0.5f);
    EXPECT_NEAR(last.error, k.error, 1.0);
  }
}

TEST(ShotChoice, AStraightShotIsAimedOnlyWithinTheControlsAngles) {
  // A rifle aims no further than the control's angles let it: a target further below or
  // above is shot at along the nearest angle it may take, and that line's end is the shot's.
  // Ground from row 100 with a pit (x 250 .. 300) down to row 200; the shooter on the
  // ground at the pit's edge, its muzzle 10 rows over its feet.
  static std::vector<std::string> rows;
  rows.assign(240, std::string(400, '.'));
  for (int y = 100; y < 240; ++y)
    for (int x = 0; x < 400; ++x)
      if (y >= 200 || x < 250 || x >= 300) rows[size_t(y)][size_t(x)] = '#';
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot terrain = TerrainSnapshot::FromRows(p);
  auto body = [](float x, float feet, bool enemy, bool shooter) {
    ShotWorm w;
    w.position = Vector2(x, feet);
    w.shotPosition = Vector2(x, feet - 10.0f);
    w.centre = w.shotPosition;
    w.radius = 8.0;
    w.enemy = enemy;
    w.shooter = shooter;
    return w;
  };
  const struct {
    const char* what;
    std::array<double, 3> angles;
    ShotWorm target;
    double waterY;
    double angle;  // degrees up
    bool hits, unknown, drowned;
  } cases[] = {
      {"in the pit, steeper down than it may aim: into the pit's far wall",
       {-30.0, 80.0, 10.0},
       body(280.0f, 199.0f, true, false),
       INFINITY,
       -30.0,
       false,
       false,
       false},
      {"the same with every angle: a hit",
       {-90.0, 90.0, 1.0},
       body(280.0f, 199.0f, true, false),
       INFINITY,
       -72.3,
       true,
       false,
       false},
      {"the same with water in the pit: the line ends in it",
       {-30.0, 80.0, 10.0},
       body(280.0f, 199.0f, true, false),
       110.0,
       -30.0,
       false,
       false,
       true},
      {"straight above in the open: the steepest it may take flies off into the sky",
       {-30.0, 80.0, 10.0},
       body(250.0f, 20.0f, true, false),
       INFINITY,
       80.0,
       false,
       true,
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ShotSetup s;
    s.worms = {body(248.0f, 99.0f, false, true), k.target};
    s.shooter = 0;
    s.shooterSize = Vector2(0.0f, 20.0f);
    ShotWeapon rifle;
    rifle.kind = ShotKind::kStraight;
    rifle.speed = 1500.0;
    s.weapons = {rifle};
    s.angles = k.angles;
    s.waterY = k.waterY;
    const std::vector<ShotCandidate> out = EvaluateShots(terrain, s);
    ASSERT_EQ(out.size(), 1u);
    const ShotCandidate& c = out[0];
    EXPECT_GE(c.angle, k.angles[0]);
    EXPECT_LE(c.angle, k.angles[1]);
    EXPECT_NEAR(c.angle, k.angle, 1.0);
    EXPECT_EQ(c.error == 0.0, k.hits);
    EXPECT_EQ(c.unknown, k.unknown);
    EXPECT_EQ(c.drowned, k.drowned);
    if (k.hits || k.unknown) continue;
    // Where the line it may take ends, from the muzzle along that angle.
    const double a = c.angle * 0.017453292519943295;
    const Vector2 along = c.impact - c.from;
    EXPECT_NEAR(std::atan2(-double(along.y), double(along.x)), a, 0.02);
    EXPECT_NEAR(c.error, std::hypot(double(c.to.x - c.impact.x), double(c.to.y - c.impact.y)), 1e-3);
    if (k.drowned) {
      EXPECT_NEAR(c.impact.y, 110.0f, 1.0f);
    } else {
      // The pit's far wall, well above the target.
      EXPECT_NEAR(c.impact.x, 300.0f, 2.0f);
      EXPECT_LT(c.impact.y, 199.0f - 40.0f);
    }
  }
}

TEST(ShotChoice, ShotsAtTheFeetGoOffAtTheShooter) {
  TerrainSnapshot terrain = Field(false);
  ShotSetup s = Duel({10.0, 80.0, 10.0});
  s.weapons[0].kind = ShotKind::kAtFeet;
  s.aimAngle = -30.0;
  auto out = EvaluateShots(terrain, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].impact, s.worms[0].position);
  EXPECT_EQ(out[0].aimPoint, s.worms[1].position);
  EXPECT_TRUE(out[0].facingRight);
  EXPECT_EQ(out[0].strength, 0.5);
  EXPECT_EQ(out[0].angle, 30.0);
  // Kinds the computer does not aim give nothing.
  s.weapons[0].kind = 3;
  EXPECT_TRUE(EvaluateShots(terrain, s).empty());
}

TEST(ShotChoice, AnglesAndPullsWithoutAFlightAreSkipped) {
  TerrainSnapshot terrain = Field(false);
  const struct {
    std::array<double, 3> angles;
    double gravity;
    double speed;
  } cases[] = {
      {{-90.0, 90.0, 90.0}, 100.0, 500.0},  // straight down, level, straight up
      {{-90.0, 90.0, 90.0}, 0.0, 500.0},    // no pull
      {{-80.0, 80.0, 20.0}, 100.0, 0.0},    // no launch speed
      {{-90.0, -90.0, 0.0}, 100.0, 500.0},  // a step of nothing tries one angle
  };
  for (const auto& c : cases) {
    ShotSetup s = Duel(c.angles);
    s.gravity = c.gravity;
    s.weapons[0].speed = c.speed;
    auto out = EvaluateShots(terrain, s);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::isfinite(out[0].strength));
    EXPECT_TRUE(std::isfinite(out[0].error));
    EXPECT_TRUE(std::isfinite(out[0].impact.x) && std::isfinite(out[0].impact.y));
  }
  ShotCandidate c;
  c.to = Vector2(100.0f, 0.0f);
  ShotWeapon w;
  w.speed = 500.0;
  for (double a : {90.0, -90.0, 89.99999}) {
    c.angle = a;
    EXPECT_FALSE(SolveBallistic(c, w, 100.0)) << a;
  }
  c.angle = 45.0;
  EXPECT_FALSE(SolveBallistic(c, w, 0.0));
}

TEST(ShotChoice, SettingsPickTheirNumberKey) {
  const struct {
    double setting;
    int32_t action;
  } cases[] = {{3.2, 14}, {0.4, 12}, {-5.0, 12}, {1.5, 13}, {10.0, 21}, {1e300, 21}, {NAN, 12}};
  for (const auto& c : cases) EXPECT_EQ(SettingAction(c.setting), c.action) << c.setting;
}

TEST(ShotChoice, AFlightThatShavesTheGroundNearTheShooterCountsAsGoingOffThere) {
  // The shooter stands 6 pixels from the face of a wall 60 high with the enemy behind it:
  // the steep lobs that clear the wall's top pass its corner by a pixel or two, and a shell
  // let go a little off its reckoned aim strikes it, in its own blast.
  TerrainSnapshot terrain = Field(true);
  ShotSetup s = Duel({60.0, 89.0, 1.0});
  s.worms[0] = At(192.0f, false, true);
  // The muzzle held up half its height of 50, clear of the ground it stands on.
  s.shooterSize = Vector2(20.0f, 50.0f);
  s.weapons[0].clearance = 60.0;
  const Vector2 centre = s.worms[0].centre;
  // Flights along the face, by their angle: near it, clear of it, or away from it.
  const struct {
    double angle;
    bool right;
    bool grazes;
  } flights[] = {{83.0, true, true}, {89.0, true, false}, {45.0, false, false}};
  for (const auto& f : flights) {
    ShotCandidate c;
    c.angle = f.angle;
    c.facingRight = f.right;
    c.from = ShotOrigin(s, s.weapons[0], f.right, f.angle);
    c.to = Vector2(f.right ? 350.0f : 0.0f, 99.0f);
    c.strength = 0.9;
    SimulateFlight(c, s.weapons[0], s.gravity, terrain, s);
    Vector2 at;
    EXPECT_EQ(GrazesNearShooter(c, s.weapons[0], s.gravity, terrain, s, &at), f.grazes) << f.angle;
    if (f.grazes) {
      EXPECT_LT(std::hypot(at.x - centre.x, at.y - centre.y), s.weapons[0].clearance);
    }
  }
  // The search takes a lob that clears the corner by more than the margin.
  const std::vector<ShotCandidate> out = EvaluateShots(terrain, s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(GrazesNearShooter(out[0], s.weapons[0], s.gravity, terrain, s)) << out[0].angle;
  EXPECT_GT(std::hypot(out[0].impact.x - centre.x, out[0].impact.y - centre.y), s.weapons[0].clearance);
  EXPECT_GT(out[0].impact.x, 202.0f);
}

namespace {

// Whether the flight passes the ground near the shooter, every pixel within the margin of
// every point asked of the snapshot one by one.
bool PlainGraze(const ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                const TerrainSnapshot& terrain, const ShotSetup& setup, Vector2& at) {
  const Vector2 centre = setup.worms[size_t(setup.shooter)].centre;
  const double g = gravity * weapon.gravityFactor, a = c.angle * 0.01745329238474369,
               v = weapon.speed * c.strength, sx = c.facingRight ? 1.0 : -1.0;
  auto distance = [](const Vector2& p, const Vector2& q) {
    return std::hypot(double(p.x) - q.x, double(p.y) - q.y);
  };
  for (int n = 1; n < 4096; ++n) {
    const double t = double(n) / std::max(v, 1.0);
    const double px = double(c.from.x) + sx * v * std::cos(a) * t,
                 py = double(c.from.y) - v * std::sin(a) * t + 0.5 * g * t * t;
    const Vector2 p{float(px), float(py)};
    if (distance(p, centre) > weapon.clearance || distance(p, c.from) >= distance(c.impact, c.from))
      return false;
    if (distance(p, centre) > distance(c.impact, centre) && distance(p, c.impact) < kGrazeMargin)
      return false;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (dx * dx + dy * dy <= 9 &&
            terrain.IsSolid(int64_t(std::floor(px)) + dx, int64_t(std::floor(py)) + dy)) {
          at = p;
          return true;
        }
  }
  return false;
}

}  // namespace

TEST(ShotChoice, APassNearTheShooterFindsTheGroundAPlainLookAtEveryPixelFinds) {
  // A small world with scattered pixels and a wall down its right edge, the shooter close
  // to its corners: the points near the shooter lie within the margin of every edge, where
  // a row read past its left end would find the wall at the end of the row before.
  std::mt19937 rng(23);
  const int w = 48, h = 40;
  std::vector<std::string> art(size_t(h), std::string(size_t(w), '.'));
  for (int y = 0; y < h; ++y) {
    art[size_t(y)][size_t(w - 1)] = art[size_t(y)][size_t(w - 2)] = '#';
    for (int k = 0; k < 2; ++k) art[size_t(y)][rng() % unsigned(w - 8)] = '#';
  }
  std::vector<const char*> rows;
  for (auto& r : art) rows.push_back(r.c_str());
  const auto terrain = TerrainSnapshot::FromRows(rows, -10, 5);
  int grazed = 0, compared = 0;
  for (const float cx : {-11.0f, -9.5f, -7.0f, 30.0f})
    for (const float cy : {3.0f, 6.5f, 25.0f, 44.0f, 47.0f}) {
      ShotSetup s;
      ShotWorm me;
      me.position = me.shotPosition = Vector2(cx, cy);
      me.centre = Vector2(cx, cy - 2.0f);
      me.radius = 5.0;
      me.shooter = true;
      s.worms = {me};
      s.shooter = 0;
      ShotWeapon weapon;
      weapon.speed = 200.0;
      weapon.clearance = 25.0;
      for (double angle = -80.0; angle <= 80.0; angle += 20.0)
        for (const bool right : {true, false}) {
          ShotCandidate c;
          c.from = Vector2(cx, cy);
          c.angle = angle;
          c.facingRight = right;
          c.strength = 0.7;
          c.impact = Vector2(right ? cx + 300.0f : cx - 300.0f, cy);
          Vector2 at, expectedAt;
          const bool expected = PlainGraze(c, weapon, 100.0, terrain, s, expectedAt);
          ASSERT_EQ(GrazesNearShooter(c, weapon, 100.0, terrain, s, &at), expected)
              << cx << "," << cy << " " << angle;
          if (expected) {
            EXPECT_EQ(at, expectedAt) << cx << "," << cy << " " << angle;
          }
          grazed += expected;
          ++compared;
        }
    }
  EXPECT_GT(grazed, compared / 4);
  EXPECT_LT(grazed, compared);
}

TEST(ShotChoice, AFusedShellGoesOffWhereItsWholeSecondsOfFuseLeaveIt) {
  ShotWeapon grenade;
  grenade.speed = 500.0;
  grenade.fused = true;
  const struct {
    const char* what;
    double flight;
    double longest;
    // Gone off in the air short of where it strikes, or bounced on after it.
    bool inAir;
    double spread;
  } cases[] = {
      {"struck 0.43 s before a fuse of 5 s", 4.57, 10.0, false, 0.43 * 250.0 * kBounceShare},
      {"a fuse of 1 s, 0.36 s short of the strike", 1.36, 10.0, true, 0.0},
      {"the fuse burns 3 s at most", 4.6, 3.0, true, 0.0},
      {"struck as its fuse burns down", 3.0, 10.0, false, 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    grenade.longestFuse = k.longest;
    ShotCandidate c;
    c.from = Vector2(0.0f, 0.0f);
    c.to = Vector2(1000.0f, 0.0f);
    c.angle = 30.0;
    c.strength = 0.5;
    c.setting = k.flight;
    c.impact = Vector2(900.0f, 0.0f);
    c.windImpact = c.impact;
    c.error = 100.0;
    ApplyFuse(c, grenade, 100.0);
    EXPECT_NEAR(c.spread, k.spread, 1e-6);
    if (k.inAir) {
      // Where the calm-air flight is when the fuse has burnt.
      const double fuse = std::min(std::floor(k.flight + 0.5), k.longest), v = 250.0, a = 30.0 * M_PI / 180.0;
      EXPECT_NEAR(c.impact.x, v * std::cos(a) * fuse, 0.05);
      EXPECT_NEAR(c.impact.y, -v * std::sin(a) * fuse + 50.0 * fuse * fuse, 0.05);
      EXPECT_EQ(c.windImpact, c.impact);
      EXPECT_NEAR(c.error, std::hypot(1000.0 - c.impact.x, c.impact.y), 0.05);
    } else {
      EXPECT_EQ(c.impact, Vector2(900.0f, 0.0f));
      EXPECT_NEAR(c.error, 100.0 + k.spread, 1e-6);
    }
  }
  // A shell without a fuse goes off where it strikes.
  ShotCandidate plain;
  plain.setting = 4.57;
  plain.impact = Vector2(900.0f, 0.0f);
  grenade.fused = false;
  ApplyFuse(plain, grenade, 100.0);
  EXPECT_EQ(plain.impact, Vector2(900.0f, 0.0f));
  EXPECT_EQ(plain.spread, 0.0);
}

}  // namespace

namespace {

// The flight as a plain walk: every step's segment traced in full by the snapshot.
Vector2 PlainImpact(const ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                    const TerrainSnapshot& terrain) {
  const double g = gravity * weapon.gravityFactor, a = c.angle * 0.01745329238474369,
               v = weapon.speed * c.strength;
  const double cs = std::cos(a), t = std::tan(a), k = g / (2.0 * v * v * cs * cs);
  const double dx = std::fabs(double(c.to.x) - c.from.x);
  const float sx = c.facingRight ? 1.0f : -1.0f, bottom = float(terrain.GetRect().bottom) + 1.0f;
  Vector2 previous = c.from, point = c.from;
  for (int64_t i = 1; double(i) < dx; ++i) {
    const double di = double(i);
    point = Vector2(c.from.x + sx * float(di), float(double(c.from.y) - (di * t - k * di * di)));
    if (!(point.y < bottom)) return previous;
    Vector2 hit;
    if (terrain.TraceSegment(previous, point, &hit)) return hit;
    previous = point;
  }
  return point;
}

}  // namespace

TEST(ShotChoice, FlightsEndWhereAPlainTraceOfEachStepEndsThem) {
  // Hills, floating rocks and single pixels on a world left of and above the origin, so
  // flights start near its edges, cross them, leave over its top and sides and graze
  // pixels at the ends of their steps.
  std::mt19937 rng(5);
  const int w = 360, h = 200;
  std::vector<std::string> art(size_t(h), std::string(size_t(w), '.'));
  for (int x = 0; x < w; ++x) {
    const int top = 150 + int(20.0 * std::sin(x * 0.06) + 8.0 * std::sin(x * 0.31));
    for (int y = top; y < h; ++y) art[size_t(y)][size_t(x)] = '#';
  }
  for (int r = 0; r < 40; ++r) {
    const int x0 = int(rng() % unsigned(w)), y0 = int(rng() % 140u), len = 1 + int(rng() % 12);
    for (int x = x0; x < std::min(w, x0 + len); ++x) art[size_t(y0)][size_t(x)] = '#';
  }
  for (int x = 0; x < w; x += 7) art[0][size_t(x)] = '#';
  std::vector<const char*> rows;
  for (auto& r : art) rows.push_back(r.c_str());
  const auto terrain = TerrainSnapshot::FromRows(rows, -200, -120);
  ShotSetup setup;  // nobody to hit: only the ground ends a flight
  const float starts[][2] = {
      {-198.5f, -30.25f}, {-20.7f, -119.5f}, {0.5f, 10.0f}, {158.9f, -60.0f}, {40.0f, -121.0f}};
  int compared = 0, landed = 0;
  for (const auto& start : starts)
    for (const bool right : {true, false})
      for (double angle = -85.0; angle <= 85.0; angle += 3.7)
        for (const double strength : {0.15, 0.4, 0.9}) {
          ShotWeapon weapon;
          weapon.speed = 400.0;
          ShotCandidate c;
          c.from = Vector2(start[0], start[1]);
          c.to = Vector2(right ? 400.0f : -400.0f, 0.0f);
          c.facingRight = right;
          c.angle = angle;
          c.strength = strength;
          SimulateFlight(c, weapon, 100.0, terrain, setup);
          const Vector2 expected = PlainImpact(c, weapon, 100.0, terrain);
          ASSERT_EQ(c.impact.x, expected.x) << start[0] << "," << start[1] << " " << angle << " " << strength;
          ASSERT_EQ(c.impact.y, expected.y) << start[0] << "," << start[1] << " " << angle << " " << strength;
          ++compared;
          landed += terrain.IsSolid(int64_t(expected.x), int64_t(expected.y));
        }
  EXPECT_GT(landed, compared / 3);
}

namespace {

// The flight as a plain walk that also asks every body at every step (the shooter's once
// the flight has been outside it).
ShotCandidate PlainFlight(ShotCandidate c, const ShotWeapon& weapon, double gravity,
                          const TerrainSnapshot& terrain, const ShotSetup& setup) {
  const double g = gravity * weapon.gravityFactor, a = c.angle * 0.01745329238474369,
               v = weapon.speed * c.strength;
  const double cs = std::cos(a), t = std::tan(a), k = g / (2.0 * v * v * cs * cs);
  const double dx = std::fabs(double(c.to.x) - c.from.x);
  const float sx = c.facingRight ? 1.0f : -1.0f, bottom = float(terrain.GetRect().bottom) + 1.0f;
  auto distance = [](const Vector2& p, const Vector2& q) {
    return std::hypot(double(p.x) - q.x, double(p.y) - q.y);
  };
  Vector2 previous = c.from, point = c.from;
  bool left = false;
  for (int64_t i = 1; double(i) < dx; ++i) {
    const double di = double(i);
    point = Vector2(c.from.x + sx * float(di), float(double(c.from.y) - (di * t - k * di * di)));
    if (!(point.y < bottom)) {
      point = previous;
      break;
    }
    Vector2 hit;
    if (terrain.TraceSegment(previous, point, &hit)) {
      c.error = distance(c.to, hit);
      c.impact = hit;
      return c;
    }
    for (const ShotWorm& w : setup.worms) {
      if (w.shooter && !left) {
        left = !w.Contains(point);
        continue;
      }
      if (!w.Contains(point)) continue;
      c.error = w.enemy ? 0.0 : distance(c.to, c.from);
      c.impact = point;
      return c;
    }
    previous = point;
  }
  c.error = distance(c.to, point);
  c.impact = point;
  return c;
}

}  // namespace

TEST(ShotChoice, FlightsMeetTheBodiesAPlainLookAtEveryStepMeets) {
  // Bodies of every size, enemies and friends, beside, on and across the flights, some
  // far from the origin where floats are coarse, with a shooter whose body the flight
  // starts in: a flight ends at the first body in order that holds a step's point, as
  // when every body is asked at every step (the shooter's once the flight has left it).
  std::mt19937 rng(17);
  // Open air down to a floor well below the flights.
  std::vector<std::string> art(500, std::string(300, '.'));
  for (int y = 480; y < 500; ++y) art[size_t(y)] = std::string(300, '#');
  std::vector<const char*> rows;
  for (auto& r : art) rows.push_back(r.c_str());
  int hitBody = 0, compared = 0;
  for (const float origin : {0.0f, 40000.5f, -3.0e6f}) {
    const auto terrain = TerrainSnapshot::FromRows(rows, int32_t(origin) - 150, -400);
    for (int round = 0; round < 300; ++round) {
      ShotSetup setup;
      const Vector2 from(origin + float(int(rng() % 40u)) - 20.0f, -100.0f - float(rng() % 100u));
      ShotWorm shooter;
      shooter.centre = from;
      shooter.radius = 8.0;
      shooter.shooter = true;
      ShotWeapon weapon;
      weapon.speed = 300.0;
      ShotCandidate c;
      c.from = from;
      c.facingRight = rng() % 2 == 0;
      c.to = Vector2(from.x + (c.facingRight ? 250.0f : -250.0f), from.y);
      c.angle = -60.0 + double(rng() % 1400u) / 10.0;
      c.strength = 0.2 + double(rng() % 80u) / 100.0;
      const int count = 1 + int(rng() % 6);
      for (int k = 0; k < count; ++k) {
        ShotWorm w;
        const double radii[] = {0.3, 1.0, 6.5, 12.0, 40.0};
        w.radius = radii[rng() % 5];
        w.enemy = rng() % 2 == 0;
        if (rng() % 2) {
          w.centre =
              Vector2(from.x + float(int(rng() % 400u)) - 200.0f, from.y + float(int(rng() % 200u)) - 150.0f);
        } else {
          // Level with the flight where it passes, so the flight comes in from the side just
          // at the step its point comes within the radius across.
          const double a = c.angle * 0.01745329238474369, v = weapon.speed * c.strength, cs = std::cos(a);
          const double di = double(3 + rng() % 200u), k2 = 100.0 / (2.0 * v * v * cs * cs);
          const float sx = c.facingRight ? 1.0f : -1.0f;
          const float y = float(double(from.y) - (di * std::tan(a) - k2 * di * di));
          const float edge = float(w.radius) * (rng() % 2 ? 0.999f : 1.0f) - float(rng() % 3u) * 0.25f;
          w.centre = Vector2(from.x + sx * float(di) + sx * edge, y);
        }
        setup.worms.push_back(w);
      }
      setup.worms.insert(setup.worms.begin() + std::ptrdiff_t(rng() % (setup.worms.size() + 1)), shooter);
      const ShotCandidate expected = PlainFlight(c, weapon, 100.0, terrain, setup);
      SimulateFlight(c, weapon, 100.0, terrain, setup);
      ASSERT_EQ(c.impact.x, expected.impact.x) << origin << " round " << round;
      ASSERT_EQ(c.impact.y, expected.impact.y) << origin << " round " << round;
      ASSERT_EQ(c.error, expected.error) << origin << " round " << round;
      hitBody +=
          !terrain.IsSolid(int64_t(c.impact.x), int64_t(c.impact.y)) &&
          (c.error == 0.0 || c.error == std::hypot(double(c.to.x) - c.from.x, double(c.to.y) - c.from.y));
      ++compared;
    }
  }
  EXPECT_GT(hitBody, compared / 5);
}

namespace {

// 500 x 400, ground from row 380: the enemy at x 350 behind a wall 230 high (x 198 .. 205),
// under the open sky or under a roof (rows 300 .. 309 from x 250 on).
TerrainSnapshot Tower(bool roofed) {
  static std::vector<std::string> rows;
  rows.assign(400, std::string(500, '.'));
  for (int y = 380; y < 400; ++y) rows[size_t(y)] = std::string(500, '#');
  for (int y = 150; y < 380; ++y)
    for (int x = 198; x < 206; ++x) rows[size_t(y)][size_t(x)] = '#';
  if (roofed)
    for (int y = 300; y < 310; ++y)
      for (int x = 250; x < 500; ++x) rows[size_t(y)][size_t(x)] = '#';
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  return TerrainSnapshot::FromRows(p);
}

ShotSetup PointDuel(PointShot how) {
  ShotSetup s;
  ShotWorm me = At(50.0f, false, true), enemy = At(350.0f, true);
  for (ShotWorm* w : {&me, &enemy}) {
    w->position.y = 379.0f;
    w->shotPosition.y = 379.0f;
    w->centre.y = 370.0f;
  }
  s.worms = {me, enemy};
  s.shooter = 0;
  s.gravity = 100.0;
  s.worldTop = 0.0;
  ShotWeapon w;
  w.kind = ShotKind::kAtPoint;
  w.point = how;
  // As the shipped air strike and homing missile.
  w.warheads = 5;
  w.rowWidth = 250.0;
  w.slope = 0.5;
  w.dropSpeed = 400.0;
  w.dropHeight = 100.0;
  w.speed = 400.0;
  w.gravityFactor = 0.5;
  w.lockTime = 1.0;
  w.turnRate = 180.0;
  w.topSpeed = 300.0;
  w.acceleration = 150.0;
  w.homingLimit = 8.0;
  s.weapons = {w};
  return s;
}

}  // namespace

TEST(ShotChoice, WeaponsAimedAtAPointComeDownOnTheTargetBehindCoverButNotUnderARoof) {
  const struct {
    PointShot how;
    bool roofed;
    bool hits;
  } cases[] = {
      {PointShot::kAirStrike, false, true},
      {PointShot::kAirStrike, true, false},
      {PointShot::kHoming, false, true},
      {PointShot::kHoming, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.how == PointShot::kHoming ? "homing" : "air strike")
                                    << (k.roofed ? ", roofed" : ", open sky"));
    TerrainSnapshot terrain = Tower(k.roofed);
    ShotSetup s = PointDuel(k.how);
    const auto out = EvaluateShots(terrain, s);
    ASSERT_EQ(out.size(), 1u);
    const ShotCandidate& c = out[0];
    EXPECT_EQ(c.kind, ShotKind::kAtPoint);
    EXPECT_EQ(c.aimPoint, Vector2(350.0f, 379.0f));
    if (k.hits) {
      EXPECT_LT(c.error, 12.0) << c.impact.x << "," << c.impact.y;
    } else {
      // It goes off on the roof or beside it, nowhere near.
      EXPECT_GT(c.error, 40.0) << c.impact.x << "," << c.impact.y;
    }
    if (k.how == PointShot::kAirStrike) {
      // Every warhead of the row goes off somewhere: one is the impact, the rest beside it.
      EXPECT_EQ(c.moreImpacts.size(), 4u);
    }
  }
}

TEST(ShotChoice, OtherWeaponsAimedAtAPointGiveNoCandidate) {
  TerrainSnapshot terrain = Tower(false);
  ShotSetup s = PointDuel(PointShot::kNone);
  EXPECT_TRUE(EvaluateShots(terrain, s).empty());
}
