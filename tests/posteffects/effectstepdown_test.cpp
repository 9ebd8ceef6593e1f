// The effects' step-down driven by given frame times: when it steps down and back up, how
// long it holds a step, and how the wait before a step up grows when one does not hold.
#include "posteffects/effectstepdown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

struct Change {
  double at;
  int32_t step;
};

// Frames of the time `frame` gives for the step drawn, for `seconds`; every change of step
// with the time it came at.
std::vector<Change> Play(EffectStepDown& stepper, double seconds, const std::function<double(int32_t)>& frame,
                         double start = 0.0) {
  std::vector<Change> changes;
  double t = start;
  int32_t step = stepper.Step();
  while (t < start + seconds) {
    const double dt = frame(step);
    t += dt;
    const int32_t next = stepper.Feed(dt);
    if (next != step) changes.push_back({t, next});
    step = next;
  }
  return changes;
}

// A step-down with two steps below the first.
EffectStepDown TwoSteps() {
  EffectStepDown::Settings settings;
  settings.lowest = 2;
  return EffectStepDown(settings);
}

std::function<double(int32_t)> Steady(double dt) {
  return [dt](int32_t) { return dt; };
}

TEST(EffectStepDown, StepsDownUnderLongFramesOneHeldStepAtATimeAndNoLowerThanTheLowest) {
  EffectStepDown stepper = TwoSteps();
  const std::vector<Change> changes = Play(stepper, 30.0, Steady(0.040));
  ASSERT_EQ(changes.size(), 2u);
  // The first step is held from the start; each later one two seconds, judged by whole
  // windows of the new step.
  EXPECT_NEAR(changes[0].at, 2.0, 0.1);
  EXPECT_EQ(changes[0].step, 1);
  EXPECT_NEAR(changes[1].at, 4.0, 0.1);
  EXPECT_EQ(changes[1].step, 2);
  EXPECT_EQ(stepper.Step(), stepper.GetSettings().lowest);
}

