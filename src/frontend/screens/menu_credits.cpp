// The credits (7)..
#include "frontend/screens/menu_credits.h"

#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 37;
  look.backId = 38;
  look.background = kBgCreditsEng;
  look.title = u"CREDITSMENU";
  look.backSprite = kButtonBack;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kMain;
  return look;
}

}  // namespace

Menu_Credits::Menu_Credits(MainMenu* scene) : StandInScreen(Menu::kCredits, scene, MakeLook()) {}
