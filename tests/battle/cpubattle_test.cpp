// Computer opponents in whole battles on the shipped content: each strength plays its
// battle to a winner and the same seed plays it the same way again; with the planner on
// its own thread, a turn that runs out while the computer thinks and a battle torn down
// while it thinks both stop and join the plan, and no planner thread outlives a battle.
// On ground drawn for the case, a worm beside its enemy lays a charge and walks out of its
// reach before it goes off, and on an open line it fires its rocket instead; long without
// progress, a worm pressed against the rock between it and its enemy steps back to dig, and
// one whose enemy hides in a pit steeper below it than it aims shoots down into the pit;
// walled in, its own dig costs it no more than its choice reckoned with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/computer/cpusteuerung.h"
#include "battle/computer/routeplanner.h"
#include "battle/control/steuerungliste.h"
#include "battle/headlessbattle.h"
#include "engine/core/myglobals.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/weapon/waffe.h"
#include "platform/text.h"
#include "support/user_folder.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landschaft.h"

namespace {

HeadlessBattleConfig Computers(const char16_t* strength, uint32_t seed, int32_t worms = 2) {
  HeadlessBattleConfig c;
  c.level = u"mainmenu.lvl";
  c.seed = seed;
  c.wormsPerTeam = worms;
  HeadlessBattleConfig::Team team;
  team.control = HeadlessBattleConfig::Control::kComputer;
  team.strength = strength;
  c.teams = {team, team};
  return c;
}

CPUSteuerung* Control(HeadlessBattle& battle, const char16_t* name) {
  return dynamic_cast<CPUSteuerung*>(battle.Globals().GetSteuerungListe()->FindByName(name));
}

class CpuBattle : public ::testing::Test {
 protected:
  UserFolder folder;
};

TEST_F(CpuBattle, EachStrengthPlaysToAWinnerAndTheSameSeedPlaysTheSameBattle) {
  for (const char16_t* strength : {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"}) {
    SCOPED_TRACE(platform::U16ToUtf8(strength));
    HeadlessBattleResult first;
    for (int run = 0; run < 2; ++run) {
      HeadlessBattle battle(Computers(strength, 7));
      const HeadlessBattleResult r = battle.Run();
      ASSERT_TRUE(r.started) << platform::U16ToUtf8(r.error);
      EXPECT_TRUE(r.decided) << r.cappedBy;
      EXPECT_FALSE(r.draw);
      EXPECT_GE(r.winner, 0);
      if (run == 0) {
        first = r;
      } else {
        EXPECT_EQ(r.hash, first.hash);
        EXPECT_EQ(r.frames, first.frames);
        EXPECT_EQ(r.healths, first.healths);
      }
    }
    EXPECT_EQ(RoutePlanner::LiveThreads(), 0);
  }
}

TEST_F(CpuBattle, ATurnThatRunsOutWhileTheComputerThinksStopsThePlan) {
  // Half a second a turn: the headless frames run far faster than the planner thinks, so
  // turns end with a plan under way.
  HeadlessBattleConfig config = Computers(u"CPU_MITTEL", 3);
  config.threadedPlanner = true;
  config.roundTime = 0.5;
  config.maxTurns = 12;
  HeadlessBattle battle(config);
  ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
  CPUSteuerung* cpu = Control(battle, u"CPU_MITTEL");
  ASSERT_NE(cpu, nullptr);
  int endedMidPlan = 0;
  int32_t turns = battle.GetLevel().GetTurnCount();
  bool planning = false;
  while (battle.Step()) {
    // One control, so one planner thread at most.
    ASSERT_LE(RoutePlanner::LiveThreads(), 1);
    if (battle.GetLevel().GetTurnCount() != turns) {
      turns = battle.GetLevel().GetTurnCount();
      endedMidPlan += planning;
    }
    planning = cpu->IsPlanning();
  }
  EXPECT_GT(endedMidPlan, 0);
  EXPECT_GE(battle.Result().turns, 12);
}

TEST_F(CpuBattle, ABattleTornDownWhileTheComputerThinksLeavesNoPlannerBehind) {
  // Seed 49 builds a world whose turned stamps once read one row past their tables (found
  // by the sanitizer runs of these battles).
  const struct {
    int frames;
    uint32_t seed;
  } cases[] = {{0, 0}, {1, 1}, {40, 49}};
  bool tornMidPlan = false;
  for (const auto& [frames, first] : cases) {
    SCOPED_TRACE(frames);
    // Torn down at once: the seeds on from the first until one whose first turn walks.
    for (uint32_t seed = first; seed < first + (frames == 0 ? 10u : 1u) && (frames != 0 || !tornMidPlan);
         ++seed) {
      {
        HeadlessBattleConfig config = Computers(u"CPU_SCHWER", seed, 3);
        config.threadedPlanner = true;
        HeadlessBattle battle(config);
        ASSERT_TRUE(battle.Start());
        CPUSteuerung* cpu = Control(battle, u"CPU_SCHWER");
        ASSERT_NE(cpu, nullptr);
        int stepped = 0;
        while (stepped < frames && battle.Step()) ++stepped;
        // A first turn that walks asked for its route plan as it began; it may still be made.
        if (frames == 0) tornMidPlan = cpu->IsPlanning();
      }
      EXPECT_EQ(RoutePlanner::LiveThreads(), 0);
    }
  }
  EXPECT_TRUE(tornMidPlan);
}

TEST_F(CpuBattle, TheComputerAimsOnlyAtWormsInTheBattle) {
  // The level's team slots let fewer worms play than the teams have; the rest never enter
  // the battle and wait where they were made, where no shot should go.
  HeadlessBattleConfig config = Computers(u"CPU_SCHWER", 5, 3);
  config.level = u"rand_level.lvl";
  HeadlessBattle battle(config);
  ASSERT_TRUE(battle.Start());
  CPUSteuerung* cpu = Control(battle, u"CPU_SCHWER");
  ASSERT_NE(cpu, nullptr);
  std::vector<Vector2> playing;
  size_t members = 0;
  for (const Mannschaft* team : battle.Teams()) {
    members += team->Worms().size();
    for (Worm* w : team->PlayOrder()) {
      playing.push_back(*w->GetPosition());
      playing.push_back(w->GetShotPosition(0, false));
    }
  }
  ASSERT_GT(members * 2, playing.size()) << "every member plays: nothing to tell apart";
  while (cpu->GetCandidates().empty() && battle.Step()) {
  }
  ASSERT_FALSE(cpu->GetCandidates().empty());
  for (const ShotCandidate& c : cpu->GetCandidates())
    EXPECT_NE(std::find(playing.begin(), playing.end(), c.to), playing.end()) << c.to.x << "," << c.to.y;
}

TEST_F(CpuBattle, ABattleToldHowManyWormsPlayPlaysThemOnEveryLevel) {
  // The free-game level has no team slots of its own (one worm a team by default) and the
  // campaign's first level slots of its own: both play the count given.
  for (const char16_t* level : {u"rand_level.lvl", u"kampagne\\level01.lvl"}) {
    SCOPED_TRACE(platform::U16ToUtf8(level));
    HeadlessBattleConfig config = Computers(u"CPU_MITTEL", 4, 3);
    config.level = level;
    config.playingWorms = 3;
    HeadlessBattle battle(config);
    ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
    for (const Mannschaft* team : battle.Teams()) EXPECT_EQ(team->PlayOrder().size(), 3u);
  }
}

TEST_F(CpuBattle, TwoWormsEitherSideOfAPillarSettleItWithinAFewTurns) {
  // Seed 102 of the free game stands one worm a side either side of a pillar, where the
  // blows at nobody and the shots into the pillar once went on to the turn cap.
  HeadlessBattleConfig config = Computers(u"CPU_SCHWER", 102, 1);
  config.level = u"rand_level.lvl";
  config.playingWorms = 1;
  config.teams[1].strength = u"CPU_MITTEL";
  HeadlessBattle battle(config);
  const HeadlessBattleResult r = battle.Run();
  ASSERT_TRUE(r.started) << platform::U16ToUtf8(r.error);
  EXPECT_TRUE(r.decided) << r.cappedBy;
  EXPECT_LE(r.turns, 30);
}

TEST_F(CpuBattle, OnCaveWorldsEveryWormStartsInsideTheCaveOnTheGround) {
  // The free game's seeds 2, 7, 12, ... build the cave world.
  for (uint32_t seed : {2u, 7u, 12u, 17u, 22u}) {
    SCOPED_TRACE(seed);
    HeadlessBattleConfig config = Computers(u"CPU_MITTEL", seed, 3);
    config.level = u"rand_level.lvl";
    config.teams.resize(4, config.teams[0]);
    HeadlessBattle battle(config);
    ASSERT_TRUE(battle.Start());
    Welt* world = battle.Globals().GetWelt();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->GetSpawnRule().underRock);
    const Landschaft& land = *world->GetGameLandschaft();
    int worms = 0;
    for (const Mannschaft* team : battle.Teams())
      for (Worm* w : team->PlayOrder()) {
        const Vector2 p = *w->GetPosition();
        const int32_t x = int32_t(p.x), y = int32_t(p.y);
        ++worms;
        // Rock over its head, and ground within a few rows under its feet.
        EXPECT_TRUE(world->IsUnderRock(x, y - int32_t(w->GetSize()->y))) << p.x << "," << p.y;
        bool ground = false;
        for (int32_t r = y; r <= y + 4 && !ground; ++r) ground = land.IsSolidAt(x, r);
        EXPECT_TRUE(ground) << p.x << "," << p.y;
        EXPECT_LT(p.y, world->WaterSurfaceY()) << p.x << "," << p.y;
      }
    // The level's team slots say how many of each team's worms play.
    EXPECT_GE(worms, 8);
  }
}

TEST_F(CpuBattle, WormsInCaveChambersWalkingCannotJoinStillFightItOut) {
  // Seed 62's cave world starts the two teams in chambers walled off by the pillars, where
  // neither can shoot the other: the medium computer teleports over to the easy one's.
  HeadlessBattleConfig config = Computers(u"CPU_MITTEL", 62, 3);
  config.level = u"rand_level.lvl";
  config.teams[1].strength = u"CPU_LEICHT";
  HeadlessBattle battle(config);
  const HeadlessBattleResult r = battle.Run();
  ASSERT_TRUE(r.started) << platform::U16ToUtf8(r.error);
  EXPECT_TRUE(r.decided) << r.cappedBy << " after " << r.turns << " turns";
}

// The computer's worm facing an idle one on a picture of its own: the menu level's world
// cleared and this drawn over its middle, 16 px a character, '#' earth, 'C' where the
// computer's worm stands and 'E' where its enemy does (on the earth under the letter). Its
// turn is begun again on that ground with `weapons` and no walk before the shot.
class CpuArena : public CpuBattle {
 protected:
  static constexpr int32_t kCell = 16;

