// The game-ended screen (11): the winner and the game's statistics.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_Ended : public StandInScreen {
 public:
  explicit Menu_Ended(MainMenu* scene);

 protected:
  // Back to the main page with the title songs.
  void GoBack() override;
};
