// Computer opponents in whole battles on the shipped content: each strength plays its
// battle to a winner and the same seed plays it the same way again; with the planner on
// its own thread, a turn that runs out while the computer thinks and a battle torn down
// while it thinks both stop and join the plan, and no planner thread outlives a battle.
#include <gtest/gtest.h>

#include "battle/computer/cpusteuerung.h"
#include "battle/computer/routeplanner.h"
#include "battle/control/steuerungliste.h"
#include "battle/headlessbattle.h"
#include "engine/core/myglobals.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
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

}  // namespace
