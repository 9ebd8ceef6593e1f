// The battle's lifecycle and turn cycle.
#include "battle/level.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/camera/cameramanager.h"
#include "battle/control/humansteuerung.h"
#include "battle/control/steuerungliste.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/gui/messagepanel.h"
#include "engine/input/apiinput.h"
#include "engine/services/camerajob.h"
#include "engine/services/camerajoblist.h"
#include "objects/bonus/bonussettings.h"
#include "objects/events/eventtable.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "posteffects/posteffectlibrary.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"
#include "world/level/levelinfo.h"

namespace {

constexpr int32_t kPanelMargin = 10;
constexpr int32_t kPanelCellHeight = 50;
constexpr int32_t kPanelScreenGap = 100;

bool IsHumanControl(MyGlobals* globals, const Mannschaft& team) {
  SteuerungListe* controls = globals ? globals->GetSteuerungListe() : nullptr;
  Steuerung* control = controls ? controls->FindByName(team.GetSteuerung()) : nullptr;
  return dynamic_cast<HumanSteuerung*>(control) != nullptr;
}

double StatisticOf(const Worm& worm, int32_t statistic, int32_t period) {
  const WormEigenschaften& e = worm.GetEigenschaften();
  const int layer = std::clamp(period, 0, 2);
  switch (statistic) {
    case Level::kTimeOnTurn:
      return e.timeOnTurn[layer];
    case Level::kWalked:
      return e.walked[layer];
    case Level::kWeaponsUsed:
      return double(e.weaponsUsed[layer]);
    case Level::kDied:
      return double(e.died[layer]);
    case Level::kEnemiesKilled:
      return double(e.enemiesKilled[layer]);
    case Level::kDamageDealt:
      return e.damageDealt[layer];
    case Level::kDamageTaken:
      return e.damageTaken[layer];
    default:
      return 0.0;
  }
}

}  // namespace

// The context is the one passed in, else the game-wide object's, else APIContext::Get(). m_context
// is declared before m_messages, so the messages are built with the context chosen here.
Level::Level(MyGlobals* globals, APIContext* context)
    : m_context(context ? context : (globals ? globals->GetContext() : APIContext::Get())),
      m_globals(globals),
      m_messages(m_context, globals) {
  if (m_globals) m_globals->SetTurnLinks(this);
  // The weapon panel starts closed: value and target at 0.
  m_panelAnimator.SetValue(0.0);
  m_panelAnimator.Set(0.0);
  m_panelAnimator.SetSpeed(0.001);
  m_panelAnimator.SetExponent(1.0);
}

Level::~Level() {
  // The worm at turn lets go of its control; the worms themselves belong to the worm manager.
  if (m_activeWorm) m_activeWorm->EndTurn();
  // Clears the game-wide turn link only while it still points at this level, so a newer level that
  // took the link keeps it.
  if (m_globals && m_globals->GetTurnLinks() == this) m_globals->SetTurnLinks(nullptr);
}

bool Level::Start(const LevelInfo& level, uint32_t seed, const std::vector<TeamEntry>& teams, bool newGame,
                  std::u16string* error, MyLoadScreen* loadScreen, const std::function<bool()>& cancelled,
                  bool reuseWorld) {
  // Running is cleared first, so any failure below leaves the level stopped; the round-started bit
  // is left as it is.
  m_state &= ~kRunning;
  if (int32_t(teams.size()) < kMinTeams) {
    if (error) *error = u"A battle needs at least two teams.";
    return false;
  }
  // The control list is detached from any level before the new world is loaded.
  if (SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr)
    controls->SetLevel(nullptr);
  // Each step returns at once on failure, so a failed Load skips the placement and a failed
  // placement skips the resets and the first turn.
  if (!Load(level, seed, loadScreen, error, cancelled, reuseWorld)) return false;
  if (!PlaceTeams(teams, &level, newGame, error)) return false;
  if (newGame)
    ResetForNewGame();
  else
    ResetForNextRound();
  // m_globals is not null here, because Load fails without it.
  if (WormManager* manager = m_globals->GetWormManager()) manager->BeginGame();
  BeginRound();
  SetRunning(true);
  return true;
}

