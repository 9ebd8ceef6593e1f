// The first scene's battle driven by the main loop on a machine that draws slowly: every
// render takes 50 ms of the clock, so a pass of the loop takes about 51 ms. The battle's turn
// clock must still run with the wall clock, not at a fifth of its pace.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/level.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "support/engine_run.h"
#include "support/menu_battle.h"

namespace {

constexpr uint64_t kRenderMicros = 50000, kPassMicros = 1000;

}  // namespace

TEST(SlowFrames, AFortyFiveSecondTurnTakesFortyFiveSecondsOfTheClock) {
  EngineRun run;
  MainMenu menu(run.globals, &run.context);
  ASSERT_NE(menu.GetBattle(), nullptr) << "the menu world (KRUMBOLT_GOB)";
  int renders = 0, updates = 0;
  // Once the measured turn runs: the clock's count at the frame timer's tick of the pass whose
  // update ended it.
  const Level* measured = nullptr;
  const Worm* first = nullptr;
  uint64_t ended = 0;
  run.loop->updateScene = [&] {
    ++updates;
    menu.Update();
    if (measured && !ended && (measured->GetActiveWorm() != first || measured->IsTurnLatched()))
      ended = run.context.timer->now;
  };
  run.loop->renderScene = [&] {
    ++renders;
    menu.Render();
    run.clock.counter += kRenderMicros;
  };
  run.loop->updateMusic = [&] { menu.UpdateMusic(); };
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(run.Pass(kPassMicros));
  // Two players at one keyboard, neither of whom touches anything, so each turn runs out on
  // its clock.
  ASSERT_TRUE(StartMenuBattle(menu, MenuBattle::kHotSeat, 1));
  ASSERT_TRUE(run.Pass(kPassMicros));
  MenuBattle& battle = *menu.GetBattle();
  ASSERT_TRUE(battle.IsRunning());
  Level& level = battle.GetLevel();
  level.SetRoundTime(45.0);

  // The first turn, once its clock runs (the worms first come down), is set to 45 s; from
  // the last tick of the frame timer on, the clock's time until an update ends the turn is
  // measured.
  first = level.GetActiveWorm();
  ASSERT_NE(first, nullptr);
  double before = level.GetTurnTimeLeft();
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(run.Pass(kPassMicros));
    if (level.GetTurnTimeLeft() < before) break;
    before = level.GetTurnTimeLeft();
  }
  ASSERT_LT(level.GetTurnTimeLeft(), before) << "the turn clock runs";
  level.SetTurnTimeLeft(45.0);
  measured = &level;
  const uint64_t start = run.context.timer->now;
  const int rendersBefore = renders, updatesBefore = updates;
  int passes = 0;
  while (!ended && passes < 5000) {
    ASSERT_TRUE(run.Pass(kPassMicros));
    ++passes;
  }
  ASSERT_NE(ended, 0u) << "the turn ends";
  const double seconds = double(ended - start) / 1e6;
  // Within one frame of the clock (a pass: its render and its own millisecond).
  EXPECT_NEAR(seconds, 45.0, double(kRenderMicros + kPassMicros) / 1e6);
  // Nearly every pass drew a frame, each after five or six updates of 0.01 s at most.
  EXPECT_GE(renders - rendersBefore, passes - 20);
  EXPECT_GE(updates - updatesBefore, (passes - 20) * 5);
  EXPECT_LE(updates - updatesBefore, passes * 6);
}
