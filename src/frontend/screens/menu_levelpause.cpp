// The pause screen (8).
#include "frontend/screens/menu_levelpause.h"

#include "objects/steuerung.h"
#include "battle/control/steuerungliste.h"
#include "engine/myglobals.h"
#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_ingame.h"

namespace {

StandInScreen::Look MakeLook() {
  StandInScreen::Look look;
  look.rootId = 275;
  look.backId = 277;
  look.background = -1;
  look.title = u"PAUSEMENU";
  look.backSprite = kButtonOk;
  look.backX = 480;
  look.backY = 360;
  look.backTo = Menu::kIngame;
  return look;
}

}  // namespace

Menu_LevelPause::Menu_LevelPause(MainMenu* scene) : StandInScreen(Menu::kPause, scene, MakeLook()) {}

void Menu_LevelPause::Activate() {
  StandInScreen::Activate();
  if (m_scene) m_scene->SetLevelRunning(false);
}

void Menu_LevelPause::GoBack() {
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (Steuerung* control = controls ? controls->GetActive() : nullptr)
    control->Consume(Menu_Ingame::kPauseAction, Menu_Ingame::kPauseConsumer);
  if (m_scene) m_scene->SetLevelRunning(true);
  StandInScreen::GoBack();
}
