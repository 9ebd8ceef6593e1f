// The effects' step-down: windows of frame time judged one after another.
#include "posteffects/effectstepdown.h"

#include <algorithm>
#include <cmath>

EffectStepDown::EffectStepDown(const Settings& settings) : m_settings(settings) { Reset(); }

void EffectStepDown::Reset() {
  m_step = 0;
  m_upWait = m_settings.upAfter;
  m_lastWasUp = false;
  m_sinceChange = 0.0;
  Restart();
}

void EffectStepDown::Restart() {
  m_windowTime = 0.0;
  m_windowBusy = 0.0;
  m_windowFrames = 0;
  m_roomFor = 0.0;
}

void EffectStepDown::Change(int32_t by) {
  if (by > 0 && m_lastWasUp && m_sinceChange < m_settings.upAfter) {
    // The step up did not hold: the next one waits twice as long. Steps that trade places
    // every few seconds would show as flicker.
    m_upWait = std::min(m_upWait * 2.0, m_settings.maxWait);
  }
  m_step += by;
  m_lastWasUp = by < 0;
  m_sinceChange = 0.0;
  // The windows from here on judge the new step alone.
  Restart();
}

int32_t EffectStepDown::Feed(double seconds, double busy) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return m_step;
  // A busy time that is no time, or more than the frame's, is taken as the frame's whole time.
  if (!(busy >= 0.0) || busy > seconds) busy = seconds;
  m_sinceChange += seconds;
  // A step up that held through the time it is judged by has proved itself: the wait is back
  // to the first.
  if (m_lastWasUp && m_sinceChange >= m_settings.upAfter) {
    m_lastWasUp = false;
    m_upWait = m_settings.upAfter;
  }
  m_windowTime += seconds;
  m_windowBusy += busy;
  ++m_windowFrames;
  if (m_windowTime < m_settings.window) return m_step;
  const double mean = m_windowTime / double(m_windowFrames);
  const double meanBusy = m_windowBusy / double(m_windowFrames);
  const double judged = m_windowTime;
  m_windowTime = 0.0;
  m_windowBusy = 0.0;
  m_windowFrames = 0;
  if (mean > m_settings.longFrame) {
    m_roomFor = 0.0;
    if (m_step < m_settings.lowest && m_sinceChange >= m_settings.hold) Change(+1);
    return m_step;
  }
  if (meanBusy <= m_settings.longFrame * m_settings.room) {
    m_roomFor += judged;
  } else {
    m_roomFor = 0.0;
  }
  if (m_step > 0 && m_sinceChange >= m_settings.hold && m_roomFor >= m_upWait) Change(-1);
  return m_step;
}
