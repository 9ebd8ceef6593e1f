// Passes of the main loop on the Null device: the render cap, lost and reset devices, quit.
#include "engine/core/mainloop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/apicontext.h"
#include "engine/core/resetobjekt.h"
#include "engine/graphics/apigraphics.h"
#include "platform/window.h"
#include "support/engine_run.h"
#include "support/null_engine.h"

namespace {

struct Loop : ::testing::Test {
  void SetUp() override {
    platform::ClearMessages();
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
    context.graphics = graphics.get();
    context.timer = std::make_unique<FrameTimer>(&clock);
    loop = std::make_unique<MainLoop>(context);
    loop->updateScene = [this] { ++updates; };
    loop->renderScene = [this] { ++renders; };
    loop->updateMusic = [this] { ++music; };
  }
  void TearDown() override { platform::ClearMessages(); }

  // One pass after the clock moved on by the given microseconds.
  void PassAfter(uint64_t micros) {
    clock.counter += micros;
    ASSERT_TRUE(loop->Pass());
  }

  APIContext context;
  ManualClock clock;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<MainLoop> loop;
  int updates = 0, renders = 0, music = 0;
};

}  // namespace

TEST_F(Loop, RendersOnlyWhenTheAccumulatorExceedsASixtiethOfASecond) {
  loop->renderAccumulator = 1.0 / 60.0;
  loop->RenderStep();  // the timer's real step is still 0
  EXPECT_EQ(renders, 0);
  loop->renderAccumulator = 0.0;
  // Passes of 10 ms: the second reaches 0.02 s and renders; the excess is dropped.
  PassAfter(10000);
  EXPECT_EQ(renders, 0);
  PassAfter(10000);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(loop->renderAccumulator, 0.0);
  // A pass of half a second updates in ten steps of 0.01 s (the most a pass takes) and
  // renders at once.
  PassAfter(500000);
  EXPECT_EQ(updates, 12);
  EXPECT_EQ(renders, 2);
  // A pass of 15 ms: two steps, not yet a render.
  PassAfter(15000);
  EXPECT_EQ(updates, 14);
  EXPECT_EQ(renders, 2);
  PassAfter(1000);
  EXPECT_EQ(renders, 2);
  PassAfter(1000);
  EXPECT_EQ(renders, 3);
  // The music step runs once on every pass.
  EXPECT_EQ(music, 6);
  // Passes of 1 ms: updates every pass, a render every 17th.
  for (int i = 0; i < 34; ++i) PassAfter(1000);
  EXPECT_EQ(updates, 50);
  EXPECT_EQ(renders, 5);
}

TEST_F(Loop, ALostDeviceSkipsPassesAndOneThatNeedsAResetIsReset) {
  struct Counter final : ResetObjekt {
    int lost = 0, reset = 0;
    void OnLostDevice() override { ++lost; }
    void OnResetDevice() override { ++reset; }
  } counter;
  graphics->RegisterResetObjekt(&counter);
  graphics->GetDevice()->ForceStatus(platform::DeviceStatus::Lost);
  PassAfter(20000);
  PassAfter(20000);
  EXPECT_EQ(updates + renders + music, 0);
  graphics->GetDevice()->ForceStatus(platform::DeviceStatus::NeedsReset);
  PassAfter(20000);
  EXPECT_EQ(counter.lost, 1);
  EXPECT_EQ(counter.reset, 1);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(music, 1);
  EXPECT_EQ(graphics->GetDevice()->TestCooperativeLevel(), platform::DeviceStatus::Ok);
  // The first pass that updates again makes up the time since the last one, as long passes
  // do (four passes of 20 ms: eight steps).
  PassAfter(20000);
  EXPECT_EQ(updates, 8);
  // A reset that fails ends the loop.
  graphics->GetDevice()->ForceStatus(platform::DeviceStatus::NeedsReset);
  graphics->GetDevice()->FailResets(true);
  EXPECT_FALSE(loop->Pass());
  EXPECT_FALSE(context.running);
  graphics->UnregisterResetObjekt(&counter);
}

TEST_F(Loop, MessagesComeFirstAndQuitEndsWithItsCode) {
  platform::WindowMessage move;
  move.type = platform::MessageType::MouseMove;
  platform::PostMessage(move);
  platform::PostQuitMessage(7);
  PassAfter(20000);
  EXPECT_EQ(updates, 0);  // the pass dispatched the message
  EXPECT_EQ(music, 1);
  EXPECT_EQ(loop->Run(), 7);
  EXPECT_EQ(updates, 0);
  // Clearing the running flag ends the loop with 0.
  context.running = false;
  MainLoop other(context);
  EXPECT_EQ(other.Run(), 0);
}

