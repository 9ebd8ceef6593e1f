// What the things on the field reach of the battle above them: the camera that takes their
// camera jobs, the weapon set by name, the controls, and the running turn. The battle's
// camera, weapon set, control list and level implement these; the game-wide object hands
// them out (null until the battle part behind them is made).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/gfxtypes.h"
#include "engine/services/busyclock.h"

class CameraJob;
class Steuerung;
class Waffe;

class CameraJobTaker {
 public:
  virtual ~CameraJobTaker() = default;
  // Appends a copy; with takeOverNow the jobs are followed at once, whatever the player did.
  virtual void AddJob(const CameraJob& job, bool takeOverNow) = 0;
};

class WaffenSetLookup {
 public:
  virtual ~WaffenSetLookup() = default;
  // The weapon of exactly that name; null when none has it.
  virtual Waffe* FindByName(const std::u16string& name) const = 0;
};

class SteuerungListeLookup {
 public:
  virtual ~SteuerungListeLookup() = default;
  // The first control of exactly that name (case counts), else null.
  virtual Steuerung* FindByName(std::u16string_view name) const = 0;
  // The control the players share by default; null when there is none.
  virtual Steuerung* GetActive() const = 0;
};

// What the worm at turn asks of the weapon store panel; the battle acts on it in its next
// frame.
enum class PanelRequest : uint8_t { kNone, kOpen, kClose, kToggle };

// The running turn as the worms, the weapons, the crates and the camera see it: requests to
// the battle, which it takes up in its next frame, the busy time, the worm switch, the world
// point under the mouse and the battle's messages. The battle's level implements it.
class TurnLinks : public BusyClock {
 public:
  // A later request replaces one not yet taken up.
  virtual void RequestPanel(PanelRequest request) = 0;
  // The team's next worm takes the turn.
  virtual void RequestNextWorm() = 0;
  // Worm switching is open this turn (the switch tool), or allowed at any time.
  virtual bool IsSwitchOpen() const = 0;
  virtual void SetSwitchOpen(bool open) = 0;
  virtual bool IsSwitchAlways() const = 0;
  // The world point under the mouse, as the camera last saw it.
  virtual Vector2 GetCursorPoint() const = 0;
  virtual void SetCursorPoint(const Vector2& point) = 0;
  // A line over the battle (shown displayTime seconds, see MessageLabel) and in the list of
  // messages beside it.
  virtual void ShowMessage(const std::u16string& text, Argb colour, double displayTime,
                           double secondTime) = 0;
};