bool Level::Load(const LevelInfo& level, uint32_t seed, MyLoadScreen* loadScreen, std::u16string* error,
                 const std::function<bool()>& cancelled, bool reuseWorld) {
  m_roundEnded = false;
  m_unlockKey = level.unlocks;
  if (!m_globals) {
    if (error) *error = u"The battle has no game-wide object.";
    return false;
  }
  // The worm at turn gives up its control before the particles and the world of the last battle
  // are dropped.
  if (m_activeWorm) {
    m_activeWorm->EndTurn();
    m_activeWorm = nullptr;
  }
  // The particles of the last battle go with its world. The looks among the new ones are made
  // only when the world is drawn, from draws of their own that the battle's seed starts.
  PartikelListe* particles = m_globals->GetPartikelListe();
  particles->Clear();
  particles->SetLooksSimulated(m_worldDrawn);
  // The looks' seed comes from the battle seed by a multiply and add in unsigned 32-bit
  // arithmetic, so it wraps and differs from the seed SRand gets below.
  particles->SeedLooks(seed * 2654435761u + 0x9E3779B9u);
  Welt* built = m_globals->GetWelt();
  if (!reuseWorld || !built || !built->GetGameLandschaft()) {
    // The world before (the last battle's, or the menu's) goes before the new one is built:
    // nothing of the build reads it, and both held at once were the most memory the program
    // ever held.
    m_globals->SetWelt(nullptr);
    WorldBuildServices services;
    services.context = m_context;
    services.animations = m_globals->GetAnimationManager();
    services.textures = m_context->graphics ? m_context->graphics->GetTexturDefCache() : nullptr;
    services.archive = m_globals->GetArchive();
    services.cancelled = cancelled;
    services.drawn = m_worldDrawn;
    // The layers only drawn are packed beside the build rather than after it.
    services.packAside = m_worldDrawn;
    services.waters = m_globals->GetWasserManager();
    services.water = m_globals->GetWasserManager();
    std::unique_ptr<Welt> world = level.BuildWorld(loadScreen, services);
    // Cancellation is checked before the result, so a cancelled build reports the cancel even when
    // it returned a partial world.
    if (cancelled && cancelled()) {
      if (error) *error = u"The level's build was cancelled.";
      return false;
    }
    if (!world || !world->GetGameLandschaft()) {
      if (error) *error = u"The level's world could not be built.";
      return false;
    }
    m_globals->SetWelt(std::move(world));
  }
  // What was packed during the build goes before the first frame draws the layers.
  if (Welt* world = m_globals->GetWelt()) world->TakePackedTiles();
  SceneManagers managers;
  managers.water = m_globals->GetWasserManager();
  managers.wind = m_globals->GetWindManager();
  managers.bonus = m_globals->GetBonusSettings();
  level.ApplyToScene(managers);
  if (CameraManager* camera = m_globals->GetCamera()) {
    camera->SetupForLevel(level);
    camera->SetEnabled(true);
  }
  // The battle's random draws follow from the seed alone.
  platform::SRand(seed);
  return true;
}

bool Level::PlaceTeams(const std::vector<TeamEntry>& teams, const LevelInfo* level, bool newGame,
                       std::u16string* error) {
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  // Every check is made before any team is changed, so a failure leaves all teams as they were.
  if (int32_t(teams.size()) < kMinTeams) {
    if (error) *error = u"A battle needs at least two teams.";
    return false;
  }
  if (!manager || !world) {
    if (error) *error = u"There is no world to place the teams in.";
    return false;
  }
  for (const TeamEntry& entry : teams) {
    if (!entry.team || entry.team->Worms().empty()) {
      if (error) *error = u"A team of the battle has no worms.";
      return false;
    }
  }
  // A new game clears the manager's selection before teams are added again with AddTeamToGame.
  if (newGame) manager->ClearSelection();
  for (size_t t = 0; t < teams.size(); ++t) {
    Mannschaft* team = teams[t].team;
    if (!teams[t].control.empty()) team->SetSteuerung(teams[t].control);
    // The count of spawn positions before this team is kept to measure how many of its worms were
    // placed.
    const size_t before = world->SpawnPositions().size();
    if (newGame) {
      team->ResetForGame();
      const TeamSetupEntry* slot = nullptr;
      if (level && t < level->defaultTeams.slots.size()) slot = &level->defaultTeams.slots[t];
      // Example: the slot asks for 6 worms and the team has 4, so wanted = clamp(6, 1, 4) = 4; an
      // entry wormCount of 2 then gives min(2, 4) = 2.
      int32_t wanted = slot ? std::clamp(slot->wormCount, 1, team->GetWormCount()) : team->GetWormCount();
      if (teams[t].wormCount > 0) wanted = std::min(teams[t].wormCount, team->GetWormCount());
      int32_t added = 0;
      // Explicit positions take precedence over the slot's positions; a position the team cannot
      // use adds no worm.
      if (!teams[t].positions.empty()) {
        for (const Vector2& p : teams[t].positions)
          if (added < wanted && team->AddOneWormToPlayOrder(p, world)) ++added;
      } else if (slot) {
        for (const TeamPosition& p : slot->positions) {
          // Slot positions with a non-positive third value are skipped, as are all of them once
          // enough worms are placed.
          if (added >= wanted || p.third <= 0.0f) continue;
          if (team->AddOneWormToPlayOrder(Vector2(p.x, p.y), world)) ++added;
        }
      }
      // The worms still missing after the fixed positions are placed by the team itself; with
      // wanted 4 and 1 placed, 3 more are asked for.
      team->AddWormsToPlayOrder(wanted - added, world);
      manager->AddTeamToGame(team);
    } else {
      team->PlaceWorms(world);
    }
    // Each worm set down takes one place of the world's list.
    const size_t placed = world->SpawnPositions().size() - before;
    // Fewer new spawn positions than worms in the play order means some worm found no room.
    if (placed < team->PlayOrder().size()) {
      if (error)
        *error = u"The level has no room for every worm: the team \"" + team->GetName() +
                 u"\" could not be placed.";
      return false;
    }
  }
  // Weapon records are rebuilt for every team of this battle, only after all teams were placed.
  if (WaffenSet* weapons = m_globals->GetWaffenSet()) {
    weapons->ClearTeamRecords();
    for (const TeamEntry& entry : teams) weapons->AddTeamRecords(entry.team);
  }
  return true;
}

