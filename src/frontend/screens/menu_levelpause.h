// The pause screen (8): over the standing battle.
// Until its own elements are built it stands in with its backdrop, its title and the way
// back (StandInScreen), so that every screen id can be reached and left.
#pragma once

#include "frontend/screens/standinscreen.h"

class Menu_LevelPause : public StandInScreen {
 public:
  explicit Menu_LevelPause(MainMenu* scene);
  // The battle stands while the pause shows.
  void Activate() override;

 protected:
  // Back to the battle, which runs again; the pause action that may have led here is taken,
  // so the in-game screen does not pause again at once.
  void GoBack() override;
};
