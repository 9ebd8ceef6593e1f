// The game's random generator: the classic linear congruential generator with one state
// per thread, starting at 1. Every random draw of game logic goes through here, so that
// the same seed gives the same world.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kRandMax = 32767;

void SRand(uint32_t seed);
// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 32767.
int Rand();
// Rand() / 32767.0, so 0 <= r <= 1.
double RandFraction();
// The current state of this thread's generator (tests and diagnostics).
uint32_t RandState();

// A generator state of its own, for draws that must leave the game's stream as it is.
class RandStream {
 public:
  explicit RandStream(uint32_t seed = 1) : m_state(seed) {}
  void Seed(uint32_t seed) { m_state = seed; }
  uint32_t State() const { return m_state; }

 private:
  friend class DrawFrom;
  uint32_t m_state;
  bool m_inUse = false;
};

// While one lives, Rand() on this thread draws from the stream, which keeps where its draws
// got to; the thread's own state is back as it was when it goes. A use of a stream already in
// use on the thread changes nothing.
class DrawFrom {
 public:
  explicit DrawFrom(RandStream& stream);
  ~DrawFrom();
  DrawFrom(const DrawFrom&) = delete;
  DrawFrom& operator=(const DrawFrom&) = delete;

 private:
  RandStream* m_stream;
};

}  // namespace platform
