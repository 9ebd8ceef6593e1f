// The computer control in a small battle: a turn that walks plans its route and walks it
// with the walking actions; a turn without walking waits out its first pause and then
// chooses, and finding nothing to fire with walks towards the enemy once and then leaves
// the turn to run out; a team whose enemies lose nothing turn after turn closes in on them
// and reads the wind; the pick never takes a shot that hurts its own side more than the
// enemy's; and every way a turn can end mid-plan (the next worm's turn, the battle letting
// go with TakeOver(nullptr), the control's end) stops the plan and leaves no planner thread
// behind; two worms of a team on one spot part; a worm that lays a charge walks out of its
// reach; a dig at its own cost stays bounded; a throw that ends in the water is no landing;
// a walk step ends in its node's column, left of 0 as right of it; a jump is taken only from
// the ground its link was planned from.
#include "battle/computer/cpusteuerung.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../objects/worm_fixture.h"
#include "battle/computer/routeplanner.h"
#include "battle/computer/terrainsnapshot.h"
#include "world/terrain/landschaft.h"
#include "world/terrain_art.h"

namespace {

using worm_test::WormWorld;

class CpuTurn : public WormWorld {
 protected:
  void SetUp() override {
    WormWorld::SetUp();
    // A long field for the planner: flat ground from row 80, a roofed nook on the right.
    std::vector<std::string> art(100, std::string(width, '.'));
    for (int y = 80; y < 100; ++y) art[size_t(y)] = std::string(width, '#');
    for (int y = 50; y < 54; ++y)
      for (int x = width - 60; x < width; ++x) art[size_t(y)][size_t(x)] = '#';
    // A shelf the worm jumps onto, ground from row 80 - shelf to its right.
    for (int y = 80 - shelf; y < 80; ++y)
      for (int x = width / 2; x < width; ++x) art[size_t(y)][size_t(x)] = '#';
    const Rect rect{0, 0, width, 100};
    auto welt = std::make_unique<Welt>(&rect);
    welt->SetGameLayers(terrain_test::ArtStore(art), 0, 0.0f, 0.0f, 0xFFFFFFFF);
    globals->SetWelt(std::move(welt));
    red = Team(1, 0xFFFF0000);
    blue = Team(2, 0xFF0000FF);
    a = Make(40.0f, red);
    b = Make(400.0f, blue);
    for (Worm* w : {a.get(), b.get()}) w->SetWorld(globals->GetWelt());
    // Into the battle, where they stand.
    for (Worm* w : {a.get(), b.get()}) {
      const Vector2 at = *w->GetPosition();
      w->GetTeam()->AddWormToPlayOrder(w, globals->GetWelt(), &at);
      *w->GetPosition() = at;
    }
    Manager().ClearSelection();
    Manager().AddTeamToGame(red);
    Manager().AddTeamToGame(blue);
    control.factors = {1.0, 1.0, 0.0, 0.0, 0.0};
  }
  void TearDown() override {
    control.TakeOver(nullptr);
    WormWorld::TearDown();
  }

  int width = 1200;
  int shelf = 0;
  Mannschaft* red = nullptr;
  Mannschaft* blue = nullptr;
  std::unique_ptr<Worm> a, b;
  CPUSteuerung control{u"CPU_TEST"};
};

TEST_F(CpuTurn, AWalkingTurnPlansAndWalksItsRoute) {
  control.SetThreaded(false);
  control.movement = 1.0;
  a->SetCurrent(true);
  control.TakeOver(a.get());
  control.Update();  // takes the plan up
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kWalk);
  ASSERT_FALSE(control.GetRoute().empty());
  EXPECT_TRUE(control.GetRoute().back().facingRight);
  EXPECT_GE(control.GetRoute().back().to.x, float(width - 60));
  EXPECT_GE(control.GetPauseTimer(), control.pause[0]);
  EXPECT_LE(control.GetPauseTimer(), control.pause[1]);
  int frames = 0;
  while (control.GetPauseTimer() > 0.0 && frames < 1000) control.Update(), ++frames;
  control.Update();
  EXPECT_EQ(control.StateOf(Aktion::kRight), CPUSteuerung::kDown);
  EXPECT_EQ(control.StateOf(Aktion::kLeft), CPUSteuerung::kNothing);
  EXPECT_TRUE(control.IsDown(Aktion::kRight, 1));
  // Not its turn any more: it does nothing.
  a->SetCurrent(false);
  control.Update();
  EXPECT_EQ(control.StateOf(Aktion::kRight), CPUSteuerung::kDown);
}

TEST_F(CpuTurn, ATurnWithNothingToFireWithWalksTowardsTheEnemyOnceThenLetsTheTurnRunOut) {
  control.SetThreaded(false);
  control.movement = 0.0;
  a->SetCurrent(true);
  control.TakeOver(a.get());
  EXPECT_FALSE(control.IsPlanning());
  EXPECT_FALSE(control.IsApproaching());
  EXPECT_EQ(control.GetPauseTimer(), 1.0);
  for (int i = 0; i < 99; ++i) control.Update();
  EXPECT_GT(control.GetPauseTimer(), 0.0);
  for (int i = 0; i < 5; ++i) control.Update();
  // No weapon in its list: no shot, so it heads for the enemy (at x 400), to the place of
  // the ground the approach distance short of it.
  EXPECT_TRUE(control.IsApproaching());
  EXPECT_EQ(control.GetMode(), CPUSteuerung::kWalk);
  EXPECT_EQ(control.GetChosenCandidate(), -1);
  ASSERT_FALSE(control.GetRoute().empty());
  EXPECT_TRUE(control.GetRoute().back().facingRight);
  EXPECT_NEAR(control.GetRoute().back().to.x, 400.0 - NavGraph::kApproachDistance, 20.0);
  // Walked there (the worm put on the route's end), the choice finds nothing again: the
  // turn is done, and no frame after chooses or plans again.
  *a->GetPosition() = control.GetRoute().back().to;
  for (int i = 0; i < 400 && !control.IsTurnDone(); ++i) {
    control.Update();
    if (control.GetMode() == CPUSteuerung::kWalk) *a->GetPosition() = control.GetRoute().back().to;
  }
  EXPECT_TRUE(control.IsTurnDone());
  EXPECT_EQ(control.GetMode(), CPUSteuerung::kChooseShot);
  for (int i = 0; i < 10; ++i) control.Update();
  EXPECT_FALSE(control.IsPlanning());
  EXPECT_EQ(control.GetChosenCandidate(), -1);
}

