// The computer strengths in order on the shipped content: over a few seeds of the menu
// level, each battle played in both orders, the stronger of two neighbouring strengths wins
// more of the battles than the weaker; and the hard computer beats a careless player (the
// battle's own script, which aims and charges a little differently each turn).
#include <gtest/gtest.h>

#include <vector>

#include "battle/headlessbattle.h"
#include "platform/text.h"
#include "support/user_folder.h"

namespace {

HeadlessBattleConfig Battle(uint32_t seed, HeadlessBattleConfig::Team first,
                            HeadlessBattleConfig::Team second) {
  HeadlessBattleConfig c;
  c.level = u"mainmenu.lvl";
  c.seed = seed;
  c.wormsPerTeam = 2;
  c.teams = {first, second};
  return c;
}

HeadlessBattleConfig::Team Computer(const char16_t* strength) {
  HeadlessBattleConfig::Team t;
  t.control = HeadlessBattleConfig::Control::kComputer;
  t.strength = strength;
  return t;
}

struct Tally {
  int stronger = 0;
  int weaker = 0;
  int neither = 0;
};

// Every seed in both orders: team 0 is the stronger side first, the weaker second.
Tally Play(const HeadlessBattleConfig::Team& stronger, const HeadlessBattleConfig::Team& weaker,
           const std::vector<uint32_t>& seeds) {
  Tally t;
  for (uint32_t seed : seeds)
    for (int order = 0; order < 2; ++order) {
      HeadlessBattle battle(order == 0 ? Battle(seed, stronger, weaker) : Battle(seed, weaker, stronger));
      const HeadlessBattleResult r = battle.Run();
      EXPECT_TRUE(r.started) << platform::U16ToUtf8(r.error);
      if (!r.decided || r.winner < 0)
        ++t.neither;
      else if ((r.winner == 0) == (order == 0))
        ++t.stronger;
      else
        ++t.weaker;
    }
  return t;
}

class CpuStrength : public ::testing::Test {
 protected:
  UserFolder folder;
};

// One test per pair, so that they may run side by side.
TEST_F(CpuStrength, MediumWinsMoreThanEasy) {
  const Tally t = Play(Computer(u"CPU_MITTEL"), Computer(u"CPU_LEICHT"), {1, 2, 3, 4, 5});
  EXPECT_GT(t.stronger, t.weaker) << t.stronger << " won, " << t.weaker << " lost, " << t.neither
                                  << " neither";
}

// The menu level's lake and sea decide some battles by a worm knocked into the water early,
// whoever is stronger, and with two worms a side the team that shoots first wins many of
// them: these two strengths, closer to each other (the hard computer wins about three in
// four of their battles here), are told apart over thirty seeds, where ten could come out
// even by chance.
TEST_F(CpuStrength, HardWinsMoreThanMedium) {
  std::vector<uint32_t> seeds;
  for (uint32_t s = 1; s <= 30; ++s) seeds.push_back(s);
  const Tally t = Play(Computer(u"CPU_SCHWER"), Computer(u"CPU_MITTEL"), seeds);
  EXPECT_GT(t.stronger, t.weaker) << t.stronger << " won, " << t.weaker << " lost, " << t.neither
                                  << " neither";
}

TEST_F(CpuStrength, TheHardComputerBeatsACarelessPlayer) {
  HeadlessBattleConfig::Team careless;
  careless.control = HeadlessBattleConfig::Control::kScripted;
  const Tally t = Play(Computer(u"CPU_SCHWER"), careless, {1, 2, 3});
  EXPECT_GE(t.stronger, 5) << t.stronger << " won, " << t.weaker << " lost, " << t.neither << " neither";
}

}  // namespace
