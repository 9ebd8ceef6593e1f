// The help screen (5).
#include "frontend/screens/menu_hilfe.h"

#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 32;
  look.backId = 36;
  look.background = kBgHelp;
  look.title = u"HILFEMENU";
  look.backSprite = kButtonBack;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kPrevious;
  return look;
}

}  // namespace

Menu_Hilfe::Menu_Hilfe(MainMenu* scene) : StandInScreen(Menu::kHelp, scene, MakeLook()) {}

void Menu_Hilfe::GoBack() {
  if (m_scene && m_scene->GetPreviousId() == kIngame) m_scene->SetLevelRunning(true);
  StandInScreen::GoBack();
}
