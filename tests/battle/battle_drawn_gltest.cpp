// A battle of computer teams played with its world drawn on OpenGL offscreen, where the smoke,
// sparks and splashes are made, plays as it does on the null device, where they are not.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/headlessbattle.h"
#include "engine/core/myglobals.h"
#include "objects/particles/partikelliste.h"
#include "platform/text.h"
#include "support/user_folder.h"

TEST(BattleDrawn, PlaysAsTheBattleNobodySees) {
  UserFolder folder;
  HeadlessBattleResult results[2];
  size_t mostLooks[2] = {0, 0};
  for (int drawn = 0; drawn < 2; ++drawn) {
    HeadlessBattleConfig config;
    config.level = u"mainmenu.lvl";
    config.seed = 3;
    config.wormsPerTeam = 2;
    config.openGL = drawn == 1;
    HeadlessBattle battle(config);
    ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
    const PartikelListe& particles = *battle.Globals().GetPartikelListe();
    EXPECT_EQ(particles.LooksSimulated(), drawn == 1);
    battle.onFrame = [&](HeadlessBattle&) {
      mostLooks[drawn] = std::max(mostLooks[drawn], particles.LookList().size());
    };
    results[drawn] = battle.Run();
  }
  EXPECT_EQ(mostLooks[0], 0u);
  EXPECT_GT(mostLooks[1], 0u);
  EXPECT_TRUE(results[0].decided);
  EXPECT_EQ(results[1].hash, results[0].hash);
  EXPECT_EQ(results[1].turns, results[0].turns);
  EXPECT_EQ(results[1].frames, results[0].frames);
  EXPECT_EQ(results[1].healths, results[0].healths);
}