void Level::ResetForNewGame() {
  if (WormManager* manager = m_globals->GetWormManager()) manager->ResetGameStatistics();
  if (WaffenSet* weapons = m_globals->GetWaffenSet()) weapons->ResetAllForGame();
  // Both resets clear the ranking, so UpdateRoundStatistics books the coming round afresh.
  m_ranking.clear();
  m_draw = false;
  m_roundProcessingStarted = false;
  m_turnOverLatched = false;
}

void Level::ResetForNextRound() {
  // Only the round statistics are reset here; the game statistics of the worm manager stay for the
  // game's totals.
  if (WormManager* manager = m_globals->GetWormManager()) manager->ResetRoundStatistics();
  if (WaffenSet* weapons = m_globals->GetWaffenSet()) weapons->ResetAllForGame();
  m_ranking.clear();
  m_draw = false;
  m_roundProcessingStarted = false;
  m_turnOverLatched = false;
}

void Level::Reset() {
  // The text areas of the battle display are the display's; the logic keeps its messages.
}

void Level::BeginRound() {
  WormManager* manager = m_globals->GetWormManager();
  // Points into the worm manager's own bar list, so it stays valid only while that manager lives.
  m_teamBars = manager ? &manager->GetBarList() : nullptr;
  m_globals->GetPartikelListe()->Clear();
  Reset();
  m_busyTime = 0.0;
  m_continuousHold = 0.0;
  m_turnCount = 0;
  m_teamChanges = 0;
  m_processingRuns = 0;
  m_deathsPlaying = false;
  // Every worm runs its end-of-turn processing once before the first turn is handed out.
  if (manager) {
    std::vector<Objekt*> worms;
    manager->CollectWorms(worms);
    for (Objekt* o : worms)
      if (Worm* worm = dynamic_cast<Worm*>(o)) worm->NextRound();
  }
  // Hands out the first turn: the manager's next team and its next worm become active and the turn
  // clock is set.
  NextRound();
  // With kRunning also set, IsLive becomes true; it compares the whole state, so any other bit
  // would keep the level from being live.
  m_state |= kRoundStarted;
  Reset();
}

void Level::SetRunning(bool running) {
  if (running)
    m_state |= kRunning;
  else
    m_state &= ~kRunning;
}

void Level::Update() {
  const FrameTimer* timer = m_context ? m_context->timer.get() : nullptr;
  if (!timer) return;
  Update(timer->gameStep, timer->realStep);
}

void Level::Update(double dt, double real) {
  // Before the battle is live only packed tiles are taken and the panel animates; no manager, turn
  // or clock moves.
  const bool live = IsLive();
  // The world is drawn before the battle is live: what was packed goes first.
  if (!live)
    if (Welt* world = m_globals ? m_globals->GetWelt() : nullptr) world->TakePackedTiles();
  if (live) UpdateManagers(dt, real);
  // The panel keeps animating while not live, so a closing panel still finishes.
  m_panelAnimator.Step(dt * kPanelSpeedFactor);
  if (!live) return;
  UpdatePanelRequest();
  if (m_activeWorm) UpdateTurn(dt, real);
}

