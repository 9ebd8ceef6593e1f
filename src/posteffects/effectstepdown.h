// How far the effects step down on their own while frames run long: fed the time of each
// drawn frame, it answers the step the next frame draws at (0 all the effects' detail, each
// step above fewer pixels or taps). Drawing only: nothing the battle computes reads it.
#pragma once

#include <cstdint>

class EffectStepDown {
 public:
  struct Settings {
    // A frame longer than this is long (under 50 frames a second: a peer game of the kind on
    // such a machine runs at 48 to 77).
    double longFrame = 1.0 / 50.0;
    // Frames are judged a window of this much time at a time: a window whose frames ran long on
    // average steps down.
    double window = 1.0;
    // A step is held at least this long, down or up.
    double hold = 2.0;
    // Windows with room for this long step back up: their frames took at most `room` of a
    // long one to make.
    double upAfter = 5.0;
    double room = 0.75;
    // A step up undone within `upAfter` doubles the wait before the next one, up to this.
    double maxWait = 80.0;
    // The lowest step (the scene and the effects know one step down so far).
    int32_t lowest = 1;
  };

  EffectStepDown() : EffectStepDown(Settings{}) {}
  explicit EffectStepDown(const Settings& settings);

  // One frame's time, in seconds; the step the next frame draws at.
  int32_t Feed(double seconds) { return Feed(seconds, seconds); }
  // The same with the part of that time the frame took to make (its update and drawing, not
  // the wait for the next frame to be due). Frames run long by their whole time; they have
  // room by the time they took: a frame rate held to a cap shows no room in its frames' whole
  // time however little they take.
  int32_t Feed(double seconds, double busy);
  // A gap in the frames (a screen between, the battle over): the windows start again at the
  // step there is; the wait is kept.
  void Restart();
  // Back to step 0 and the first wait (a new battle).
  void Reset();

  int32_t Step() const { return m_step; }
  // How long windows with room must last before the next step up.
  double UpWait() const { return m_upWait; }
  const Settings& GetSettings() const { return m_settings; }

 private:
  void Change(int32_t by);

  Settings m_settings;
  int32_t m_step = 0;
  double m_upWait = 0.0;
  // The window being filled.
  double m_windowTime = 0.0;
  double m_windowBusy = 0.0;
  uint32_t m_windowFrames = 0;
  // Time since the last change of step, and how long windows in a row have had room.
  double m_sinceChange = 0.0;
  double m_roomFor = 0.0;
  // The last change was a step up, this long ago at most `upAfter`: a step down now undoes it.
  bool m_lastWasUp = false;
};