// Between passes the loop sleeps until the next frame is due, in waits short enough that
// the frame timer never cuts a step, so the frames keep their rate and the game's time
// keeps up with the clock; after a dispatched message it goes on at once.
TEST_F(Loop, RunWaitsBetweenPassesInsteadOfSpinning) {
  std::vector<double> waits;
  double gameTime = 0.0;
  loop->waitForMessage = [&](double seconds) {
    waits.push_back(seconds);
    // The clock moves on by the wait, rounded up to its microseconds.
    clock.counter += uint64_t(seconds * 1e6) + 1;
  };
  loop->updateScene = [&] {
    ++updates;
    gameTime += context.timer->gameStep;
    if (updates == 5) {
      platform::WindowMessage m;
      m.type = platform::MessageType::MouseMove;
      platform::PostMessage(m);
    }
  };
  loop->renderScene = [&] {
    ++renders;
    if (renders == 30) context.running = false;
  };
  context.running = true;
  loop->Run();
  EXPECT_EQ(renders, 30);
  ASSERT_FALSE(waits.empty());
  double slept = 0.0;
  for (double w : waits) {
    EXPECT_GT(w, 0.0);
    EXPECT_LE(w, MainLoop::kMaxWait);
    slept += w;
  }
  // 30 frames of a little over 1/60 s each, all of it asleep; every pass's step counted.
  EXPECT_NEAR(slept, 30.0 / 60.0, 0.01);
  EXPECT_NEAR(gameTime, double(clock.counter) / 1e6, 1e-6);
  // Four to five passes a frame, not thousands; one more for the message.
  EXPECT_LE(updates, 30 * 5);
  EXPECT_EQ(music, updates + 1);
}

// A frame follows the one before 1/60 s after it began, or at once when that one took longer:
// the time a render took counts towards the wait after it.
TEST_F(Loop, FramesFollowEachOtherAfterASixtiethOfASecondOrTheRenderTimeIfLonger) {
  struct Case {
    uint64_t renderMicros;
    double period;
  };
  for (const Case& c :
       {Case{1000, 1.0 / 60.0}, Case{14000, 1.0 / 60.0}, Case{20000, 0.020}, Case{40000, 0.040}}) {
    SCOPED_TRACE(c.renderMicros);
    context.timer = std::make_unique<FrameTimer>(&clock);
    loop = std::make_unique<MainLoop>(context);
    std::vector<uint64_t> starts;
    int waitsBetween = 0;
    loop->waitForMessage = [&](double seconds) {
      if (!starts.empty()) ++waitsBetween;
      clock.counter += uint64_t(seconds * 1e6) + 1;
    };
    loop->renderScene = [&] {
      starts.push_back(clock.counter);
      clock.counter += c.renderMicros;
      if (starts.size() == 8) context.running = false;
    };
    context.running = true;
    loop->Run();
    ASSERT_EQ(starts.size(), 8u);
    for (size_t i = 1; i < starts.size(); ++i)
      EXPECT_NEAR(double(starts[i] - starts[i - 1]) / 1e6, c.period, 5e-5) << i;
    // Frames longer than 1/60 s leave nothing to wait for between them.
    if (c.period > 1.0 / 60.0) {
      EXPECT_EQ(waitsBetween, 0);
    }
  }
}

// A pass that took long is made up in steps: every update sees at most 0.01 s, together they
// see the pass's time; the input is read once, so a key that went down is one press, seen by
// the listeners once and by the first step alone, while the later steps see it held.
TEST(LoopSteps, ALongPassUpdatesOnceAStepAndReadsTheInputOnce) {
  constexpr uint8_t kSpace = 57;
  struct Listener final : MyControl {
    int downs = 0;
    void OnKeyDown(const InputState*) override { ++downs; }
  } listener;
  EngineRun run;
  run.input->RegisterControl(&listener, true);
  struct Seen {
    double gameStep;
    bool pressed, down;
  };
  std::vector<Seen> seen;
  run.loop->updateScene = [&] {
    const KeyboardState& keys = run.input->GetInputState()->keyboard;
    seen.push_back({run.context.timer->gameStep, keys.WasKeyPressed(kSpace), keys.IsKeyDown(kSpace)});
  };
  run.Keys({kSpace});
  ASSERT_TRUE(run.Pass(45000));
  ASSERT_EQ(seen.size(), 5u);
  double game = 0.0;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_DOUBLE_EQ(seen[i].gameStep, 0.009) << i;
    EXPECT_EQ(seen[i].pressed, i == 0) << i;
    EXPECT_TRUE(seen[i].down) << i;
    game += seen[i].gameStep;
  }
  EXPECT_DOUBLE_EQ(game, 0.045);
  EXPECT_EQ(listener.downs, 1);
  // After the updates the record is the pass's input again, for the render and the tests.
  EXPECT_TRUE(run.input->GetInputState()->keyboard.WasKeyPressed(kSpace));
  // Held on into the next pass: no press again.
  seen.clear();
  ASSERT_TRUE(run.Pass(20000));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].pressed || seen[1].pressed);
  EXPECT_EQ(listener.downs, 1);

  // A step that ends the game is the pass's last.
  int updates = 0;
  run.loop->updateScene = [&] {
    if (++updates == 2) run.context.running = false;
  };
  EXPECT_FALSE(run.Pass(80000));
  EXPECT_EQ(updates, 2);
  run.input->UnregisterControl(&listener);
}