TEST_F(CpuTurn, ATeamWhoseEnemiesLoseNothingTurnAfterTurnClosesInOnThem) {
  control.SetThreaded(false);
  control.movement = 0.0;
  const struct {
    double enemyHealth;
    bool approaches;
  } turns[] = {
      {100.0, false},  // the first turn books where the enemies stand
      {100.0, false},  // one turn without progress
      {100.0, true},   // two: close in, though it would not walk
      {100.0, true},   // and again while nothing changes
      {80.0, false},   // the enemy was hurt
      {80.0, false},
  };
  int turn = 0;
  for (const auto& t : turns) {
    SCOPED_TRACE(turn++);
    b->SetHealth(t.enemyHealth);
    a->SetCurrent(true);
    control.TakeOver(a.get());
    EXPECT_EQ(control.IsApproaching(), t.approaches);
    // A team that keeps missing watches the wind as long as it does.
    EXPECT_EQ(control.ReadsWind(), t.approaches);
    // Walking was planned at once only for the approach.
    EXPECT_EQ(control.GetPlanCount(), t.approaches ? 0 : 1);
    a->SetCurrent(false);
  }
  // The round's end forgets it.
  control.TakeOver(nullptr);
  a->SetCurrent(true);
  control.TakeOver(a.get());
  control.TakeOver(a.get());
  EXPECT_FALSE(control.IsApproaching());
}

TEST(CpuPick, TakesAShotWorthTheBestAndNeverOneThatHurtsItsOwnSideMoreThanTheEnemys) {
  // Damages, and the marks: 'f' a blow or charge at the feet, 'r' the same shot as one that
  // did nothing before, 'w' a shell that ends in the water.
  struct Shot {
    double enemy, own;
    char mark = ' ';
  };
  auto make = [](std::initializer_list<Shot> damages) {
    std::vector<ShotCandidate> out;
    for (const Shot& d : damages) {
      ShotCandidate c;
      c.enemyDamage = d.enemy;
      c.ownDamage = d.own;
      c.score = d.enemy - 2.0 * d.own;
      if (d.mark == 'f') c.kind = ShotKind::kAtFeet;
      c.repeat = d.mark == 'r';
      c.drowned = d.mark == 'w';
      out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ShotCandidate& x, const ShotCandidate& y) { return x.score > y.score; });
    return out;
  };
  const struct {
    const char* what;
    std::vector<ShotCandidate> sorted;
    int32_t draw;
    bool harmlessToo;
    int32_t expected;
    double digCost = 0.0;
  } cases[] = {
      {"among those above 0 by the draw", make({{50, 0}, {40, 5}, {0, 20}}), 3, false, 1},
      {"not a graze when a hit is to be had", make({{50, 0}, {30, 5}, {4, 0}}), 3, false, 0},
      {"those above 0 first, harmless or not", make({{50, 0}, {0, 0}}), 5, true, 0},
      {"dynamite at its own feet, nothing else", make({{40, 72}}), 0, true, -1},
      {"only harmful ones", make({{0, 25}, {10, 47}}), 7, true, -1},
      {"none above 0, not asked for harmless ones", make({{0, 0}, {20, 20}}), 1, false, -1},
      {"none above 0: equal damage and none at all", make({{0, 25}, {0, 0}, {20, 20}}), 1, true, 1},
      {"none above 0: the harmless one among harmful", make({{0, 25}, {0, 0}, {5, 40}}), 4, true, 0},
      {"no candidate", {}, 0, true, -1},
      {"a blow at its own feet that reaches nobody changes nothing", make({{0, 0, 'f'}}), 0, true, -1},
      {"the same shot that did nothing is not taken again", make({{50, 0, 'r'}, {30, 0}, {20, 0}}), 0, false,
       1},
      {"nor as a harmless one", make({{0, 0, 'r'}, {0, 5}}), 0, true, -1},
      {"a repeat scoring far above the rest sets no bar for them", make({{90, 0, 'r'}, {30, 0}, {20, 0}}), 1,
       false, 2},
      {"stuck: the cheapest dig within its cost", make({{0, 25}, {0, 8}, {0, 3, 'f'}, {0, 9}}), 0, true, 1,
       10.0},
      {"stuck: no dig dearer than its cost", make({{0, 25}, {0, 12}}), 0, true, -1, 10.0},
      {"a shell that ends in the water digs nothing", make({{0, 0, 'w'}, {0, 5}}), 0, true, -1},
      {"stuck: the dig beside it rather than the splash", make({{0, 0, 'w'}, {0, 5}}), 0, true, 1, 10.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const int32_t i = CPUSteuerung::PickCandidate(k.sorted, k.draw, k.harmlessToo, k.digCost);
    EXPECT_EQ(i, k.expected);
    if (i >= 0) {
      EXPECT_LE(k.sorted[size_t(i)].ownDamage, std::max(k.sorted[size_t(i)].enemyDamage, k.digCost));
      EXPECT_FALSE(k.sorted[size_t(i)].repeat);
      EXPECT_FALSE(k.sorted[size_t(i)].drowned);
    }
  }
}

