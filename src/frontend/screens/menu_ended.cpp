// The game-ended screen (11).
#include "frontend/screens/menu_ended.h"

#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 281;
  look.backId = 286;
  look.background = kBgLevelEnd;
  look.title = u"GAME_ENDED";
  look.backSprite = kButtonBack;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kMain;
  return look;
}

}  // namespace

Menu_Ended::Menu_Ended(MainMenu* scene) : StandInScreen(Menu::kGameEnded, scene, MakeLook()) {}

void Menu_Ended::GoBack() {
  if (m_scene) m_scene->StartSong(false);
  StandInScreen::GoBack();
}