  // `aims` replaces the control's angles; `idleTurns` turns of its team without progress
  // are booked before the turn begins.
  void Play(const std::vector<std::string>& art, std::vector<std::u16string> weapons,
            std::optional<std::array<double, 3>> aims = std::nullopt, int32_t idleTurns = 0) {
    HeadlessBattleConfig config = Computers(u"CPU_MITTEL", 1, 1);
    config.playingWorms = 1;
    config.teams[1].control = HeadlessBattleConfig::Control::kIdle;
    battle = std::make_unique<HeadlessBattle>(config);
    ASSERT_TRUE(battle->Start()) << platform::U16ToUtf8(battle->Result().error);
    cpu = Control(*battle, u"CPU_MITTEL");
    ASSERT_NE(cpu, nullptr);
    me = battle->Teams()[0]->PlayOrder()[0];
    enemy = battle->Teams()[1]->PlayOrder()[0];
    while (battle->GetLevel().GetActiveWorm() != me && battle->Step()) {
    }
    ASSERT_EQ(battle->GetLevel().GetActiveWorm(), me);
    Landschaft* land = battle->Globals().GetWelt()->GetGameLandschaft();
    // How far above the ground under its feet a worm stands.
    int32_t ground = 0;
    ASSERT_TRUE(land->FindSurfaceY(int32_t(me->GetPosition()->x), int32_t(me->GetPosition()->y), 80, ground));
    const int32_t above = ground - int32_t(me->GetPosition()->y);
    const Rect r = land->GetRect();
    const int32_t left = (r.left + r.right) / 2 - int32_t(art[0].size()) * kCell / 2;
    const int32_t top = (r.top + r.bottom) / 2 - int32_t(art.size()) * kCell;
    auto cell = [&](int32_t x, int32_t y) {
      const int32_t col = (x - left) / kCell, row = (y - top) / kCell;
      if (x < left || y < top || row >= int32_t(art.size()) || col >= int32_t(art[0].size())) return '.';
      return art[size_t(row)][size_t(col)];
    };
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right;) {
        int32_t count = 0;
        uint32_t* row = land->LockedRow(x, y, count);
        if (!row) break;
        for (int32_t i = 0; i < count; ++i) row[i] = cell(x + i, y) == '#' ? 0xFF6B4A2Bu : 0u;
        x += count;
      }
    land->UnlockAll();
    land->Decorations().clear();
    for (size_t row = 0; row < art.size(); ++row)
      for (size_t col = 0; col < art[row].size(); ++col) {
        Worm* w = art[row][col] == 'C' ? me : art[row][col] == 'E' ? enemy : nullptr;
        if (!w) continue;
        *w->GetPosition() = Vector2(float(left + int32_t(col) * kCell + kCell / 2),
                                    float(top + int32_t(row + 1) * kCell - above));
        *w->GetSpeed() = Vector2(0.0f, 0.0f);
      }
    cpu->weapons = std::move(weapons);
    cpu->movement = 0.0;
    if (aims) cpu->angles = *aims;
    if (enemyHealth > 0.0) enemy->SetHealth(enemyHealth);
    if (myHealth > 0.0) me->SetHealth(myHealth);
    cpu->TakeOver(nullptr);
    // The first turn books the enemies' health, each after it a turn without progress.
    for (int32_t turn = 0; turn <= idleTurns; ++turn) cpu->TakeOver(me);
    laidAt = *me->GetPosition();
    for (int frame = 0; frame < 2000 && cpu->GetChosenCandidate() < 0 && battle->Step(); ++frame) {
    }
    if (!expectShot) return;
    ASSERT_GE(cpu->GetChosenCandidate(), 0);
    ASSERT_NE(me->GetWeapon(), nullptr);
  }

