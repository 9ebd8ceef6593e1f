// The team manager (2).
#include "frontend/screens/menu_teammanager.h"

#include "frontend/menuresources.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 78;
  look.backId = 79;
  look.background = kBgTeam;
  look.title = u"TEAM_LIST_HEADLINE";
  look.backSprite = kButtonBack;
  look.backX = 954;
  look.backY = 16;
  look.backTo = Menu::kMain;
  return look;
}

}  // namespace

Menu_TeamManager::Menu_TeamManager(MainMenu* scene) : StandInScreen(Menu::kTeamManager, scene, MakeLook()) {}
