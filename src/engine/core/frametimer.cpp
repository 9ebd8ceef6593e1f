// The frame timer's arithmetic.
#include "engine/core/frametimer.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"

namespace {

class SystemClock final : public TimerClock {
 public:
  bool QueryFrequency(uint64_t& countsPerSecond) override {
    countsPerSecond = platform::PerformanceFrequency();
    return countsPerSecond != 0;
  }
  uint64_t QueryCounter() override { return platform::PerformanceCounter(); }
  uint32_t TickCount() override { return platform::TickCount(); }
};

}  // namespace

TimerClock& SystemTimerClock() {
  static SystemClock clock;
  return clock;
}

FrameTimer::FrameTimer(TimerClock* clock) : m_clock(clock ? clock : &SystemTimerClock()) { Reset(); }

void FrameTimer::Reset() {
  uint64_t frequency = 0;
  if (m_clock->QueryFrequency(frequency) && frequency != 0) {
    usesPerformanceCounter = true;
    tickPeriod = 1.0 / double(frequency);
    last = m_clock->QueryCounter();
  } else {
    usesPerformanceCounter = false;
    tickPeriod = 0.001;
    last = m_clock->TickCount();
  }
  now = last;
}

namespace {

// Clock counts from `from` to `to`; 0 for a clock that stepped back.
int64_t CountsBetween(uint64_t from, uint64_t to, bool performanceCounter) {
  // The 32-bit tick count wraps; the difference taken in 32 bits stays right across it.
  const int64_t counts =
      performanceCounter ? int64_t(to - from) : int64_t(uint32_t(uint32_t(to) - uint32_t(from)));
  return std::max<int64_t>(counts, 0);
}

}  // namespace

void FrameTimer::Tick() {
  now = usesPerformanceCounter ? m_clock->QueryCounter() : m_clock->TickCount();
  // A clock that steps back would give a negative frame; such a frame counts as 0.
  const double real = double(CountsBetween(last, now, usesPerformanceCounter)) * tickPeriod;
  realTotal += real;
  // Equal steps, as few as keep each within kMaxStep (the margin keeps a pass of exactly n
  // steps' length from becoming n + 1 through rounding).
  const double taken = std::min(real, kMaxPassTime);
  steps = std::max(1, int(std::ceil(taken / kMaxStep - 1e-9)));
  realStep = std::min(taken / steps, kMaxStep);
  last = now;
  StepGame();
}

void FrameTimer::NextStep() { StepGame(); }

double FrameTimer::SinceTick() const {
  const uint64_t at = usesPerformanceCounter ? m_clock->QueryCounter() : m_clock->TickCount();
  return double(CountsBetween(last, at, usesPerformanceCounter)) * tickPeriod;
}

void FrameTimer::StepGame() {
  if (IsPaused()) {
    gameStep = 0.0;
    return;
  }
  gameStep = realStep * speed;
  gameTotal += gameStep;
  gameStep = std::min(gameStep, kMaxStep);
}