  // The turn played out (or the battle over), within a minute of game time.
  void PlayTurnOut() {
    for (int frame = 0; frame < 6000 && battle->GetLevel().GetActiveWorm() == me && battle->Step(); ++frame) {
    }
  }
  // What a worm has left once the damage it has taken this turn is booked.
  static double Left(Worm* w) { return w->GetHealth() - w->GetPendingDamage(); }

  std::unique_ptr<HeadlessBattle> battle;
  CPUSteuerung* cpu = nullptr;
  Worm* me = nullptr;
  Worm* enemy = nullptr;
  Vector2 laidAt;
  // The enemy's and its own health when the turns begin (0: as they start), and whether a
  // shot is to be chosen (else the turn may end without one).
  double enemyHealth = 0.0;
  double myHealth = 0.0;
  bool expectShot = true;
};

TEST_F(CpuArena, BesideItsEnemyItLaysDynamiteAndWalksOutOfItsReachBeforeItGoesOff) {
  // A rocket at the enemy a step away would go off within its own blast; the dynamite goes
  // off once the worm has walked away, which the open floor behind it lets it do in time.
  Play({"#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#...................CE.........#",  //
        "################################"},
       {u"Bazooka", u"Dynamit"});
  const ShotCandidate& chosen = cpu->GetCandidates()[size_t(cpu->GetChosenCandidate())];
  EXPECT_EQ(me->GetWeapon()->GetName(), u"Dynamit");
  EXPECT_EQ(chosen.kind, ShotKind::kAtFeet);
  EXPECT_GT(chosen.score, 0.0);
  const double health = Left(me), enemyHealth = Left(enemy);
  PlayTurnOut();
  EXPECT_LT(Left(enemy), enemyHealth - 40.0);
  EXPECT_EQ(Left(me), health);
  // Out of the blast's reach (65 px from the body's rim) of where it laid the charge.
  EXPECT_GT((*me->GetPosition() - laidAt).Length(), 65.0f + float(me->GetEigenschaften().radius));
}

