// The game-wide list of timed camera jobs that keeps the battle busy: while jobs run, and
// in the frame the last one ends, the battle's busy time is set to 2 s, which holds the turn
// back until things have settled.
#pragma once

#include <vector>

#include "engine/services/camerajob.h"

class APIContext;
class BusyClock;

class CameraJobList {
 public:
  // Seconds the battle stays busy after camera jobs were added or ended.
  static constexpr double kBusyTime = 2.0;

  // The jobs step by the context's frame timer.
  explicit CameraJobList(APIContext* context) : m_context(context) {}

  // The battle whose busy time the jobs set; without one they set none.
  void SetBusyClock(BusyClock* clock) { m_busy = clock; }

  // Appends a copy of the job and sets the busy time to 2 s.
  void Add(const CameraJob& job);
  // Once per battle frame: steps every job, last to first, by the frame timer's game step
  // and removes the finished ones; then sets the busy time to 2 s while jobs remain and in
  // the frame the list became empty.
  void Update();

  const std::vector<CameraJob>& Jobs() const { return m_jobs; }

 private:
  APIContext* m_context;
  BusyClock* m_busy = nullptr;
  std::vector<CameraJob> m_jobs;
};