void Level::UpdateManagers(double dt, double real) {
  MyGlobals& g = *m_globals;
  if (PostEffectLibrary* effects = g.GetPostEffects()) effects->UpdateActive(dt);
  if (WaffenSet* weapons = g.GetWaffenSet()) weapons->UpdateAll(dt);
  g.GetPartikelListe()->Update();
  if (SteuerungListe* controls = g.GetSteuerungListe()) controls->Update();
  // The worm manager is told whether the round is still on; after ReleaseActiveWorm it gets false.
  if (WormManager* manager = g.GetWormManager()) manager->Update(!m_roundEnded, dt, real);
  if (CameraManager* camera = g.GetCamera()) {
    // The camera is updated after the worms moved this frame; it keeps a human player's airborne
    // worm in view and is told whether the pointer is over the battle display.
    camera->SetKeepInView(OwnFlightWormId());
    camera->Update(real, m_pointerOverDisplay && m_pointerOverDisplay());
  }
  if (WasserManager* water = g.GetWasserManager()) water->Update();
  if (CameraJobList* jobs = g.GetCameraJobs()) jobs->Update();
  Welt* world = g.GetWelt();
  if (world) world->UnlockGameLayers();
  // Event table and world step only when the context has a frame timer.
  if (m_context->timer) g.GetEventTable()->UpdateAll(*m_context->timer);
  if (WindManager* wind = g.GetWindManager()) wind->Update(dt);
  g.GetKraftfeldListe()->Update(dt);
  g.GetTeleporterListe()->Update(dt);
  if (world && m_context->timer) world->Update(*m_context->timer);
  // Both message panels age by the scaled step; the list of lines updates without a time step.
  m_messages.upper.Update(dt);
  m_messages.lower.Update(dt);
  m_messages.lines.Update();
}

void Level::UpdatePanelRequest() {
  // The request is copied because the code below may keep the panel shut, and the request is
  // dropped at the end either way.
  const PanelRequest request = m_panelRequest;
  if (request == PanelRequest::kNone) return;
  const bool open = request == PanelRequest::kOpen ||
                    (request == PanelRequest::kToggle && m_panelAnimator.GetTarget() == 0.0);
  if (open) {
    // Opens only when the panel is nearly shut and the worm at turn can act; otherwise the open
    // request is discarded.
    if (m_panelAnimator.GetValue() < 0.1 && m_activeWorm && m_activeWorm->CanAct()) {
      int32_t mouseX = 0, mouseY = 0, screenW = 0, screenH = 0;
      if (m_context->input) {
        mouseX = m_context->input->GetInputState()->mouseX;
        mouseY = m_context->input->GetInputState()->mouseY;
      }
      if (m_context->graphics) {
        screenW = int32_t(m_context->graphics->GetScreenWidth());
        screenH = int32_t(m_context->graphics->GetScreenHeight());
      }
      // A screen too small for the gaps keeps the panel at the gap.
      auto place = [](int32_t v, int32_t screen, int32_t size) {
        // Example: screen 800 wide, panel 300, pointer at 120: v = 120 − 150 = −30, hi = max(100,
        // 800 − 300 − 100) = 400, so the panel's x is clamped to 100.
        const int32_t hi = std::max(kPanelScreenGap, screen - size - kPanelScreenGap);
        return std::clamp(v, kPanelScreenGap, hi);
      };
      m_panelX = place(mouseX - m_panelWidth / 2, screenW, m_panelWidth);
      // The first row's middle (margin 10 plus half a 50-pixel cell, 35) is placed at the
      // pointer's height, then clamped like x.
      m_panelY = place(mouseY - (kPanelMargin + kPanelCellHeight / 2), screenH, m_panelHeight);
      m_panelAnimator.Reset();
      m_panelAnimator.Set(1.0);
      // The opening speed is taken from the start value the Reset leaves; closing below uses that
      // start value directly.
      m_panelAnimator.SetSpeed(1.0 - m_panelAnimator.GetStart());
    }
  } else {
    m_panelAnimator.Reset();
    m_panelAnimator.Set(0.0);
    m_panelAnimator.SetSpeed(m_panelAnimator.GetStart());
  }
  m_panelRequest = PanelRequest::kNone;
}