TEST_F(CpuArena, OnAnOpenLineTheRocketBeatsTheDynamite) {
  Play({"#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#..............................#",  //
        "#.......C...............E......#",  //
        "################################"},
       {u"Bazooka", u"Dynamit"});
  EXPECT_EQ(me->GetWeapon()->GetName(), u"Bazooka");
  // The charge reaches nobody from here: it is not among the shots worth taking.
  for (const ShotCandidate& c : cpu->GetCandidates()) {
    if (c.kind == ShotKind::kAtFeet) {
      EXPECT_LE(c.score, 0.0);
    }
  }
}

TEST_F(CpuArena, PressedAgainstTheWallBetweenItAndItsEnemyItStepsBackAndDigsClearOfItself) {
  // Long without progress, the easy worm at the end of a low tunnel has its enemy above and
  // beyond the rock: every rocket it may aim from there goes off in its own blast. It walks
  // back along the tunnel to where a rocket into the rock towards the enemy goes off clear
  // of it, and fires it.
  ASSERT_NO_FATAL_FAILURE(Play({"################################",  //
                                "################################",  //
                                "#######.......##################",  //
                                "#######....E..##################",  //
                                "###############.################",  //
                                "################################",  //
                                "################################",  //
                                "#################..............#",  //
                                "#################C.............#",  //
                                "################################"},
                               {u"Bazooka"}, std::array<double, 3>{-30.0, 80.0, 10.0},
                               CPUSteuerung::kIdleTurnsBeforeDeepDig));
  const ShotCandidate& chosen = cpu->GetCandidates()[size_t(cpu->GetChosenCandidate())];
  const Vector2 centre = *me->GetPosition() + me->GetPersonEigenschaften().centre;
  EXPECT_GT((*me->GetPosition() - laidAt).Length(), 30.0f);
  EXPECT_LT((chosen.impact - *enemy->GetPosition()).Length(),
            (*me->GetPosition() - *enemy->GetPosition()).Length() - float(CPUSteuerung::kDigProgress));
  EXPECT_GT((chosen.impact - centre).Length(), 60.0f);
  const double health = Left(me);
  PlayTurnOut();
  EXPECT_EQ(Left(me), health);
}

