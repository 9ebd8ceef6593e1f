/*
 * Tests FrameTimer against FakeClock, whose frequency, counter and tick count the test advances by
 * hand before each Tick. Each Tick measures the time since the previous reading and splits it into
 * equal steps of at most kMaxStep, covering at most kMaxPassTime of game time. NextStep then walks
 * the remaining steps. speed scales game time, paused and focusPaused stop it, and real time keeps
 * counting throughout.
 */
#include "engine/core/frametimer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A clock the test winds by hand.
class FakeClock final : public TimerClock {
 public:
  // When false, QueryFrequency reports no counter and the timer falls back to TickCount.
  bool hasCounter = true;
  // At a frequency of 1000000 each count is one microsecond, so adding 4000 means 0.004 s.
  uint64_t frequency = 1000000;
  uint64_t counter = 5000;
  // Tick counts are read as milliseconds: adding 3 gives a step of 0.003 s.
  uint32_t ticks = 100;

  bool QueryFrequency(uint64_t& f) override {
    f = frequency;
    return hasCounter;
  }
  uint64_t QueryCounter() override { return counter; }
  uint32_t TickCount() override { return ticks; }
};

}  // namespace

TEST(FrameTimer, SpeedScalesTheGameStepAndBothStepsAreLimited) {
  FakeClock clock;
  FrameTimer timer(&clock);
  EXPECT_TRUE(timer.usesPerformanceCounter);
  timer.speed = 2.0;
  clock.counter += 4000;  // 0.004 s
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.realStep, 0.004);
  EXPECT_DOUBLE_EQ(timer.gameStep, 0.008);
  clock.counter += 8000;  // 0.008 s: the game step is limited, its total is not
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.gameStep, 0.01);
  // At speed 2 the passes of 0.004 s and 0.008 s add 0.008 and 0.016 to the game total, the full
  // scaled time, although the step reported was 0.01.
  EXPECT_DOUBLE_EQ(timer.gameTotal, 0.008 + 0.016);
  clock.counter += 500000;  // a frame of 0.5 s: steps of 0.01 s for at most 0.1 s of it
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.realStep, 0.01);
  EXPECT_EQ(timer.steps, 10);
  // Real time counts the whole 0.5 s, although the game steps cover only 0.1 s of it.
  EXPECT_DOUBLE_EQ(timer.realTotal, 0.004 + 0.008 + 0.5);
}

// A pass is cut into as few equal steps as keep each within 0.01 s; the game time of all of
// them is the pass's length, up to 0.1 s a pass.
TEST(FrameTimer, ALongPassBecomesEqualStepsOfAtMostAHundredthOfASecond) {
  struct Case {
    uint64_t micros;
    int steps;
    double step;
  };
  // 25000 counts need ceil(2.5) = 3 steps of about 0.00833 s. 250000 counts are first cut to 0.1
  // s, then split into 10 steps of 0.01 s.
  const Case cases[] = {
      {0, 1, 0.0},        {7000, 1, 0.007},      {10000, 1, 0.01},    {10001, 2, 0.0050005},
      {20000, 2, 0.01},   {25000, 3, 0.025 / 3}, {50000, 5, 0.01},    {99000, 10, 0.0099},
      {100000, 10, 0.01}, {250000, 10, 0.01},    {3000000, 10, 0.01},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    FrameTimer timer(&clock);
    clock.counter += c.micros;
    timer.Tick();
    EXPECT_EQ(timer.steps, c.steps) << c.micros;
    EXPECT_NEAR(timer.realStep, c.step, 1e-12) << c.micros;
    EXPECT_DOUBLE_EQ(timer.gameStep, timer.realStep) << c.micros;
    double game = timer.gameStep;
    // Tick already gave the first step, so NextStep is called steps - 1 times.
    for (int i = 1; i < timer.steps; ++i) {
      timer.NextStep();
      EXPECT_LE(timer.gameStep, FrameTimer::kMaxStep);
      game += timer.gameStep;
    }
    EXPECT_NEAR(game, std::min(c.micros / 1e6, FrameTimer::kMaxPassTime), 1e-12) << c.micros;
    EXPECT_NEAR(timer.gameTotal, game, 1e-12) << c.micros;
    EXPECT_DOUBLE_EQ(timer.realTotal, c.micros / 1e6) << c.micros;
  }
}

TEST(FrameTimer, APauseSetDuringAPassHoldsForItsLaterSteps) {
  FakeClock clock;
  FrameTimer timer(&clock);
  clock.counter += 40000;
  timer.Tick();
  ASSERT_EQ(timer.steps, 4);
  timer.NextStep();
  // The pause is set after the second step, so the last two steps add no game time and gameTotal
  // stays at the 0.02 of the first two.
  timer.paused = true;
  timer.NextStep();
  EXPECT_EQ(timer.gameStep, 0.0);
  EXPECT_DOUBLE_EQ(timer.realStep, 0.01);
  timer.NextStep();
  EXPECT_DOUBLE_EQ(timer.gameTotal, 0.02);
}

TEST(FrameTimer, PausesStopTheGameClockButNotTheRealOne) {
  FakeClock clock;
  FrameTimer timer(&clock);
  clock.counter += 3000;
  timer.Tick();
  double gameTotal = timer.gameTotal;
  for (int which = 0; which < 2; ++which) {
    timer.paused = which == 0;
    timer.focusPaused = which == 1;
    clock.counter += 5000;
    timer.Tick();
    EXPECT_EQ(timer.gameStep, 0.0);
    EXPECT_EQ(timer.gameTotal, gameTotal);
    EXPECT_DOUBLE_EQ(timer.realStep, 0.005);
  }
  // 0.003 + 0.005 + 0.005: both paused ticks still count real time.
  EXPECT_DOUBLE_EQ(timer.realTotal, 0.013);
  // Regaining the focus does not end the player's pause.
  timer.paused = true;
  timer.focusPaused = false;
  clock.counter += 5000;
  timer.Tick();
  EXPECT_EQ(timer.gameStep, 0.0);
}

TEST(FrameTimer, FallsBackToTheTickCountAcrossItsWrap) {
  FakeClock clock;
  clock.hasCounter = false;
  // The tick count starts six below the 32-bit wrap, so adding 3 and then 7 crosses zero, and the
  // unsigned difference still gives 7 ms.
  clock.ticks = 0xFFFFFFFA;
  FrameTimer timer(&clock);
  EXPECT_FALSE(timer.usesPerformanceCounter);
  clock.ticks += 3;
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.realStep, 0.003);
  clock.ticks += 7;  // wraps past zero
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.realStep, 0.007);
  clock.ticks += 40;
  timer.Tick();
  // The 40 ms pass is stepped as 0.01 s, but realTotal adds it in full: 0.003 + 0.007 + 0.04 =
  // 0.05.
  EXPECT_DOUBLE_EQ(timer.realStep, 0.01);
  EXPECT_DOUBLE_EQ(timer.realTotal, 0.05);
}

TEST(FrameTimer, ACounterThatStepsBackGivesAZeroStep) {
  FakeClock clock;
  FrameTimer timer(&clock);
  clock.counter -= 1000;
  timer.Tick();
  EXPECT_EQ(timer.realStep, 0.0);
  EXPECT_EQ(timer.gameStep, 0.0);
  EXPECT_EQ(timer.realTotal, 0.0);
  clock.counter += 2000;
  timer.Tick();
  // The step is measured from 4000, the backward reading, not from 5000, so that reading became
  // the new reference.
  EXPECT_DOUBLE_EQ(timer.realStep, 0.002);
}
