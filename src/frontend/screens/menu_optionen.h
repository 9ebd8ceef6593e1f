// The options screen (6): display, particles, volumes and language; it returns to where it was opened.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_Optionen : public StandInScreen {
 public:
  explicit Menu_Optionen(MainMenu* scene);

 protected:
  // Back where it was opened from; a battle it interrupted runs again.
  void GoBack() override;
};