void Level::UpdateTurn(double dt, double real) {
  MyGlobals& g = *m_globals;
  // A next-worm request from the turn links is taken up first, before the clock runs, and is
  // cleared even when the active worm has no team.
  if (m_nextWormRequested) {
    if (Mannschaft* team = m_activeWorm->GetTeam()) SetActiveWorm(team->NextWorm());
    m_nextWormRequested = false;
  }
  // The hold: an object that keeps the battle busy without end stops the clock at most
  // kMaxContinuousHold seconds in a row; then the hold counts as over. It counts down to 0
  // and no further.
  if (m_busyTime > 0.0)
    m_continuousHold += dt;
  else
    m_continuousHold = 0.0;
  m_busyTime = std::max(0.0, m_busyTime - dt);
  // Example: an object keeps the hold above 0 for 20 s in a row; m_continuousHold reaches 20 and
  // the hold is zeroed, so the clock runs again.
  if (m_continuousHold >= kMaxContinuousHold) m_busyTime = 0.0;

  if (!m_turnOverLatched && !IsTurnOver()) {
    // The turn clock runs down only while nothing holds the battle.
    if (m_busyTime <= 0.0) m_turnTimeLeft -= dt;
    m_roundProcessingStarted = false;
  } else {
    // Once the turn is over it stays latched, so worms stirring again cannot restart the clock.
    m_turnOverLatched = true;
    if (!m_roundProcessingStarted) {
      // The worm list and each worm's end-of-turn processing are done once per turn end, counted
      // by m_processingRuns.
      m_handOverWorms.clear();
      if (WormManager* manager = g.GetWormManager()) manager->CollectWorms(m_handOverWorms);
      for (Objekt* o : m_handOverWorms)
        if (Worm* worm = dynamic_cast<Worm*>(o)) worm->NextRound();
      m_roundProcessingStarted = true;
      m_deathSeconds = 0.0;
      ++m_processingRuns;
    }
    // A decided round stays latched: the processing is not run again while the front end
    // waits to book it.
    const bool settled = AreWormsSettled();
    m_deathsPlaying = !settled;
    // When settled and the round is still undecided, the next team gets the turn and the latch and
    // processing flag are cleared for it.
    if (settled && !IsRoundDecided()) {
      NextRound();
      m_roundProcessingStarted = false;
      m_turnOverLatched = false;
    }
  }
  // This counter measures how long the current death animation has held the hand-over;
  // AreWormsSettled resets it for each new death.
  if (m_turnOverLatched) m_deathSeconds += dt;

  m_descriptionTimer -= real;
  // A weapon with a setting whose state byte is set restarts its description time; the byte is
  // reset so each change is seen once.
  if (m_selectedWeapon && m_selectedWeapon->HasSetting() && m_selectedWeapon->GetStateByte()) {
    // Example with kDescriptionTime 5: a spent timer becomes 5; at 0.2 it becomes 5 − 0.3 = 4.7;
    // above 0.5 it becomes 4.5.
    if (m_descriptionTimer <= 0.0)
      m_descriptionTimer = kDescriptionTime;
    else if (m_descriptionTimer <= 0.5)
      m_descriptionTimer = kDescriptionTime - (0.5 - m_descriptionTimer);
    else
      m_descriptionTimer = kDescriptionTime - 0.5;
    m_selectedWeapon->ResetStateByte();
  }
}

bool Level::IsTurnOver() const {
  // A used-up clock ends the turn even while worms still move.
  if (m_turnTimeLeft < 0.0) return true;
  if (!m_activeWorm || !m_activeWorm->IsTurnOver()) return false;
  // Every living worm must stand; a corpse does not hold the turn.
  const WormManager* manager = m_globals->GetWormManager();
  if (!manager) return true;
  // Only worms in the playing teams' play orders are checked.
  for (const Mannschaft* team : manager->PlayingTeams())
    for (const Worm* worm : team->PlayOrder())
      if (!worm->IsAtRest()) return false;
  return true;
}

Worm* Level::UpcomingWorm() const {
  if (!m_activeWorm) return nullptr;
  // Within this much of its end a turn's clock counts as nearly up.
  constexpr double kLastSeconds = 1.5;
  const Waffe* weapon = m_activeWorm->GetWeapon();
  // Returns null while the turn is still well under way: no latch, the worm alive, its weapon not
  // exhausted and at least 1.5 s left.
  if (!m_turnOverLatched && !m_activeWorm->IsDead() && !(weapon && weapon->IsExhausted()) &&
      !(m_turnTimeLeft < kLastSeconds))
    return nullptr;
  const WormManager* manager = m_globals->GetWormManager();
  const Mannschaft* current = m_activeWorm->GetTeam();
  if (!manager || !current) return nullptr;
  // As NextRound turns them: the next playing team with a living worm, then its next living
  // worm.
  const std::vector<Mannschaft*>& teams = manager->PlayingTeams();
  const auto at = std::find(teams.begin(), teams.end(), current);
  if (at == teams.end()) return nullptr;
  const size_t from = size_t(at - teams.begin());
  // Teams are tried after the current one, wrapping round; the current team itself is reached
  // last, and reaching it means it would keep the turn.
  for (size_t i = 1; i <= teams.size(); ++i) {
    const Mannschaft* team = teams[(from + i) % teams.size()];
    if (team->CountLivingWorms() == 0) continue;
    if (team == current) return nullptr;
    const std::vector<Worm*>& order = team->PlayOrder();
    // The team's play order is scanned from its second entry, wrapping to the first, for a worm
    // that is not dead.
    for (size_t j = 1; j <= order.size(); ++j)
      if (!order[j % order.size()]->IsDead()) return order[j % order.size()];
    return nullptr;
  }
  return nullptr;
}

