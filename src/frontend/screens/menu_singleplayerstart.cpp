// The campaign start (3).
#include "frontend/screens/menu_singleplayerstart.h"

#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 39;
  look.backId = 41;
  look.background = kBgKampagne;
  look.title = u"LEVEL_HEADLINE";
  look.backSprite = kButtonX;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kMain;
  return look;
}

}  // namespace

Menu_SinglePlayerStart::Menu_SinglePlayerStart(MainMenu* scene)
    : StandInScreen(Menu::kCampaign, scene, MakeLook()) {}
