// The campaign start (3): the campaign's levels, the own and the opposing team.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_SinglePlayerStart : public StandInScreen {
 public:
  explicit Menu_SinglePlayerStart(MainMenu* scene);
};
