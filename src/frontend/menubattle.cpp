// The main scene's battle.
#include "frontend/menubattle.h"

#include "battle/camera/cameramanager.h"
#include "battle/control/steuerungliste.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/gui/myloadscreen.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "world/level/levelinfo.h"

MenuBattle::MenuBattle(MyGlobals* globals, APIContext* context)
    : m_globals(globals),
      m_context(context),
      m_level(globals, context),
      m_display(m_level, globals, context) {}

MenuBattle::~MenuBattle() = default;

std::vector<Level::TeamEntry> MenuBattle::ChooseTeams(const std::u16string& opponent) {
  std::vector<Level::TeamEntry> teams;
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!manager) return teams;
  for (const auto& team : manager->Teams())
    if (int32_t(teams.size()) < kTeamCount && team->GetWormCount() > 0)
      teams.push_back({team.get(), u"DEFAULT"});
  // New teams for the rest, kept out of the roster so that the player's team file does not
  // grow with every start.
  while (int32_t(teams.size()) < kTeamCount && manager->GetDefaultWorm()) {
    Mannschaft* team = manager->AddTeam(std::make_unique<Mannschaft>(*manager, true));
    manager->RemoveTeam(team);
    teams.push_back({team, u"DEFAULT"});
  }
  SteuerungListe* controls = m_globals->GetSteuerungListe();
  if (teams.size() > 1 && controls && controls->FindByName(opponent)) teams[1].control = opponent;
  return teams;
}

bool MenuBattle::Start(const LevelInfo& level, uint32_t seed, const std::vector<Level::TeamEntry>& teams,
                       bool newGame, MyLoadScreen* loadScreen, bool reuseWorld) {
  m_error.clear();
  if (m_started) EndRound();
  m_started = false;
  if (!m_globals || !m_globals->GetWormManager()) {
    m_error = u"There is no game to play.";
    return false;
  }
  m_level.SetRunning(false);
  if (!m_level.Load(level, seed, loadScreen, &m_error, {}, reuseWorld)) return false;
  if (loadScreen) loadScreen->ReleasePictures();
  if (teams.empty()) return true;
  if (!m_level.PlaceTeams(teams, &level, newGame, &m_error)) return false;
  if (newGame)
    m_level.ResetForNewGame();
  else
    m_level.ResetForNextRound();
  m_globals->GetWormManager()->BeginGame();
  m_level.BeginRound();
  // The key or click that started the battle counts for nothing in it.
  if (SteuerungListe* controls = m_globals->GetSteuerungListe()) {
    controls->Update();
    for (const auto& control : controls->Controls()) control->ConsumeAll();
  }
  // The camera starts near the first worm, at the screen's own scale; the wheel zooms out.
  CameraManager* camera = m_globals->GetCamera();
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  if (camera && graphics && m_level.GetActiveWorm())
    camera->ShowAround(*m_level.GetActiveWorm()->GetPosition(), 1.0);
  m_started = true;
  ++m_battles;
  // The display lays itself out for the teams and takes the mouse.
  m_display.BeginRound();
  return true;
}

void MenuBattle::EndRound() { m_display.EndRound(); }

void MenuBattle::Update() {
  if (m_started) m_display.Update();
}

void MenuBattle::RenderPass() {
  if (m_started) m_display.RenderPass();
}

bool MenuBattle::CoversWholePicture() { return m_started && m_display.CoversWholePicture(); }

bool MenuBattle::RenderForEffect(const std::u16string& name) {
  return m_started && m_display.RenderForEffect(name);
}

void MenuBattle::RenderOverlay() {
  if (m_started) m_display.RenderOverlay();
}
