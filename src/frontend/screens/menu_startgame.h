// The free-game setup (4): the teams, the rules and the level of a free game.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_StartGame : public StandInScreen {
 public:
  explicit Menu_StartGame(MainMenu* scene);
};