TEST_F(CpuArena, LongWithoutProgressTheEasyWormShootsDownIntoThePitItsEnemyHidesIn) {
  // The enemy at the bottom of a pit beside the easy worm's ledge lies steeper below it than
  // the easy angles go: its rifle, aimed at the steepest of them, hits the pit's wall. Long
  // without progress it aims at any angle on its own steps and shoots down into the pit.
  const std::vector<std::string> art = {"#..............................#",  //
                                        "#..............................#",  //
                                        "#..............................#",  //
                                        "#.........C....................#",  //
                                        "###########...##################",  //
                                        "###########...##################",  //
                                        "###########...##################",  //
                                        "###########..E##################",  //
                                        "################################"};
  const std::array<double, 3> easy{-30.0, 80.0, 10.0};
  // A turn earlier it still keeps to its angles.
  ASSERT_NO_FATAL_FAILURE(Play(art, {u"Gewehr"}, easy, CPUSteuerung::kIdleTurnsBeforeWideAim - 1));
  EXPECT_GE(cpu->GetCandidates()[size_t(cpu->GetChosenCandidate())].angle, easy[0] - 1e-9);
  ASSERT_NO_FATAL_FAILURE(Play(art, {u"Gewehr"}, easy, CPUSteuerung::kIdleTurnsBeforeWideAim));
  const ShotCandidate& chosen = cpu->GetCandidates()[size_t(cpu->GetChosenCandidate())];
  // Aimed steeper down than the easy angles go, straight at the enemy's body.
  EXPECT_LT(chosen.angle, easy[0]);
  EXPECT_LT(chosen.error, 1.0);
  EXPECT_GT(chosen.score, 0.0);
  const double enemyHealth = Left(enemy);
  PlayTurnOut();
  EXPECT_LT(Left(enemy), enemyHealth);
}

