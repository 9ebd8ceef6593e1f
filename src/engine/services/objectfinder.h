// Any object of the game by id (MyGlobals::FindObject): a particle first, then a worm, then
// another person; null when none has the id. Gates, crate lists and camera jobs keep ids, not
// pointers.
#pragma once

#include <cstdint>

#include "platform/math2d.h"

class Objekt;

class ObjectFinder {
 public:
  virtual ~ObjectFinder() = default;
  virtual Objekt* FindObject(uint32_t id) const = 0;
  // Where that object stands now; null when there is no such object.
  virtual platform::Vector2* FindObjectPosition(uint32_t id) const = 0;
};