bool Level::AreWormsSettled() {
  // Deaths are played one at a time: each call starts at most one death animation and returns
  // false, so the next waits at least one frame.
  for (Objekt* o : m_handOverWorms) {
    Worm* worm = dynamic_cast<Worm*>(o);
    if (!worm || !worm->HasDiedThisRound()) continue;
    if (!worm->IsDeathStarted()) {
      worm->StartDeathAnimation();
      m_deathSeconds = 0.0;
      return false;
    }
    // A death animation that never ends holds the hand-over no longer than this.
    if (!worm->IsDeathAnimationDone() && m_deathSeconds < kMaxDeathSeconds) return false;
    // A finished death's flags are cleared, so the next call passes this worm and moves on to the
    // next death.
    worm->ClearDeathFlags();
  }
  return true;
}

void Level::NextRound() {
  WormManager* manager = m_globals->GetWormManager();
  if (!manager) return;
  Mannschaft* oldTeam = m_activeWorm ? m_activeWorm->GetTeam() : nullptr;
  Mannschaft* newTeam = manager->NextTeam();
  // The turn count goes up on every hand-over, also when the same team keeps the turn.
  ++m_turnCount;
  // The same team keeps the turn (only it has living worms left).
  if (newTeam == oldTeam) return;
  ++m_teamChanges;
  m_panelRequest = PanelRequest::kClose;
  m_nextWormRequested = false;
  if (WaffenSet* weapons = m_globals->GetWaffenSet()) weapons->ResetTurnCounts();
  if (WindManager* wind = m_globals->GetWindManager()) wind->NewRound(1.0);
  m_globals->GetKraftfeldListe()->OnNewRound();
  m_globals->GetBonusSettings()->DropCrates();
  // Base time is set first, so even a team without a worm to give leaves a clock set.
  m_turnTimeLeft = m_baseTurnTime;
  Worm* worm = newTeam ? newTeam->NextWorm() : nullptr;
  if (!worm) return;
  newTeam->SetSelected(true);
  // Example: base 40 s and a worm's turnTime of 0.25 give 40 × 1.25 = 50 s.
  m_turnTimeLeft = m_baseTurnTime * (1.0 + worm->GetEigenschaften().turnTime);
  SetActiveWorm(worm);
  ShowNextRoundLabel(*worm, *newTeam);
}

void Level::ShowNextRoundLabel(const Worm& worm, const Mannschaft& team) {
  const std::u16string* format = m_context->language ? m_context->language->GetText(u"NEXT_ROUND") : nullptr;
  // Without a language or the NEXT_ROUND text no label is shown.
  if (!format) return;
  const std::u16string text = platform::FormatText(*format, worm.GetName(), team.GetName());
  m_messages.lower.Add(std::make_unique<MessageLabel>(text, team.GetColour(), kLabelSeconds, kLabelSecond));
  m_messages.lines.Add(std::make_unique<FadingTextLabel>(text, team.GetColour()));
}

void Level::SetActiveWorm(Worm* worm) {
  // Null and the worm already at turn are ignored, so its turn is not begun twice.
  if (!worm || worm == m_activeWorm) return;
  CameraManager* camera = m_globals->GetCamera();
  if (m_activeWorm) {
    if (Mannschaft* team = m_activeWorm->GetTeam()) team->SetSelected(false);
    m_activeWorm->EndTurn();
    // The camera jobs of the worm leaving the turn go before the new worm's follow job is added.
    if (camera) camera->RemoveJobsFor(m_activeWorm->GetId());
  }
  m_activeWorm = worm;
  worm->BeginTurn();
  if (Mannschaft* team = worm->GetTeam()) team->SetSelected(true);
  if (camera) {
    CameraJob job(m_globals, worm->GetId(), CameraJob::kFollows, 0.0, 0.0, true, kWormFollowRate);
    camera->AddJob(job, true);
  }
}

std::optional<uint32_t> Level::OwnFlightWormId() const {
  if (!m_activeWorm) return std::nullopt;
  const Mannschaft* team = m_activeWorm->GetTeam();
  // Only a team whose control is a HumanSteuerung yields an id; other controls and a missing
  // control list yield none.
  if (!team || !IsHumanControl(m_globals, *team)) return std::nullopt;
  switch (m_activeWorm->GetMoveState()) {
    case Person::kJetpack:
    case Person::kJumping:
    case Person::kJumpingBack:
    case Person::kFalling:
    case Person::kThrown:
      return m_activeWorm->GetId();
    default:
      return std::nullopt;
  }
}

