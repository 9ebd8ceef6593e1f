// The round-ended screen (10): the round's outcome, and the next round.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_RoundEnded : public StandInScreen {
 public:
  explicit Menu_RoundEnded(MainMenu* scene);

 protected:
  // Back to the main page with the title songs.
  void GoBack() override;
};
