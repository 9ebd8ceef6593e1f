// The free-game setup (4).
#include "frontend/screens/menu_startgame.h"

#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 130;
  look.backId = 131;
  look.background = kBgFreiesSpiel;
  look.title = u"LEVEL_GENERATOR";
  look.backSprite = kButtonBack;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kMain;
  return look;
}

}  // namespace

Menu_StartGame::Menu_StartGame(MainMenu* scene) : StandInScreen(Menu::kFreeGame, scene, MakeLook()) {}
