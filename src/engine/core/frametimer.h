// The frame clock every per-frame update reads: the real and the game step of the current
// update (each at most 0.01 s), the totals, a speed factor and pause flags. A pass of the main
// loop that took longer than 0.01 s is cut into several equal steps, so the game keeps pace
// with the clock.
#pragma once

#include <cstdint>

// Where the frame timer takes its time from; tests hand in their own.
class TimerClock {
 public:
  virtual ~TimerClock() = default;
  // False when there is no high-resolution counter.
  virtual bool QueryFrequency(uint64_t& countsPerSecond) = 0;
  virtual uint64_t QueryCounter() = 0;
  // Milliseconds, 32 bits, wrapping.
  virtual uint32_t TickCount() = 0;
};

// The platform's clocks.
TimerClock& SystemTimerClock();

class FrameTimer {
 public:
  static constexpr double kMaxStep = 0.01;
  // The most real time one pass is cut into steps for: past it (a stall, a slow machine) the
  // game slows down instead of running a burst of updates to catch up.
  static constexpr double kMaxPassTime = 0.1;

  // Speed 1.0, not paused, totals 0.0, then Reset. Without a clock the system's is used.
  explicit FrameTimer(TimerClock* clock = nullptr);

  // Chooses the clock and takes the start count.
  void Reset();
  // Once per pass of the main loop: the time since the last pass, at most kMaxPassTime of
  // it, becomes `steps` equal steps of at most kMaxStep each; realStep and gameStep are those
  // of the first. A pass shorter than kMaxStep is one step of its own length.
  void Tick();
  // The next step of the same pass: the game step again from the real one, so a pause set
  // during one step holds for the steps after it.
  void NextStep();
  // The real time since the last Tick, read from the clock without moving the timer on.
  double SinceTick() const;
  // Whether the game step stands still (either pause).
  bool IsPaused() const { return paused || focusPaused; }

  double speed = 1.0;
  // The player's pause (the pause screen sets and clears it).
  bool paused = false;
  // Pause while the window has lost the focus or activation (set and cleared by the input
  // manager). Kept apart from the player's pause, so regaining the focus does not end a
  // pause the player asked for.
  bool focusPaused = false;
  double gameStep = 0.0;
  double realStep = 0.0;
  // The game time of every step so far (a step's game time before the limit to kMaxStep) and
  // the real time of every pass, whole.
  double gameTotal = 0.0;
  double realTotal = 0.0;
  // How many updates the last Tick's pass makes.
  int steps = 1;
  uint64_t now = 0;
  bool usesPerformanceCounter = false;
  double tickPeriod = 0.001;
  uint64_t last = 0;

 private:
  // The game step (and the game total) from the real step, the speed and the pauses.
  void StepGame();

  TimerClock* m_clock;
};
