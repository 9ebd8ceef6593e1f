// The options screen (6).
#include "frontend/screens/menu_optionen.h"

#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 8;
  look.backId = 9;
  look.background = kBgOptionen;
  look.title = u"OPTIONENMENU";
  look.backSprite = kButtonOk;
  look.backX = 944;
  look.backY = 701;
  look.backTo = Menu::kPrevious;
  return look;
}

}  // namespace

Menu_Optionen::Menu_Optionen(MainMenu* scene) : StandInScreen(Menu::kOptions, scene, MakeLook()) {}

void Menu_Optionen::GoBack() {
  if (m_scene && m_scene->GetPreviousId() == kIngame) m_scene->SetLevelRunning(true);
  StandInScreen::GoBack();
}
