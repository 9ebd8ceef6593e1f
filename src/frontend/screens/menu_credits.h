// The credits (7).
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_Credits : public StandInScreen {
 public:
  explicit Menu_Credits(MainMenu* scene);
};