TEST(CpuSpot, APlaceIsJudgedOnlyByAnglesTheWormTriesWhenItStandsThere) {
  // A dig found from a place at an angle between the worm's own was never found again once
  // it stood there: it walked there turn after turn and found no shot it dared to take.
  const struct {
    double own, spot;
  } cases[] = {{1.0, 5.0}, {3.0, 6.0}, {2.5, 5.0}, {4.0, 8.0}, {10.0, 10.0}, {5.0, 5.0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.own);
    const double spot = CPUSteuerung::SpotAngleStep(k.own);
    EXPECT_DOUBLE_EQ(spot, k.spot);
    EXPECT_GE(spot, std::min(k.own, CPUSteuerung::kSpotAngleStep) - 1e-12);
    // A whole number of the worm's own steps, so every angle lo + n spot is one of its own.
    EXPECT_NEAR(std::fmod(spot, k.own), 0.0, 1e-9);
  }
}

TEST(CpuAim, LongWithoutProgressTheAnglesReachStraightUpAndDownOnTheWormsOwnSteps) {
  // An enemy close over the head or under the feet of a worm that aims no steeper than its
  // angles let it was safe from it for the rest of the battle.
  using Angles = std::array<double, 3>;
  const struct {
    Angles own, wide;
  } cases[] = {
      {{-30.0, 80.0, 10.0}, {-90.0, 90.0, 10.0}},  // easy: whole steps reach both ends
      {{-85.0, 85.0, 3.0}, {-88.0, 88.0, 3.0}},    // a step that overshoots stops short
      {{-89.0, 89.0, 1.0}, {-89.0, 89.0, 1.0}},    // a degree short is near enough
      {{-88.5, 80.0, 1.0}, {-89.5, 90.0, 1.0}},
      {{-90.0, 90.0, 7.0}, {-90.0, 90.0, 7.0}},   // already everything
      {{10.0, 20.0, 25.0}, {-90.0, 70.0, 25.0}},  // each end by its own whole steps
      {{-30.0, 80.0, 0.0}, {-30.0, 80.0, 0.0}},   // no step: left alone
      {{50.0, 40.0, 5.0}, {50.0, 40.0, 5.0}},     // no range: left alone
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.own[0] << ".." << k.own[1] << " by " << k.own[2]);
    const Angles wide = CPUSteuerung::WidenedAngles(k.own);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(wide[i], k.wide[i], 1e-9) << i;
    // Every angle the worm tried before is one it tries now.
    if (k.own[2] > 0.0 && k.own[0] <= k.own[1]) {
      EXPECT_NEAR(std::remainder(k.own[0] - wide[0], k.own[2]), 0.0, 1e-9);
    }
  }
}

TEST(CpuDig, ADigAtItsOwnCostIsBoundedAndNeverCostsTheWormItsLife) {
  // A worm walled in far from its enemy once dug into the wall beside it with every shot
  // of its rifle, turn after turn, until it was dead; and one low on health, walled in for
  // the rest of the battle, never dug at all, not even with a torch that costs it a few
  // points, and the battle stood to the turn cap.
  const struct {
    int32_t idleTurns;
    double left;
    double allowed;
  } cases[] = {
      {0, 100.0, 0.0},  // making progress: no dig at a cost
      {2, 100.0, CPUSteuerung::kDigCost},
      {6, 100.0, CPUSteuerung::kDeepDigCost},
      {6, 70.0, 70.0 * CPUSteuerung::kDeepDigShare},
      {6, 35.0, 35.0 - CPUSteuerung::kDigReserve},  // the reserve bounds it
      {2, 30.0, 30.0 - CPUSteuerung::kDigReserve},
      {2, CPUSteuerung::kDigReserve, 0.0},
      {2, 20.0, 0.0},
      // Walled in for long, below the reserve: a small share of what it has.
      {6, 30.0, 30.0 * CPUSteuerung::kLowDigShare},
      {6, CPUSteuerung::kDigReserve, CPUSteuerung::kDigReserve * CPUSteuerung::kLowDigShare},
      {6, 20.0, 20.0 * CPUSteuerung::kLowDigShare},
      {6, 0.0, 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.idleTurns << " idle turns, " << k.left << " left");
    EXPECT_DOUBLE_EQ(CPUSteuerung::DigAllowance(k.idleTurns, k.left), k.allowed);
  }
  // Dig after dig, each booked before the next is weighed: down to the reserve while the
  // team makes some progress now and then, and never to nothing when it makes none.
  double left = 100.0;
  for (int dig = 0; dig < 10; ++dig) left -= CPUSteuerung::DigAllowance(2, left);
  EXPECT_NEAR(left, CPUSteuerung::kDigReserve, 1e-9);
  for (int dig = 0; dig < 100; ++dig) {
    const double allowed = CPUSteuerung::DigAllowance(50, left);
    ASSERT_LT(allowed, left);
    left -= allowed;
  }
  EXPECT_GT(left, 0.0);
}

TEST_F(CpuTurn, TwoWormsOfATeamOnOneSpotPartWhetherTheyWouldWalkOrNot) {
  // Both stand in the roofed nook, the best place of the field.
  const float nook = float(width - 30);
  auto mate = Make(nook, red);
  mate->SetWorld(globals->GetWelt());
  const Vector2 at(nook, 79.0f);
  red->AddWormToPlayOrder(mate.get(), globals->GetWelt(), &at);
  *mate->GetPosition() = at;
  *a->GetPosition() = at;
  control.SetThreaded(false);
  control.movement = 0.0;
  a->SetCurrent(true);
  control.TakeOver(a.get());
  control.Update();
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kWalk);
  ASSERT_FALSE(control.GetRoute().empty());
  EXPECT_GE((control.GetRoute().back().to - at).Length(), float(NavGraph::kCrowdDistance) - 2.0f);
  a->SetCurrent(false);
  control.TakeOver(nullptr);
  red->RemoveWorm(mate.get());
}

