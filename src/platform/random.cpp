/*
 * Holds one generator state per thread; a DrawFrom swaps a stream's state in for the thread's
 * while it lives, then swaps it back, so the stream keeps its progress.
 */
#include "platform/random.h"

#include <utility>

namespace platform {
namespace {
thread_local uint32_t g_state = 1;
}

void SRand(uint32_t seed) { g_state = seed; }

int Rand() {
  // From the starting state 1 this gives 2745024, and 2745024 >> 16 is 41, so the first draw is
  // 41.
  g_state = g_state * 214013u + 2531011u;
  return int((g_state >> 16) & 0x7FFFu);
}

double RandFraction() { return Rand() / 32767.0; }

uint32_t RandState() { return g_state; }

DrawFrom::DrawFrom(RandStream& stream) : m_stream(stream.m_inUse ? nullptr : &stream) {
  if (!m_stream) return;
  std::swap(g_state, m_stream->m_state);
  m_stream->m_inUse = true;
}

DrawFrom::~DrawFrom() {
  if (!m_stream) return;
  std::swap(g_state, m_stream->m_state);
  m_stream->m_inUse = false;
}

}  // namespace platform
