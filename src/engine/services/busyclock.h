// The battle's busy time: while it is above 0 the turn clock stands still, so that what was
// set off (a shot, a crate, a camera job) settles before the turn passes. The battle counts
// it down; whatever sets something off sets it.
#pragma once

class BusyClock {
 public:
  virtual ~BusyClock() = default;
  virtual double GetBusyTime() const = 0;
  virtual void SetBusyTime(double seconds) = 0;
};
