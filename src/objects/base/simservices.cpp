// The particle services of what belongs to no game.
#include "objects/base/simservices.h"

SimServices* SimServices::None() {
  // Every service null: nothing writes to it.
  static SimServices none;
  return &none;
}