TEST(CpuRetreat, AWormWalksOutOfItsChargesReachAlongTheGroundIfItCanInTime) {
  // 300 x 100: ground from row 90, a wall at x 40 .. 43 and a drop to row 95 from x 230.
  std::vector<std::string> rows(100, std::string(300, '.'));
  for (int y = 90; y < 100; ++y)
    for (int x = 0; x < 230; ++x) rows[size_t(y)][size_t(x)] = '#';
  for (int y = 95; y < 100; ++y) rows[size_t(y)].replace(230, 70, std::string(70, '#'));
  for (int y = 0; y < 90; ++y) rows[size_t(y)].replace(40, 4, "####");
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot ground = TerrainSnapshot::FromRows(p);
  const struct {
    const char* what;
    float x;
    double reach, seconds, water;
    bool away;
    bool right;
  } cases[] = {
      {"right, the left is walled", 60.0f, 50.0, 5.0, 1e30, true, true},
      {"left, the nearer way out", 200.0f, 50.0, 5.0, 1e30, true, false},
      {"not in the time it has", 100.0f, 50.0, 1.0, 1e30, false, false},
      {"not down the drop nor into the wall", 130.0f, 100.0, 10.0, 1e30, false, false},
      {"not into the water", 150.0f, 50.0, 5.0, 89.0, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const Vector2 feet(k.x, 89.0f);
    const auto step = CPUSteuerung::Retreat(ground, feet, 3, 40.0, k.water, feet, k.reach, k.seconds);
    ASSERT_EQ(step.has_value(), k.away);
    if (!step) continue;
    EXPECT_EQ(step->facingRight, k.right);
    EXPECT_EQ(step->kind, 0);
    EXPECT_GT((step->to - feet).Length(), float(k.reach));
    EXPECT_LE((step->to - feet).Length(), float(k.reach) + 2.0f);
  }
}

TEST(CpuRetreat, AWormDoesNotWalkDownTheSlopeItsChargeSlidesDown) {
  // The hard computer laid dynamite on a steep slope and walked down it out of the blast's
  // reach of where it laid it; the charge slid down after it and threw it into the water.
  // 400 x 220: level ground at row 50 left of x 150, a slope falling `fall` rows a column to
  // row 170 and level ground at row 170 beyond; with `walled`, a wall at x 155 .. 157 over it.
  auto ground = [](int32_t fall, bool walled) {
    std::vector<std::string> rows(220, std::string(400, '.'));
    for (int32_t x = 0; x < 400; ++x) {
      const int32_t top = std::min(170, 50 + std::max(0, x - 150) * fall);
      for (int32_t y = top; y < 220; ++y) rows[size_t(y)][size_t(x)] = '#';
      if (walled && x >= 155 && x < 158)
        for (int32_t y = 0; y < top; ++y) rows[size_t(y)][size_t(x)] = '#';
    }
    return rows;
  };
  const struct {
    const char* what;
    int32_t fall;
    bool walled;
    double seconds;
    bool away, right;
  } cases[] = {
      {"up the steep slope, not down it after the charge", 3, false, 5.0, true, false},
      {"walled above: down past where the charge comes to rest", 3, true, 5.0, true, true},
      {"walled above, not past it in the time it has", 3, true, 1.5, false, false},
      {"a gentle slope keeps the charge: the nearer way, down it", 1, false, 5.0, true, true},
  };
  constexpr double kReach = 40.0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<std::string> rows = ground(k.fall, k.walled);
    std::vector<const char*> p;
    for (auto& r : rows) p.push_back(r.c_str());
    const TerrainSnapshot terrain = TerrainSnapshot::FromRows(p);
    const Vector2 feet(165.0f, float(std::min(170, 50 + 15 * k.fall) - 1));
    const auto step = CPUSteuerung::Retreat(terrain, feet, 3, 40.0, 1e30, feet, kReach, k.seconds);
    ASSERT_EQ(step.has_value(), k.away);
    if (!step) continue;
    EXPECT_EQ(step->facingRight, k.right);
    EXPECT_GT((step->to - feet).Length(), float(kReach));
    // Down the steep slope it must be out of reach of the slope's foot as well.
    if (k.fall == 3 && k.right) {
      EXPECT_GT((step->to - Vector2(190.0f, 169.0f)).Length(), float(kReach));
    }
  }
}

