// What the things on the field reach of the battle above them: the camera that takes their
// camera jobs, the weapon set by name, and the controls. The battle's camera, weapon set and
// control list implement these; the game-wide object hands them out (null until the battle
// part behind them is made).
#pragma once

#include <string>
#include <string_view>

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
