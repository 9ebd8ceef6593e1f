// The team manager (2): the roster's teams and their members.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_TeamManager : public StandInScreen {
 public:
  explicit Menu_TeamManager(MainMenu* scene);
};
