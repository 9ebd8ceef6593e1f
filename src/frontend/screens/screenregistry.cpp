// The scene's screens in their order.
#include "frontend/screens/screenregistry.h"

#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_credits.h"
#include "frontend/screens/menu_ended.h"
#include "frontend/screens/menu_hilfe.h"
#include "frontend/screens/menu_ingame.h"
#include "frontend/screens/menu_levelpause.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_optionen.h"
#include "frontend/screens/menu_roundended.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "frontend/screens/menu_startgame.h"
#include "frontend/screens/menu_teammanager.h"

// The caller owns all eleven screens. Only the main and in-game screens get their ids here.
// Without a battle, the in-game screen gets null for its level and display. The start-game and
// round-ended screens share the scene's preview screen and match teams, and the single-player
// start shares the same match teams.
std::vector<std::unique_ptr<Menu>> CreateScreens(MainMenu& scene) {
  MenuBattle* battle = scene.GetBattle();
  std::vector<std::unique_ptr<Menu>> screens;
  // The scene updates and draws them in this order, and a click reaches them in it.
  screens.push_back(std::make_unique<Menu_Main>(Menu::kMain, &scene));
  screens.push_back(std::make_unique<Menu_Credits>(&scene));
  screens.push_back(std::make_unique<Menu_Hilfe>(&scene));
  screens.push_back(std::make_unique<Menu_Optionen>(&scene));
  screens.push_back(std::make_unique<Menu_TeamManager>(&scene));
  screens.push_back(std::make_unique<Menu_StartGame>(&scene, scene.PreviewScreen(), &scene.GetMatchTeams()));
  screens.push_back(std::make_unique<Menu_LevelPause>(&scene));
  screens.push_back(std::make_unique<Menu_Ingame>(Menu::kIngame, &scene,
                                                  battle ? &battle->GetLevel() : nullptr,
                                                  battle ? &battle->GetDisplay() : nullptr));
  screens.push_back(std::make_unique<Menu_RoundEnded>(&scene, scene.PreviewScreen(), &scene.GetMatchTeams()));
  screens.push_back(std::make_unique<Menu_Ended>(&scene));
  screens.push_back(std::make_unique<Menu_SinglePlayerStart>(&scene, &scene.GetMatchTeams()));
  return screens;
}
