// The in-game screen.
#include "frontend/screens/menu_ingame.h"

#include "battle/control/steuerungliste.h"
#include "battle/display/levelhud.h"
#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "objects/base/steuerung.h"

Menu_Ingame::Menu_Ingame(int32_t id, MainMenu* scene, Level* level, LevelDisplay* display)
    : Menu(id, scene), m_level(level), m_display(display) {
  m_drawBorders = false;
  if (m_display) m_display->SetMainMenu(this);
}

Menu_Ingame::~Menu_Ingame() {
  if (m_display && m_display->GetMainMenu() == this) m_display->SetMainMenu(nullptr);
}

void Menu_Ingame::BuildGUI() {
  // After a change of resolution the battle's display is laid out again for the new size
  // (a round not yet begun lays it out when it begins).
  if (!m_display || !m_display->IsRoundStarted()) return;
  LevelHud& hud = m_display->GetHud();
  hud.BuildHudBar();
  hud.BuildWeaponStore();
  hud.Reset();
}

void Menu_Ingame::OpenPause() {
  if (!m_active) return;
  if (m_scene) m_scene->SetLevelRunning(false);
  SetNextScreen(kPause, 0, 0, true);
}

void Menu_Ingame::OpenHelp() {
  if (!m_active) return;
  if (m_scene) m_scene->SetLevelRunning(false);
  SetNextScreen(kHelp, 0, 0, true);
}

void Menu_Ingame::Activate() {
  Menu::Activate();
  // The key that came back here (Escape leaves the pause and help too) is the pause action:
  // the control, which stood with the battle, reads the keys now and its press is taken, so
  // that it opens no second pause.
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (Steuerung* control = controls ? controls->GetActive() : nullptr) {
    control->Update();
    control->Consume(kPauseAction, kPauseConsumer);
  }
}

void Menu_Ingame::Update() {
  Menu::Update();
  if (!m_active) return;
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (Steuerung* control = controls ? controls->GetActive() : nullptr) {
    if (control->IsDown(kPauseAction, kPauseConsumer)) {
      control->Consume(kPauseAction, kPauseConsumer);
      SetNextScreen(kPause, 0, 0, true);
    }
  }
  if (!m_level || !m_level->IsRoundDecided()) return;
  const double real = m_context && m_context->timer ? m_context->timer->realStep : 0.0;
  m_roundEndDelay -= real;
  if (m_roundEndDelay > 0.0) return;
  m_roundEndDelay = m_roundEndDelayReload;
  m_level->UpdateRoundStatistics();
  // The display lets the mouse go: the result screens have it now.
  if (m_scene && m_scene->GetBattle()) m_scene->GetBattle()->EndRound();
  if (m_level->IsGameWon()) {
    m_level->EndRoundTeardown();
    SetNextScreen(kGameEnded, 0, 0, true);
  } else {
    m_level->EndRoundContinue();
    SetNextScreen(kRoundEnded, 0, 0, true);
  }
  // What the round booked reaches the roster file now (whole or not at all), so that an end
  // of the program before its clean exit loses none of it.
  if (m_globals) m_globals->SavePlayerFiles();
}