TEST(CpuThrow, AGentlerThrowThanReckonedThatDropsShortIsALoss) {
  // A homing missile went off a little further from the hard computer than it reckoned;
  // the gentler throw dropped its worm off its ledge into the water, where the throw of the
  // blast feared nearer had carried it across the gap to the wall beyond.
  // 300 x 100: ground from row 90 left of x 100, a gap down to the water (row 95), a wall
  // from x 140 to 143.
  std::vector<std::string> rows(100, std::string(300, '.'));
  for (int y = 90; y < 100; ++y) rows[size_t(y)].replace(0, 100, std::string(100, '#'));
  for (int y = 0; y < 100; ++y) rows[size_t(y)].replace(140, 4, "####");
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot ground = TerrainSnapshot::FromRows(p);
  const Rect world{0, -1000, 300, 100};
  constexpr double kGravity = 500.0, kWater = 95.0, kRadius = 8.0;
  const Vector2 centre(0.0f, -8.0f);
  // 400 px/s at the rim, nothing 100 px from it: the blast 60 px left of the body's centre
  // throws it right at 192 px/s (at 292 when feared 25 px nearer, 92 when 25 further).
  DistanceRamp impulse;
  impulse.nearValue = 400.0;
  impulse.nearDistance = 0.0;
  impulse.farDistance = 100.0;
  const struct {
    const char* what;
    float x, blastX;
    double margin;
    bool lands;
    double speed;  // the hardest landing, about
  } cases[] = {
      {"beside the gap, feared nearer and further: the gentler throws drop into it", 95, 35, 25.0, false,
       0.0},
      {"beside the gap, reckoned where it is, fast enough to reach the wall", 95, 57, 0.0, true, 290.0},
      {"beside the gap, reckoned where it is, too gentle to cross it", 95, 35, 0.0, false, 0.0},
      {"on the wide floor every throw lands on it", 30, -30, 25.0, true, 297.0},
      {"too far away to lift it", 95, -30, 0.0, true, 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const Vector2 feet(k.x, 89.0f);
    const std::optional<double> speed = CPUSteuerung::ThrowSpread(
        ground, feet, centre, kRadius, impulse, Vector2(k.blastX, 81.0f), k.margin, kGravity, kWater, world);
    ASSERT_EQ(speed.has_value(), k.lands);
    if (speed) {
      EXPECT_NEAR(*speed, k.speed, 0.05 * k.speed + 1e-9);
    }
  }
}

TEST(CpuThrow, AThrowThatEndsInTheWaterOrOffTheWorldIsNoLanding) {
  // A blast beside a worm near an edge threw it into the water below, and the computer,
  // counting only the blast's damage, fired such shots at its own feet again and again.
  // 300 x 100: ground from row 90 left of x 150 (water at row 95 beyond it), a wall at x 60 .. 63.
  std::vector<std::string> rows(100, std::string(300, '.'));
  for (int y = 90; y < 100; ++y) rows[size_t(y)].replace(0, 150, std::string(150, '#'));
  for (int y = 0; y < 90; ++y) rows[size_t(y)].replace(60, 4, "####");
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot ground = TerrainSnapshot::FromRows(p);
  const Rect world{0, -1000, 300, 100};
  constexpr double kGravity = 500.0, kWater = 95.0;
  const struct {
    const char* what;
    Vector2 feet, velocity;
    bool lands;
    double speed;  // about, when it lands
  } cases[] = {
      // The body leaves the ground as it is thrown: it comes down a little below where it
      // went up, a little faster.
      {"straight up, back down where it stood", {40, 89}, {0, -100}, true, 110.0},
      {"pushed into the ground, at once", {40, 89}, {30, 150}, true, 160.0},
      {"against the wall, stopped there", {50, 89}, {200, -50}, true, 200.0},
      {"over the edge into the water", {140, 89}, {120, -60}, false, 0.0},
      // Pushed down and sideways a few pixels short of the edge: carried along its ground
      // and over the edge, not stopped where it stood.
      {"along the ground, over the edge into the water", {146, 89}, {120, 75}, false, 0.0},
      {"off the world's left side", {10, 89}, {-300, -100}, false, 0.0},
      {"short of the edge", {100, 89}, {40, -100}, true, 110.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::optional<double> speed =
        CPUSteuerung::ThrowLanding(ground, k.feet, k.velocity, kGravity, kWater, world);
    ASSERT_EQ(speed.has_value(), k.lands);
    if (speed) {
      EXPECT_NEAR(*speed, k.speed, 0.1 * k.speed);
    }
  }
}

TEST(CpuThrow, ACraterThatTakesTheGroundFromUnderAWormDropsIt) {
  // A shot into the thin floor of a cave dug the ground out from under the easy computer's
  // own worm, which fell through into the water; the blast's throw, flown over the ground as
  // it stood, had it land where it stood.
  // 200 x 200: a floor 6 rows thick at rows 60 .. 65 from x 0 to 120, a ledge at rows 100 .. 119
  // from x 0 to 60; water from row 180.
  std::vector<std::string> rows(200, std::string(200, '.'));
  for (int y = 60; y < 66; ++y) rows[size_t(y)].replace(0, 120, std::string(120, '#'));
  for (int y = 100; y < 120; ++y) rows[size_t(y)].replace(0, 60, std::string(60, '#'));
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot ground = TerrainSnapshot::FromRows(p);
  const Rect world{0, -1000, 200, 200};
  constexpr double kGravity = 500.0, kWater = 180.0;
  const struct {
    const char* what;
    Vector2 feet, at;
    double radius;
    bool survives;
    double speed;  // the speed it lands with, about
  } cases[] = {
      {"a crater beside it leaves its ground", {30, 59}, {80, 62}, 20.0, true, 0.0},
      {"a crater over its head leaves its ground", {30, 59}, {30, 20}, 25.0, true, 0.0},
      {"a crater under it drops it onto the ledge below", {30, 59}, {30, 62}, 15.0, true, 200.0},
      {"a crater under it drops it into the water", {90, 59}, {90, 62}, 15.0, false, 0.0},
      {"a crater that leaves a rim under its body keeps it up", {90, 59}, {90 - 12, 62}, 10.0, true, 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::optional<double> speed =
        CPUSteuerung::CraterFall(ground, k.feet, 3, k.at, k.radius, kGravity, kWater, world);
    ASSERT_EQ(speed.has_value(), k.survives);
    if (speed) {
      EXPECT_NEAR(*speed, k.speed, 0.05 * k.speed + 1e-9);
    }
  }
}

// The right half of the field a shelf higher than the worm's climb.
class CpuTurnShelf : public CpuTurn {
 public:
  CpuTurnShelf() { shelf = 20; }
};

TEST_F(CpuTurnShelf, AJumpThatComesDownElsewhereIsNotPlannedAgainThisTurn) {
  // The route to the nook jumps onto the shelf. The worm comes down short of it, back on
  // the ground before its take-off, or on the shelf's lip and slides off it under the lip
  // before the turn plans again: where it rests, the jump is booked as failed and no later
  // plan of the turn takes it again (a jump that flew anywhere was taken as done, and one
  // whose worm slid off the lip was taken as landed, so the same jump was planned again
  // from the same place until the plans ran out).
  control.SetThreaded(false);
  control.movement = 1.0;
  for (const bool onLip : {false, true}) {
    SCOPED_TRACE(onLip ? "slid off the lip" : "came down short");
    *a->GetPosition() = Vector2(40.0f, 79.0f);
    a->SetCurrent(true);
    control.TakeOver(a.get());
    std::optional<RouteStep> failed, jump;
    int32_t jumpAt = -1;
    int plans = 0;
    for (int frame = 0; frame < 3000 && plans < 4; ++frame) {
      const int before = control.GetPlanCount();
      control.Update();
      if (control.GetPlanCount() != before && failed) {
        ++plans;
        for (const RouteStep& s : control.GetRoute())
          EXPECT_FALSE(s.kind == failed->kind && s.facingRight == failed->facingRight &&
                       s.from.x == failed->from.x && s.from.y == failed->from.y)
              << "the failed jump from " << s.from.x << "," << s.from.y << " planned again";
      }
      // Its landing on the lip has been looked at: it slides off, down under the lip.
      if (jump && control.GetRoutePosition() != jumpAt) {
        failed = jump;
        jump.reset();
        *a->GetPosition() = Vector2(float(width / 2) - 4.0f, 79.0f);
      }
      // Where it came down it stays: the plans of the turn start from there.
      if (failed || jump || control.GetMode() != CPUSteuerung::kWalk) continue;
      const int32_t at = control.GetRoutePosition();
      if (at < 0 || size_t(at) >= control.GetRoute().size()) continue;
      const RouteStep& step = control.GetRoute()[size_t(at)];
      if (step.kind == 0) {
        *a->GetPosition() = step.to;
      } else if (step.started && onLip) {
        jump = step;
        jumpAt = at;
        *a->GetPosition() = step.to;
      } else if (step.started) {
        // Back on the ground a little before its take-off, on the way it came.
        failed = step;
        *a->GetPosition() = Vector2(step.from.x + (step.facingRight ? -10.0f : 10.0f), 79.0f);
      }
    }
    ASSERT_TRUE(failed) << "no jump onto the shelf planned";
    EXPECT_LE(failed->to.y, float(80 - shelf));
    EXPECT_GE(plans, 1) << "not planned again after the jump";
    a->SetCurrent(false);
  }
}

// A wider field, so that the plans take a while.
class CpuTurnWide : public CpuTurn {
 public:
  CpuTurnWide() { width = 4000; }
};

TEST_F(CpuTurnWide, EveryEndOfATurnMidPlanStopsThePlanner) {
  const int before = RoutePlanner::LiveThreads();
  control.SetThreaded(true);
  control.movement = 1.0;
  a->SetCurrent(true);
  control.TakeOver(a.get());
  EXPECT_TRUE(control.IsPlanning());
  // The turn runs out mid-plan: the next worm's turn replaces the plan.
  a->SetCurrent(false);
  b->SetCurrent(true);
  control.TakeOver(b.get());
  EXPECT_LE(RoutePlanner::LiveThreads(), before + 1);
  // The battle lets go (round over, teardown).
  control.TakeOver(nullptr);
  EXPECT_FALSE(control.IsPlanning());
  EXPECT_EQ(RoutePlanner::LiveThreads(), before);
  // The turn passes to another control mid-plan: the next frame stops it.
  control.TakeOver(b.get());
  b->SetCurrent(false);
  control.Update();
  EXPECT_EQ(RoutePlanner::LiveThreads(), before);
  // The control goes while planning.
  {
    CPUSteuerung other(u"CPU_OTHER");
    b->SetCurrent(true);
    other.TakeOver(b.get());
  }
  EXPECT_EQ(RoutePlanner::LiveThreads(), before);
}

TEST(CpuWalk, AWalkStepHasArrivedOnceTheWormStandsInItsColumn) {
  // The graph's columns are positions truncated: left of 0 a worm at -67.8 stands in column
  // -67, and a step more to the right (-66.8) is column -66, over the ledge's edge.
  const struct {
    float x, column;
    bool right, arrived;
  } cases[] = {
      {-67.8f, -67.0f, true, true},   {-68.8f, -67.0f, true, false}, {66.8f, 67.0f, true, false},
      {67.8f, 67.0f, true, true},     {67.8f, 67.0f, false, true},   {68.2f, 67.0f, false, false},
      {-66.8f, -67.0f, false, false}, {-67.8f, -67.0f, false, true}, {0.5f, 0.0f, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CPUSteuerung::InColumn(c.x, c.column, c.right), c.arrived)
        << c.x << (c.right ? " right" : " left");
}

TEST(CpuWalk, AJumpIsTakenOnlyFromTheGroundItsLinkWasPlannedFrom) {
  // Column 2: a crust (rows 10-11) over a pocket whose floor is row 16; column 5: a dip a
  // little below the worm's climb; column 8: the crust over a deep pocket, floor row 45. A
  // worm on the crust was put down onto the pocket's node and jumped, and the worm's own
  // jump lifted it back onto the crust, from where it flew a flight nobody planned, far
  // on into the water.
  std::vector<std::string> art(50, std::string(10, '.'));
  for (int y = 10; y < 50; ++y) art[size_t(y)] = "##########";
  for (int y = 12; y < 16; ++y) art[size_t(y)][2] = '.';
  for (int y = 10; y < 13; ++y) art[size_t(y)][5] = '.';
  for (int y = 12; y < 45; ++y) art[size_t(y)][8] = '.';
  const auto land = terrain_test::ArtStore(art);
  constexpr int32_t kClimb = 5;
  const struct {
    const char* what;
    const Landschaft* land;
    Vector2 feet, from;
    bool takesOff;
  } cases[] = {
      {"on the crust, from the crust", land.get(), {2.5f, 9.0f}, {2.0f, 9.0f}, true},
      {"a pixel into the crust, from the crust", land.get(), {2.5f, 10.0f}, {2.0f, 9.0f}, true},
      {"on the crust, from the pocket below", land.get(), {2.5f, 9.0f}, {2.0f, 15.0f}, false},
      {"over a dip within the climb, from its floor", land.get(), {5.0f, 9.0f}, {5.0f, 12.0f}, true},
      {"on the crust, from the deep pocket", land.get(), {8.0f, 9.0f}, {8.0f, 44.0f}, false},
      {"in the deep pocket, from the crust", land.get(), {8.0f, 44.0f}, {8.0f, 9.0f}, false},
      {"no ground to search, where it stands", nullptr, {8.0f, 9.0f}, {8.0f, 9.0f}, true},
      {"no ground to search, far above", nullptr, {8.0f, 9.0f}, {8.0f, 24.0f}, false},
      {"feet not a number", land.get(), {std::nanf(""), 9.0f}, {2.0f, 9.0f}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CPUSteuerung::TakesOffAt(c.land, c.feet, kClimb, c.from), c.takesOff) << c.what;
}

TEST(CpuKeys, AnAngleStepOfNothingIsRefused) {
  CPUSteuerung c;
  const struct {
    const char16_t* values;
    double step;
  } cases[] = {
      {u"\"-80\" \"80\" \"5\"", 5.0}, {u"\"-80\" \"80\" \"0\"", 1.0}, {u"\"-80\" \"80\" \"-3\"", 1.0}};
  for (const auto& k : cases) {
    c.angles = {-90.0, 90.0, 1.0};
    auto node =
        ParseBody(std::u16string(u"<WINKEL_PARAMS> ") + k.values + u" <\\WINKEL_PARAMS>", u"CPUSTEUERUNG");
    c.Load(node.get());
    EXPECT_EQ(c.angles[0], -80.0);
    EXPECT_EQ(c.angles[2], k.step);
  }
}

TEST(CpuTeleport, TheDestinationIsTheFreePlaceNearestTheApproachDistanceFromAnEnemyInSight) {
  // 440 x 100: ground from row 90 and a wall at x 200 .. 203 up to row 20; the enemy's
  // head is at (300, 80). The places of the graph stand on the ground (row 89).
  std::vector<std::string> rows(100, std::string(440, '.'));
  for (int y = 90; y < 100; ++y) rows[size_t(y)] = std::string(440, '#');
  for (int y = 20; y < 90; ++y)
    for (int x = 200; x < 204; ++x) rows[size_t(y)][size_t(x)] = '#';
  auto snapshot = [&] {
    std::vector<const char*> p;
    for (auto& r : rows) p.push_back(r.c_str());
    return TerrainSnapshot::FromRows(p);
  };
  const std::vector<Vector2> enemies{Vector2(300.0f, 80.0f)};
  auto destination = [&](const TerrainSnapshot& terrain, const std::vector<int32_t>& xs, double water) {
    NavGraph graph;
    for (int32_t x : xs) graph.AddNode(x, 89);
    graph.BuildColumnIndex();
    return CPUSteuerung::TeleportDestination(graph, terrain, enemies, water, 30.0);
  };
  const TerrainSnapshot open = snapshot();
  // Behind the wall (x 140) or nearer than 80 (x 260, 330, 360): nowhere to go.
  EXPECT_FALSE(destination(open, {140, 260, 330, 360}, 1e30));
  // A team stuck for long enough goes where nothing sees the enemy, by the distance alone
  // (no nearer than 80, though in sight it may go nearer), once no place is in sight.
  auto unseen = [&](const TerrainSnapshot& terrain, const std::vector<int32_t>& xs) {
    NavGraph graph;
    for (int32_t x : xs) graph.AddNode(x, 89);
    graph.BuildColumnIndex();
    return CPUSteuerung::TeleportDestination(graph, terrain, enemies, 1e30, 30.0,
                                             CPUSteuerung::kTeleportNearestStuck, {}, true);
  };
  EXPECT_EQ(unseen(open, {140, 290}), std::optional<Vector2>(Vector2(140.0f, 88.0f)));
  EXPECT_FALSE(unseen(open, {290}));
  EXPECT_EQ(unseen(open, {140, 260}), std::optional<Vector2>(Vector2(260.0f, 88.0f)));
  // The enemy walled into a pocket (x 280 .. 320, rows 60 .. 89).
  for (int y = 60; y < 90; ++y)
    for (int x = 280; x < 321; ++x)
      if (y < 64 || x < 284 || x > 316) rows[size_t(y)][size_t(x)] = '#';
  const TerrainSnapshot pocket = snapshot();
  EXPECT_FALSE(destination(pocket, {140, 260, 395}, 1e30));
  EXPECT_EQ(unseen(pocket, {140, 260, 395}), std::optional<Vector2>(Vector2(140.0f, 88.0f)));
  for (int y = 60; y < 90; ++y)
    for (int x = 280; x < 321; ++x) rows[size_t(y)][size_t(x)] = '.';
  // In sight, 80 and 95 away: 95 is nearer the approach distance; the worm stands a row
  // over the place.
  auto best = destination(open, {140, 260, 220, 395}, 1e30);
  ASSERT_TRUE(best);
  EXPECT_EQ(*best, Vector2(395.0f, 88.0f));
  // Places less than 40 over the water do not count.
  EXPECT_FALSE(destination(open, {220, 395}, 100.0));
  // Rock 20 rows over the better place leaves no room for the body there.
  rows[69].replace(390, 10, std::string(10, '#'));
  best = destination(snapshot(), {220, 395}, 1e30);
  ASSERT_TRUE(best);
  EXPECT_EQ(*best, Vector2(220.0f, 88.0f));
  // Two worms of a team teleported one after the other onto the same place, where one shot
  // hit both: a place beside a team mate's feet is not taken.
  rows[69].replace(390, 10, std::string(10, '.'));
  NavGraph graph;
  for (int32_t x : {220, 395}) graph.AddNode(x, 89);
  graph.BuildColumnIndex();
  best = CPUSteuerung::TeleportDestination(graph, snapshot(), enemies, 1e30, 30.0,
                                           CPUSteuerung::kTeleportNearest, {Vector2(400.0f, 89.0f)});
  ASSERT_TRUE(best);
  EXPECT_EQ(*best, Vector2(220.0f, 88.0f));
}

TEST(CpuTeleport, NoPlaceFromWhichTheEnemyLiesBeyondTheAnglesItAimsWithin) {
  // Open air over ground from row 290; the places stand on the ground, or on shelves at
  // row 101 that reach out from them away from the enemy (the head 30 rows over them). The
  // nearer place has the enemy nearest the approach distance, but almost straight over or
  // under the head; the other at a slant.
  std::vector<std::string> rows(300, std::string(400, '.'));
  for (int y = 290; y < 300; ++y) rows[size_t(y)] = std::string(400, '#');
  for (int x : {60, 290})
    rows[101].replace(size_t(x - CPUSteuerung::kFooting - 2), size_t(CPUSteuerung::kFooting + 3),
                      size_t(CPUSteuerung::kFooting + 3), '#');
  std::vector<const char*> p;
  for (auto& r : rows) p.push_back(r.c_str());
  const TerrainSnapshot open = TerrainSnapshot::FromRows(p);
  const struct {
    const char* what;
    int32_t y;  // the places' row
    std::array<int32_t, 2> xs;
    Vector2 enemy;
    std::array<double, 2> aims;
    float expected;
  } cases[] = {
      {"above, at any angle", 289, {60, 210}, {200.0f, 120.0f}, {-90.0, 90.0}, 210.0f},
      {"above, no steeper than 80 up", 289, {60, 210}, {200.0f, 120.0f}, {-30.0, 80.0}, 60.0f},
      {"below, at any angle", 100, {60, 290}, {300.0f, 200.0f}, {-90.0, 90.0}, 290.0f},
      {"below, no steeper than 30 down", 100, {60, 290}, {300.0f, 200.0f}, {-30.0, 80.0}, 60.0f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    NavGraph graph;
    for (int32_t x : k.xs) graph.AddNode(x, k.y);
    graph.BuildColumnIndex();
    const std::optional<Vector2> to = CPUSteuerung::TeleportDestination(
        graph, open, {k.enemy}, 1e30, 30.0, CPUSteuerung::kTeleportNearest, {}, false, k.aims);
    ASSERT_TRUE(to);
    EXPECT_EQ(to->x, k.expected);
  }
}

TEST(CpuTeleport, NoPlaceWithoutGroundToStandOnAwayFromTheEnemy) {
  // The enemy stands on a table top (rows 60 .., x 100 .. 219) over a wide floor (row 90);
  // the places are 100 px to its right, where a blast at the enemy throws the worm further
  // right. The destination's footing is what lies to the right of each place.
  const struct {
    const char* what;
    const char* ground;  // columns 320 .. 351 of row 90 and under: '#' ground, '.' a gap
    int32_t step;        // rows the ground drops at column 336 (negative: rises)
    bool taken;
  } cases[] = {
      {"a floor", "################################", 0, true},
      {"a floor that steps down within the slack", "################################", 4, true},
      {"a step up within the slack", "################################", -3, true},
      {"a notch: the ground ends at the place", "#...............................", 0, false},
      {"a gap a few columns on", "########.....###################", 0, false},
      {"a drop beyond the slack", "################################", 9, false},
      {"a wall that rises beyond the slack", "################################", -20, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> rows(120, std::string(400, '.'));
    for (int y = 60; y < 120; ++y)
      for (int x = 100; x < 220; ++x) rows[size_t(y)][size_t(x)] = '#';
    for (int x = 220; x < 400; ++x) {
      const bool ground = x < 320 || x > 351 || k.ground[x - 320] == '#';
      const int top = 90 + (x >= 336 && x <= 351 ? k.step : 0);
      for (int y = top; y < 120 && ground; ++y) rows[size_t(y)][size_t(x)] = '#';
    }
    std::vector<const char*> p;
    for (auto& r : rows) p.push_back(r.c_str());
    const TerrainSnapshot terrain = TerrainSnapshot::FromRows(p);
    EXPECT_EQ(CPUSteuerung::HasFooting(terrain, 320, 89, 1), k.taken);
    // Towards the enemy the table's wall is no footing either way: only the far side counts.
    NavGraph graph;
    graph.AddNode(320, 89);
    graph.BuildColumnIndex();
    const std::optional<Vector2> to =
        CPUSteuerung::TeleportDestination(graph, terrain, {Vector2(220.0f, 50.0f)}, 1e30, 20.0);
    EXPECT_EQ(to.has_value(), k.taken);
  }
}

}  // namespace
