// Any object of the game by id (MyGlobals::FindObject): a particle first, then a worm, then
// another person; null when none has the id. Gates and crate lists keep ids, not pointers.
#pragma once

#include <cstdint>

class Objekt;

class ObjectFinder {
 public:
  virtual ~ObjectFinder() = default;
  virtual Objekt* FindObject(uint32_t id) const = 0;
};
