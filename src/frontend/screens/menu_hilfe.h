// The help screen (5): the pages of the help book; it returns to where it was opened.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_Hilfe : public StandInScreen {
 public:
  explicit Menu_Hilfe(MainMenu* scene);

 protected:
  // Back where it was opened from; a battle it interrupted runs again.
  void GoBack() override;
};