TEST(EffectStepDown, FramesThatAreNotLongOnAverageKeepEveryStep) {
  struct Case {
    const char* name;
    std::function<double(int32_t)> frame;
  };
  int n = 0;
  const Case cases[] = {
      {"sixty a second", Steady(1.0 / 60.0)},
      {"just short", Steady(0.0195)},
      // A stall of a tenth of a second every second in frames at sixty a second: 18 ms on
      // average.
      {"a stall a second", [&n](int32_t) { return ++n % 60 == 0 ? 0.1 : 1.0 / 60.0; }},
      {"no time", Steady(0.0)},
  };
  for (const Case& c : cases) {
    EffectStepDown stepper;
    double t = 0.0;
    for (int i = 0; i < 5000 && t < 20.0; ++i) {
      const double dt = c.frame(stepper.Step());
      t += dt;
      EXPECT_EQ(stepper.Feed(dt), 0) << c.name << " at " << t;
    }
  }
  // Times that are no frame time are left out.
  EffectStepDown stepper;
  for (double dt : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    for (int i = 0; i < 100; ++i) stepper.Feed(dt);
  EXPECT_EQ(Play(stepper, 1.9, Steady(0.040)).size(), 0u) << "two seconds held from the first real frame";
}

TEST(EffectStepDown, StepsBackUpAfterFiveSecondsWithRoomButNotWithFramesThatOnlyJustFit) {
  EffectStepDown stepper = TwoSteps();
  Play(stepper, 10.0, Steady(0.040));
  ASSERT_EQ(stepper.Step(), 2);
  // Frames that fit but leave no room (over three quarters of a long frame) keep the step.
  EXPECT_TRUE(Play(stepper, 30.0, Steady(0.017)).empty());
  // With room: one step up after five seconds of it, the next five seconds later.
  const std::vector<Change> up = Play(stepper, 20.0, Steady(1.0 / 80.0), 40.0);
  ASSERT_EQ(up.size(), 2u);
  EXPECT_NEAR(up[0].at, 45.0, 1.1);
  EXPECT_EQ(up[0].step, 1);
  EXPECT_NEAR(up[1].at - up[0].at, 5.0, 0.2);
  EXPECT_EQ(up[1].step, 0);
}

// Frames held to sixty a second by the main loop's cap last a sixtieth of a second however
// little of it they take: room is judged by the time they took, long frames by their whole
// time.
TEST(EffectStepDown, AFrameRateHeldToACapStepsBackUpByTheTimeItsFramesTook) {
  struct Case {
    const char* name;
    double seconds, busy;
    int32_t stepAfter;
  };
  const Case cases[] = {
      {"capped, half the frame taken", 1.0 / 60.0, 0.008, 0},
      {"capped, three quarters of a long frame taken", 1.0 / 60.0, 0.0149, 0},
      {"capped, the whole frame taken", 1.0 / 60.0, 1.0 / 60.0, 2},
      {"a busy time over the frame's counts as the frame's", 1.0 / 60.0, 0.5, 2},
      {"a busy time that is no time counts as the frame's", 1.0 / 60.0,
       std::numeric_limits<double>::quiet_NaN(), 2},
      // Frames that take little but come late (the processor given to others) still step
      // down: the player sees them late.
      {"long frames that took little", 0.040, 0.005, 2},
  };
  for (const Case& c : cases) {
    EffectStepDown stepper = TwoSteps();
    Play(stepper, 10.0, Steady(0.040));
    ASSERT_EQ(stepper.Step(), 2) << c.name;
    double t = 0.0;
    while (t < 30.0) {
      t += c.seconds;
      stepper.Feed(c.seconds, c.busy);
    }
    EXPECT_EQ(stepper.Step(), c.stepAfter) << c.name;
  }
}

// Frames that are long at one step and have room at the next: each step up is undone, and the
// wait before the next doubles up to 80 s, so the steps change ever more rarely.
TEST(EffectStepDown, AStepUpThatIsUndoneDoublesTheWaitUpToItsLimit) {
  EffectStepDown stepper;
  auto frame = [](int32_t step) { return step == 0 ? 0.030 : 0.012; };
  const std::vector<Change> changes = Play(stepper, 600.0, frame);
  ASSERT_GE(changes.size(), 6u);
  EXPECT_NEAR(changes[0].at, 2.0, 0.1);
  // Each step up comes after the wait with room (the hold is shorter), and is undone two
  // seconds later (its step held that long).
  std::vector<double> waits;
  for (size_t i = 1; i + 1 < changes.size(); i += 2) {
    ASSERT_EQ(changes[i].step, 0);
    ASSERT_EQ(changes[i + 1].step, 1);
    waits.push_back(changes[i].at - changes[i - 1].at);
    EXPECT_NEAR(changes[i + 1].at - changes[i].at, 2.0, 0.1);
  }
  const std::vector<double> expected = {5.0, 10.0, 20.0, 40.0, 80.0, 80.0};
  ASSERT_GE(waits.size(), expected.size());
  // Windows are judged whole: a wait ends with the window that completes it.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(waits[i], expected[i], 0.02 * expected[i] + 0.1) << "wait " << i;
  EXPECT_DOUBLE_EQ(stepper.UpWait(), 80.0);
}

TEST(EffectStepDown, AStepUpThatHoldsBringsTheWaitBackAndResetStartsOver) {
  EffectStepDown stepper = TwoSteps();
  bool heavy = true;
  auto frame = [&heavy](int32_t step) { return step == 0 && heavy ? 0.030 : 0.012; };
  Play(stepper, 40.0, frame);
  ASSERT_GT(stepper.UpWait(), 5.0);
  // The scene grows lighter: the next step up holds, and the wait is the first again.
  heavy = false;
  Play(stepper, 200.0, frame);
  EXPECT_EQ(stepper.Step(), 0);
  EXPECT_DOUBLE_EQ(stepper.UpWait(), 5.0);

  // Restart forgets the window being filled (a screen between), not the step.
  Play(stepper, 10.0, Steady(0.040));
  ASSERT_EQ(stepper.Step(), 2);
  stepper.Feed(0.9);
  stepper.Restart();
  stepper.Feed(0.2);
  EXPECT_EQ(stepper.Step(), 2);
  // Reset: step 0, held from the start again.
  stepper.Reset();
  EXPECT_EQ(stepper.Step(), 0);
  EXPECT_TRUE(Play(stepper, 1.9, Steady(0.040)).empty());
}

}  // namespace