void Level::ReleaseActiveWorm() {
  if (m_activeWorm) {
    if (Mannschaft* team = m_activeWorm->GetTeam()) team->SetSelected(false);
    m_activeWorm->EndTurn();
    if (CameraManager* camera = m_globals->GetCamera()) camera->RemoveJobsFor(m_activeWorm->GetId());
    m_activeWorm = nullptr;
  }
  // Marks the round as ended, so IsRoundDecided reports false from now on and the worm manager's
  // update is told the round is off.
  m_roundEnded = true;
}

bool Level::IsRoundDecided() const {
  if (m_roundEnded) return false;
  const WormManager* manager = m_globals->GetWormManager();
  // Fewer than two teams with living worms decide the round; no worm manager counts as decided.
  return !manager || manager->CountLivingTeams() < 2;
}

void Level::UpdateRoundStatistics() {
  // Books only a decided round and only once: a filled ranking makes later calls return at once.
  if (!IsRoundDecided() || !m_ranking.empty()) return;
  const WormManager* manager = m_globals->GetWormManager();
  for (Mannschaft* team : manager->PlayingTeams()) {
    // Insertion keeps the ranking in falling total health; a team goes before the first with less,
    // so equals stay in play order. Example: healths 30, 50, 30 give 50, 30, 30.
    auto at = std::find_if(m_ranking.begin(), m_ranking.end(),
                           [&](const Mannschaft* t) { return t->TotalHealth() < team->TotalHealth(); });
    m_ranking.insert(at, team);
  }
  const int32_t living = manager->CountLivingTeams();
  // No living team and two or more living teams both count as a draw.
  m_draw = living != 1;
  if (!m_draw)
    for (Mannschaft* team : m_ranking)
      if (team->CountLivingWorms() > 0 && IsHumanControl(m_globals, *team) && !m_unlockKey.empty())
        m_globals->GetUnlockListe().Unlock(m_unlockKey);
  for (Mannschaft* team : m_ranking) {
    // A team without living worms loses; a living team wins only when the round was not drawn.
    if (team->CountLivingWorms() == 0)
      ++team->lossesThisGame;
    else if (!m_draw)
      ++team->winsThisGame;
  }
}

bool Level::IsGameWon() const {
  // Looks at the booked ranking only, so it is false before UpdateRoundStatistics has run.
  return std::any_of(m_ranking.begin(), m_ranking.end(),
                     [&](const Mannschaft* t) { return t->winsThisGame >= m_winsNeeded; });
}

void Level::EndRoundContinue() {
  // Books the round before the worm manager ends it, while the teams' living worms still count.
  UpdateRoundStatistics();
  if (WormManager* manager = m_globals->GetWormManager()) manager->EndRound();
  if (CameraManager* camera = m_globals->GetCamera()) camera->ClearJobs();
  // The worm at turn is released last, which also marks the round as ended.
  ReleaseActiveWorm();
}

void Level::EndRoundTeardown() {
  // Books the round like EndRoundContinue, then ends the whole game in the worm manager.
  UpdateRoundStatistics();
  if (WormManager* manager = m_globals->GetWormManager()) manager->EndGame();
  if (CameraManager* camera = m_globals->GetCamera()) camera->ClearJobs();
  ReleaseActiveWorm();
}

Mannschaft* Level::GetActiveTeam() const { return m_activeWorm ? m_activeWorm->GetTeam() : nullptr; }

void Level::ShowMessage(const std::u16string& text, Argb colour, double displayTime, double secondTime) {
  m_messages.upper.Add(std::make_unique<MessageLabel>(text, colour, displayTime, secondTime));
  m_messages.lines.Add(std::make_unique<FadingTextLabel>(text, colour));
}

Mannschaft* Level::GetPlayingTeamByIndex(int32_t i) const {
  const WormManager* manager = m_globals->GetWormManager();
  // Out-of-range indices and a missing manager give null.
  if (!manager || i < 0 || i >= int32_t(manager->PlayingTeams().size())) return nullptr;
  return manager->PlayingTeams()[size_t(i)];
}

TeamBar* Level::GetTeamBarByIndex(int32_t i) const {
  // Null before BeginRound has taken the manager's bar list.
  if (!m_teamBars || i < 0 || i >= int32_t(m_teamBars->size())) return nullptr;
  return (*m_teamBars)[size_t(i)];
}

