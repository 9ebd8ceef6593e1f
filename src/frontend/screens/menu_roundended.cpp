// The round-ended screen (10).
#include "frontend/screens/menu_roundended.h"

#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 238;
  look.backId = 239;
  look.background = kBgNextRound;
  look.title = u"AUSWERTUNG";
  look.backSprite = kButtonBack;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kMain;
  return look;
}

}  // namespace

Menu_RoundEnded::Menu_RoundEnded(MainMenu* scene) : StandInScreen(Menu::kRoundEnded, scene, MakeLook()) {}

void Menu_RoundEnded::GoBack() {
  if (m_scene) m_scene->StartSong(false);
  StandInScreen::GoBack();
}