TEST_F(CpuArena, LongWithoutProgressItTakesTheShotThatWinsTheBattleWhatItCostsItself) {
  // The last enemy stands so near that a rocket at it goes off within the shooter's own
  // blast: it costs the shooter more than it does the enemy, so it is no shot to take in
  // the run of a battle. Long without progress, with the enemy weak enough to die of it (and
  // the shooter strong enough to live), it wins the battle and is taken; not before, and not
  // when it would kill the shooter too, the last of its side: that is no win.
  const std::vector<std::string> art = {"################################",  //
                                        "################################",  //
                                        "#############.....##############",  //
                                        "#############.....##############",  //
                                        "#############.C.E.##############",  //
                                        "################################"};
  const struct {
    int32_t idleTurns;
    double enemyHealth, myHealth;
    bool takes;
  } cases[] = {
      {CPUSteuerung::kIdleTurnsBeforeWideAim, 10.0, 100.0, true},
      {CPUSteuerung::kIdleTurnsBeforeWideAim - 1, 10.0, 100.0, false},
      {CPUSteuerung::kIdleTurnsBeforeWideAim, 10.0, 10.0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.idleTurns << " idle turns, enemy at " << k.enemyHealth
                                    << ", itself at " << k.myHealth);
    enemyHealth = k.enemyHealth;
    myHealth = k.myHealth;
    expectShot = false;
    ASSERT_NO_FATAL_FAILURE(Play(art, {u"Bazooka"}, std::nullopt, k.idleTurns));
    const int32_t chosen = cpu->GetChosenCandidate();
    const bool hits = chosen >= 0 && cpu->GetCandidates()[size_t(chosen)].enemyDamage > 0.0;
    EXPECT_EQ(hits, k.takes);
    if (!k.takes) continue;
    EXPECT_GT(cpu->GetCandidates()[size_t(chosen)].ownDamage, 0.0);
    PlayTurnOut();
    EXPECT_TRUE(battle->Result().decided);
    EXPECT_GT(Left(me), 0.0);
    EXPECT_LE(Left(enemy), 0.0);
  }
}

TEST_F(CpuArena, LongWithoutProgressItLosesNoMoreToItsOwnDigThanItsChoiceReckonedWith) {
  // Walled in a low pocket with its enemy in the one above, long without progress, with
  // nothing but a flame thrower: a spray at the roof lands flame after flame where the first
  // did, each within reach of its own body. Whatever it takes, what the turn costs it is no
  // more than the shot's choice reckoned with.
  ASSERT_NO_FATAL_FAILURE(Play({"################################",  //
                                "################################",  //
                                "##########...###################",  //
                                "##########.E.###################",  //
                                "################################",  //
                                "################################",  //
                                "##########...###################",  //
                                "##########.C.###################",  //
                                "################################"},
                               {u"Flammenwerfer"}, std::nullopt, CPUSteuerung::kIdleTurnsBeforeDeepDig));
  const double health = Left(me);
  double reckoned = 0.0;
  for (int frame = 0; frame < 6000 && battle->GetLevel().GetActiveWorm() == me && battle->Step(); ++frame)
    if (cpu->GetMode() == CPUSteuerung::kAimAndFire && cpu->GetChosenCandidate() >= 0)
      reckoned = std::max(reckoned, cpu->GetCandidates()[size_t(cpu->GetChosenCandidate())].ownDamage);
  EXPECT_GE(Left(me), health - reckoned - 1.0) << "reckoned with " << reckoned;
}

}  // namespace