void Level::FindStatisticExtreme(double& value, std::u16string& name, int32_t statistic, int32_t period,
                                 bool largest) const {
  // Starts at ±2147483647, so with an empty ranking the value is one of these bounds and the name
  // stays empty.
  double smallest = 2147483647.0, biggest = -2147483647.0;
  std::u16string smallName, bigName;
  // Teams and worms are walked from the back; strict comparisons keep the first met, so on a tie
  // the worm later in the ranking and play order wins.
  for (size_t t = m_ranking.size(); t-- > 0;) {
    const std::vector<Worm*>& order = m_ranking[t]->PlayOrder();
    for (size_t i = order.size(); i-- > 0;) {
      // StatisticOf clamps the period to 0..2 and gives 0 for an unknown statistic.
      const double v = StatisticOf(*order[i], statistic, period);
      if (v < smallest) {
        smallest = v;
        smallName = order[i]->GetName();
      }
      if (v > biggest) {
        biggest = v;
        bigName = order[i]->GetName();
      }
    }
  }
  value = largest ? biggest : smallest;
  name = largest ? bigName : smallName;
}

std::u16string Level::Text(const char16_t* key) const {
  const std::u16string* text = m_context->language ? m_context->language->GetText(key) : nullptr;
  // A missing text falls back to the key itself, so the screens show the key rather than nothing.
  return text ? *text : std::u16string(key);
}

std::u16string Level::FormatPairs(const char16_t* key, const std::vector<std::pair<int32_t, bool>>& which,
                                  int32_t period) const {
  std::vector<platform::FormatArg> args;
  // Names are sized up front and not resized in the loop, so the string views taken into them stay
  // valid until the format runs.
  std::vector<std::u16string> names(which.size());
  for (size_t i = 0; i < which.size(); ++i) {
    double value = 0.0;
    FindStatisticExtreme(value, names[i], which[i].first, period, which[i].second);
    args.emplace_back(std::u16string_view(names[i]));
    // Each value is truncated to a whole number before formatting.
    args.emplace_back(int64_t(platform::TruncToInt(value)));
  }
  return platform::FormatTextArgs(Text(key), args);
}

std::u16string Level::BuildRoundEndHeadline() const {
  // Empty until the round is booked.
  if (m_ranking.empty()) return u"";
  if (m_draw) return Text(u"ROUND_END_DRAW_HEADLINE");
  // The winner named is the ranking's first, the team with the most total health.
  return platform::FormatText(Text(u"ROUND_END_WIN_HEADLINE"), m_ranking.front()->GetName());
}

std::u16string Level::BuildRoundEndTable(int32_t column) const {
  switch (column) {
    // Columns 0 and 2 are plain headings; 1 and 3 each fill four name and value pairs for this
    // round.
    case 0:
      return Text(u"ROUND_END_COLUMN0");
    case 1:
      return FormatPairs(u"ROUND_END_COLUMN1",
                         {{kTimeOnTurn, true}, {kTimeOnTurn, false}, {kWalked, true}, {kWeaponsUsed, true}},
                         kThisRound);
    case 2:
      return Text(u"ROUND_END_COLUMN2");
    case 3:
      return FormatPairs(
          u"ROUND_END_COLUMN3",
          {{kEnemiesKilled, true}, {kEnemiesKilled, false}, {kDamageDealt, true}, {kDamageDealt, false}},
          kThisRound);
    default:
      return u"";
  }
}

std::u16string Level::BuildGameEndHeadline() const {
  if (m_ranking.empty()) return u"";
  const Mannschaft* winner = nullptr;
  for (const Mannschaft* team : m_ranking)
    if (team->winsThisGame >= m_winsNeeded) winner = team;
  return platform::FormatText(Text(u"GAME_END_HEADLINE"), winner ? winner->GetName() : std::u16string());
}

std::u16string Level::BuildScore() const {
  std::vector<const Mannschaft*> teams(m_ranking.begin(), m_ranking.end());
  // The stable sort keeps the ranking's order among teams with equal wins.
  std::stable_sort(teams.begin(), teams.end(), [](const Mannschaft* a, const Mannschaft* b) {
    return a->winsThisGame > b->winsThisGame;
  });
  std::u16string score;
  for (const Mannschaft* team : teams) {
    if (!score.empty()) score += u", ";
    score += team->GetName() + u" " + platform::FormatW(u"%d", team->winsThisGame);
  }
  return score;
}

std::u16string Level::BuildGameEndTable(int32_t column) const {
  switch (column) {
    case 0:
      return Text(u"GAME_END_COLUMN0");
    case 1:
      // One column of eight name and value pairs over the whole game.
      return FormatPairs(u"GAME_END_COLUMN1",
                         {{kTimeOnTurn, true},
                          {kTimeOnTurn, false},
                          {kWalked, true},
                          {kWeaponsUsed, true},
                          {kEnemiesKilled, true},
                          {kEnemiesKilled, false},
                          {kDamageDealt, true},
                          {kDamageDealt, false}},
                         kThisGame);
    default:
      return u"";
  }
}
