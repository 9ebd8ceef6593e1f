// The main scene.
#include "frontend/mainmenu.h"

#include <algorithm>
#include <cmath>

#include "battle/battledata.h"
#include "battle/camera/cameramanager.h"
#include "battle/control/steuerungliste.h"
#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/myloadscreen.h"
#include "engine/sound/apisound.h"
#include "engine/sound/soundset.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/screenregistry.h"
#include "objects/base/distanceramp.h"
#include "objects/base/objekt.h"
#include "objects/events/explosiontable.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/window.h"
#include "posteffects/posteffectlibrary.h"
#include "world/battleworld/welt.h"
#include "world/elements/wind.h"
#include "world/level/levelinfo.h"
#include "world/setting/levelsetting.h"
#include "world/setting/settingkatalog.h"
#include "world/setting/settingobjekt.h"
#include "world/terrain/landschaft.h"
#include "world/terrain/landstamp.h"

namespace {

constexpr int32_t kSlots = 10;
constexpr int kExplosionSoundCount = 8;
// The explosion sounds a click may play: the first seven.
constexpr int kClickExplosionSounds = 7;
constexpr int kMaxSoundPicks = 100;
constexpr int kClickVolume = 100;
constexpr double kMaxBlastHold = 2.0;
constexpr double kBlastRadiusRange = 140.0;
constexpr double kBlastRadiusMin = 5.0;
constexpr double kPushReach = 100.0;
constexpr double kEarthScale = 0.5;
constexpr int32_t kEarthStep = 400;
constexpr double kMaxStampHold = 1.5;
constexpr int32_t kStampSurfaceReach = 50;
constexpr int32_t kStampDirectionStep = 5;
constexpr double kPi = 3.14159265358979323846;
// The scene's own sprites of "menu.prt", loaded (and kept) behind the splash.
constexpr const char16_t* kSceneSprites[] = {
    u"Button_100x65",   u"Button_100x65_M", u"Button_200x65",   u"Button_200x65_M", u"Button_300x65",
    u"Button_300x65_M", u"Button_400x65",   u"Button_400x65_M", u"Button_65x65",    u"Button_65x65_M",
    u"Fenster_800x600", u"Fenster_300x400", u"Fenster_400x200", u"Fenster_300x265",
};

}  // namespace

MainMenu::MainMenu(MyGlobals* globals, APIContext* context)
    : GUIDrawKlasse(kSlots, context   ? context
                            : globals ? globals->GetContext()
                                      : APIContext::Get()),
      m_globals(globals) {
  if (m_context->input) m_context->input->RegisterControl(this, true);
  if (m_globals) m_battle = std::make_unique<MenuBattle>(m_globals, m_context);
  const DataArchive* archive = m_globals ? m_globals->GetArchive() : nullptr;
  APIGraphics* graphics = m_context->graphics;

  {
    content::FileScope splashFile(u"Splash.spl");
    std::unique_ptr<KVNode> splash = LoadKVFromArchive(u"Splash.spl", archive);
    if (!splash) content::ReportMissing(u"Splash.spl");
    if (splash) {
      m_splashScreen = std::make_unique<MyLoadScreen>(splash->GetChild(0, u"SPLASH_MAIN"), archive, graphics);
      m_startScreen = std::make_unique<MyLoadScreen>(splash->GetChild(0, u"LOAD_START"), archive, graphics);
      m_previewScreen =
          std::make_unique<MyLoadScreen>(splash->GetChild(0, u"LOAD_PREVIEW"), archive, graphics);
    }
  }
  Step();
  if (m_context->language) {
    m_context->language->LoadArchiveFile(u"sprache.lng", archive);
    // Without it every label is empty: that is said, not left to be wondered at.
    if (!m_context->language->IsFileLoaded(u"sprache.lng")) content::ReportMissing(u"sprache.lng");
  }
  LoadSceneResources();
  if (Quitting()) return;
  // The sheets are decoded where first drawn, so these steps come far faster than frames:
  // they go through the scene's step, which draws at most one a refresh.
  TexturDefCache* textures = graphics ? graphics->GetTexturDefCache() : nullptr;
  const auto step = [this] { Step(); };
  LoadMenuSprites(textures, step, archive);
  // The main page's pictures are read on a thread beside the rest of the loading, so that its
  // first frame finds them read; the other pages' are read where they first show.
  ReadMenuSpritesAhead(textures, Menu_Main::FirstSprites());
  LoadMenuSounds(m_context->sound ? &m_context->sound->Cache() : nullptr, archive);
  if (Quitting()) return;
  LoadDataFiles();
  if (Quitting()) return;
  CreateMenuFonts(graphics, m_globals ? m_globals->GetFontFace(0) : std::u16string(u"Arial"), m_menuFonts);
  BuildMenus();
  {
    content::FileScope levelFile(kMenuLevel);
    std::unique_ptr<KVNode> document = m_globals ? LoadKVFromArchive(kMenuLevel, archive) : nullptr;
    if (m_globals && !document) content::ReportMissing(kMenuLevel);
    if (document)
      m_levelInfo = std::make_unique<LevelInfo>(
          document.get(),
          LevelSources{m_globals->GetEbenenEigenschaften(), m_globals->GetSettingKatalog(), archive});
  }
  Step();
  if (Quitting()) return;
  // A step draws its frame before it counts, so one more frame shows the bar filled.
  if (m_splashScreen) m_splashScreen->Render();
  // The world of the menu level is built when it is first needed (a held click on empty
  // space, a battle on it): the main page does not show it, and its build would double the
  // wait for the page. Its setting is the current one from the start.
  if (m_levelInfo) m_currentSetting = m_levelInfo->setting;
  if (PostEffectLibrary* effects = m_globals ? m_globals->GetPostEffects() : nullptr) effects->SetLevel(this);
  // The title songs start with the first pass of the main loop (UpdateMusic).
  m_currentId = m_previousId = Menu::kMain;
  SwitchMenu(Menu::kMain);
  SetLevelRunning(false);
  // The loading is over: its pictures are read again when a loading screen next shows.
  for (MyLoadScreen* screen : {m_splashScreen.get(), m_startScreen.get(), m_previewScreen.get()})
    if (screen) screen->ReleasePictures();
}

void MainMenu::ReadLoadingPicturesAhead(MyGlobals* globals, APIContext* context) {
  if (!context) context = globals ? globals->GetContext() : APIContext::Get();
  if (!globals || !context || !context->graphics) return;
  const DataArchive* archive = globals->GetArchive();
  content::FileScope splashFile(u"Splash.spl");
  // A missing description is named by the menu's loading, which reads it again.
  const std::unique_ptr<KVNode> splash = LoadKVFromArchive(u"Splash.spl", archive);
  if (!splash) return;
  // The texture cache keeps the images and their reads when this screen goes.
  MyLoadScreen(splash->GetChild(0, u"SPLASH_MAIN"), archive, context->graphics).ReadPicturesAhead();
}

MainMenu::~MainMenu() {
  if (PostEffectLibrary* effects = m_globals ? m_globals->GetPostEffects() : nullptr)
    if (effects->GetLevel() == this) effects->SetLevel(nullptr);
  if (m_context->input) m_context->input->UnregisterControl(this);
  m_splashScreen.reset();
  m_startScreen.reset();
  m_previewScreen.reset();
  m_screens.clear();
  // The roster goes back to the player's file, whole or not at all.
  if (m_globals && !m_quitting) m_globals->SavePlayerFiles();
  m_battle.reset();
  // The tables point into the engine's caches, which go after the scene.
  ClearMenuResources();
}

void MainMenu::Step() {
  if (m_splashScreen) {
    // A frame at most each refresh of the display: a step that comes sooner only counts, and
    // the next frame shows it (drawing every step cost a third of the wait on a machine
    // without a graphics card).
    const uint64_t now = platform::PerformanceCounter();
    if (m_splashFrames == 0 || now - m_lastSplashFrame >= platform::PerformanceFrequency() / kSplashRate) {
      m_splashScreen->Advance(1.0);
      m_lastSplashFrame = platform::PerformanceCounter();
      ++m_splashFrames;
    } else {
      platform::PumpMessages();
      m_splashScreen->Count(1.0);
    }
  }
  Quitting();
}

bool MainMenu::Quitting() {
  if (!m_quitting) m_quitting = platform::QuitRequested();
  return m_quitting;
}

void MainMenu::LoadSceneResources() {
  const DataArchive* archive = m_globals ? m_globals->GetArchive() : nullptr;
  SoundCache* sounds = m_context->sound ? &m_context->sound->Cache() : nullptr;
  std::u16string soundFolder = u"sounds";
  SearchPath soundPath(soundFolder);
  m_explosionSounds.assign(kExplosionSoundCount, nullptr);
  for (int n = 1; n <= kExplosionSoundCount && sounds; ++n) {
    const std::u16string name = platform::FormatW(u"explosionen\\explo%d.wav", n);
    m_explosionSounds[size_t(n - 1)] = sounds->FindOrCreate({&name, &soundPath, archive});
  }
  Step();
  TexturDefCache* textures = m_context->graphics ? m_context->graphics->GetTexturDefCache() : nullptr;
  m_sceneSprites.assign(1 + std::size(kSceneSprites), nullptr);
  // Decoded where first drawn, as the menu's sheets are.
  const std::u16string misc = u"misc.png";
  if (textures) m_sceneSprites[0] = textures->Get(TexturRequest{&misc, nullptr, nullptr, archive, true});
  Step();
  std::u16string menuFolder = u"texturen\\menu";
  SearchPath menuPath(menuFolder);
  const std::u16string menuFile = u"menu.prt";
  for (size_t i = 0; i < std::size(kSceneSprites); ++i) {
    const std::u16string name = kSceneSprites[i];
    if (textures)
      m_sceneSprites[i + 1] = textures->Get(TexturRequest{&menuFile, &menuPath, &name, archive, true});
    Step();
  }
}

void MainMenu::LoadDataFiles() {
  if (!m_globals) return;
  BattleDataOptions options;
  options.step = [this] { Step(); };
  options.stop = [this] { return m_quitting; };
  LoadBattleData(*m_globals, *m_context, options);
}

void MainMenu::BuildMenus() {
  if (m_screens.empty()) m_screens = CreateScreens(*this);
  for (const auto& screen : m_screens) {
    screen->ClearElements();
    screen->BuildGUI();
  }
}

Menu* MainMenu::GetScreen(int32_t id) const {
  for (const auto& screen : m_screens)
    if (screen->GetId() == id) return screen.get();
  return nullptr;
}

Level& MainMenu::GetLevel() { return m_battle->GetLevel(); }

Vector2 MainMenu::CursorPoint() const {
  return m_battle ? m_battle->GetLevel().GetCursorPoint() : Vector2(0.0f, 0.0f);
}

void MainMenu::SwitchMenu(int32_t id) {
  if (id == Menu::kPrevious) id = m_currentId = m_previousId;
  Menu* target = GetScreen(id);
  if (target && id != m_currentId) {
    target->Activate();
    m_previousId = m_currentId;
    if (Menu* left = GetScreen(m_currentId)) left->Deactivate();
    m_currentId = id;
    return;
  }
  // Back to the previous screen, or a switch to the current or an unknown id: the current
  // screen is activated once.
  if (Menu* current = GetScreen(m_currentId)) current->Activate();
}

void MainMenu::SetLevelRunning(bool running) {
  if (!m_battle) return;
  m_battle->GetLevel().SetRunning(running);
  if (CameraManager* camera = m_globals ? m_globals->GetCamera() : nullptr) camera->SetEnabled(running);
}

bool MainMenu::StartLevel(MatchSetup& setup, bool newGame) {
  const uint32_t seed = setup.level ? setup.level->seed : 0;
  return StartLevelWith(setup, newGame, seed, false);
}

bool MainMenu::LoadLevel(MatchSetup& setup, bool newGame, uint32_t seed, bool reuseWorld, bool* started) {
  if (started) *started = false;
  if (!m_battle || !setup.level || !m_globals) return false;
  if (m_startScreen) m_startScreen->ResetProgress();
  Level& level = m_battle->GetLevel();
  if (newGame) level.SetWinsNeeded(setup.wins);
  if (SteuerungListe* controls = m_globals->GetSteuerungListe()) controls->SetLevel(m_previewScreen.get());
  LevelInfo& info = *setup.level;
  const Vector2 gravity = info.ebenenEigenschaft.gravity;
  info.ebenenEigenschaft.gravity =
      Vector2(float(gravity.x * setup.gravity), float(gravity.y * setup.gravity));
  std::vector<Level::TeamEntry> teams;
  for (const MatchTeam& entry : setup.teams) {
    if (!entry.team) continue;
    Level::TeamEntry team;
    team.team = entry.team;
    team.wormCount = entry.wormCount;
    for (const MatchStartPosition& p : entry.positions)
      if (p.weight > 0.0f) team.positions.emplace_back(p.x, p.y);
    teams.push_back(std::move(team));
  }
  level.SetRoundTime(double(setup.turnTime));
  const bool begun = m_battle->Start(info, seed, teams, newGame, m_startScreen.get(), reuseWorld);
  info.ebenenEigenschaft.gravity = gravity;
  if (started) *started = begun;
  // Without teams only the world is built; with them the round must have begun.
  if (!begun && (!teams.empty() || !m_globals->GetWelt() || !m_globals->GetWelt()->GetGameLandschaft())) {
    // A build that did not finish left no world: the menu's is built again where it is drawn.
    if (!m_globals->GetWelt() || !m_globals->GetWelt()->GetGameLandschaft()) m_worldLoaded = false;
    return false;
  }
  m_worldLoaded = true;
  if (PostEffectLibrary* effects = m_globals->GetPostEffects()) effects->SetLevel(this);
  if (WindManager* wind = m_globals->GetWindManager())
    if (Wind* current = wind->GetCurrentWind()) current->SetWindFactor(setup.wind);
  m_currentSetting = info.setting;
  return true;
}

bool MainMenu::StartLevelWith(MatchSetup& setup, bool newGame, uint32_t seed, bool reuseWorld) {
  // The battle's display draws its parts of the menu sheets from copies of its own; the
  // pages' backdrops do not show in the battle: their memory goes before the world is built,
  // and they are read again when a page is next drawn.
  if (m_battle) m_battle->GetDisplay().GetHud().TakeOwnCopies();
  if (m_context->graphics) ReleaseMenuBackdrops(m_context->graphics->GetTexturDefCache());
  // Nor do the pages' other pictures: the device's copies of those read again from their files
  // go now rather than half a minute into the battle, so the two are not held at once.
  if (newGame && m_context->graphics)
    if (platform::GraphicsDevice* device = m_context->graphics->GetDevice()) device->ForgetRereadCopies();
  bool started = false;
  if (!LoadLevel(setup, newGame, seed, reuseWorld, &started) || !started) return false;
  if (newGame) {
    // The rules and the level only: the teams of the game are the match list's.
    m_gameSetup = setup;
    m_gameSetup.teams.clear();
    ++m_gameCount;
  }
  SetLevelRunning(true);
  if (m_context->timer) {
    m_context->timer->Tick();
    m_context->timer->Tick();
  }
  SwitchMenu(Menu::kIngame);
  StartSong(true);
  m_leftHeld = m_rightHeld = false;
  m_holdTime = 0.0;
  return true;
}

Welt* MainMenu::GetMenuWorld() {
  if (!m_worldLoaded && m_levelInfo && m_battle) {
    MatchSetup setup;
    setup.turnTime = 1;
    setup.level = m_levelInfo.get();
    LoadLevel(setup, true, m_levelInfo->seed, false, nullptr);
    m_battle->GetLevel().ReleaseActiveWorm();
    SetLevelRunning(false);
  }
  Welt* world = m_worldLoaded && m_globals ? m_globals->GetWelt() : nullptr;
  return world && world->GetGameLandschaft() ? world : nullptr;
}

void MainMenu::Update() {
  const InputState* mouse = m_context->input ? m_context->input->GetInputState() : nullptr;
  UpdateHover(mouse);
  UpdateFades();
  for (size_t i = 0; i < m_screens.size(); ++i) m_screens[i]->Update();
  if (IsLevelActive() && m_battle) m_battle->Update();
  if ((m_leftHeld || m_rightHeld) && m_context->timer) m_holdTime += m_context->timer->realStep;
  KeepRoster();
}

void MainMenu::KeepRoster() {
  // Outside a battle, and after its round has been booked, the roster changes only by what
  // the player does: each change goes to its file within a tenth of a second, not only at the
  // end of the game.
  // While a round runs its worms' counts change every frame and are kept at its booking.
  const bool booked = (m_currentId == Menu::kRoundEnded || m_currentId == Menu::kGameEnded) && m_battle &&
                      !m_battle->GetLevel().IsLive();
  WormManager* roster = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!roster || (IsLevelActive() && !booked) || ++m_rosterPasses < kRosterCheckPasses) return;
  m_rosterPasses = 0;
  roster->SaveRosterIfChanged(m_context->UserFilePath(u"teams.man"));
}

void MainMenu::Render() {
  APIGraphics* graphics = m_context->graphics;
  platform::GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
  if (!device) return;
  PostEffectLibrary* effects = m_globals && IsLevelActive() ? m_globals->GetPostEffects() : nullptr;
  const bool throughEffects = effects && effects->GetLevel() == this && effects->HasActiveEffects();
  // The effects' finished picture is copied over the whole back buffer, and where it cannot be
  // they clear it first themselves: a clear here would only be overwritten, and cost a software
  // rasteriser a screen of memory and a wait before the copy.
  if (!throughEffects)
    device->Clear(platform::kClearTarget | platform::kClearZBuffer | platform::kClearStencil, kBackground,
                  1.0f, 0);
  // The battle stands (paused, or its round over) and stood at the last frame too: it draws
  // the same picture, and the effects may show the one they finished then. A frame of another
  // screen between (the options, where the look can change) starts the count again.
  const bool stands = IsLevelActive() && m_battle && !m_battle->GetLevel().IsLive();
  m_standingFrames = stands ? m_standingFrames + 1 : 0;
  if (throughEffects && !stands && m_context->timer) {
    const double now = m_context->timer->realTotal;
    if (m_effectFrameAt >= 0.0)
      effects->NoteFrameTime(now - m_effectFrameAt, m_effectFrameBusy);
    else
      effects->GetStepDown().Restart();
    m_effectFrameAt = now;
  } else {
    m_effectFrameAt = -1.0;
  }
  const bool timed = m_effectFrameAt >= 0.0;
  if (IsLevelActive()) {
    if (throughEffects) {
      effects->RenderActive(kBackground, m_standingFrames >= 2);
    } else if (device->BeginScene()) {
      RenderPass();
      device->EndScene();
    }
  }
  if (device->BeginScene()) {
    if (IsLevelActive() && m_battle) m_battle->RenderOverlay();
    SpriteRenderer* renderer = graphics->GetSpriteRenderer();
    if (renderer && Succeeded(renderer->Begin(SpriteRenderer::kAlphaBlend))) {
      for (const auto& screen : m_screens) screen->Render();
      renderer->End();
    }
    device->EndScene();
  }
  device->Present();
  // The time this frame took to make: its pass's update and everything drawn, up to now.
  if (timed) m_effectFrameBusy = m_context->timer->SinceTick();
}

void MainMenu::RenderPass() {
  if (m_battle) m_battle->RenderPass();
}

bool MainMenu::CoversWholePicture() { return m_battle && m_battle->CoversWholePicture(); }

bool MainMenu::RenderForEffect(const std::u16string& name) {
  return m_battle && m_battle->RenderForEffect(name);
}

void MainMenu::OnMouseMove(const InputState* state) {
  UpdateHover(state);
  for (const auto& screen : m_screens) screen->OnMouseMove(state);
}

void MainMenu::OnKeyDown(const InputState* state) {
  for (const auto& screen : m_screens) screen->OnKeyDown(state);
}

bool MainMenu::OfferClick(const InputState* state, bool left) {
  UpdateHover(state);
  bool taken = false;
  for (size_t i = 0; i < m_screens.size(); ++i) {
    Menu* screen = m_screens[i].get();
    taken = screen->HitTest(state) || taken;
    if (left)
      screen->OnLeftButtonDown(state);
    else
      screen->OnRightButtonDown(state);
  }
  return taken;
}

bool MainMenu::MayArmHold() const {
  if (IsLevelActive()) return false;
  // Help and options opened from a battle screen: the battle behind them only stands.
  const bool returning = m_currentId == Menu::kHelp || m_currentId == Menu::kOptions;
  return !(returning && m_previousId >= Menu::kPause && m_previousId <= Menu::kGameEnded);
}

void MainMenu::OnLeftButtonDown(const InputState* state) {
  if (!OfferClick(state, true) && MayArmHold()) {
    m_leftHeld = true;
    m_holdTime = 0.0;
  }
}

void MainMenu::OnRightButtonDown(const InputState* state) {
  if (!OfferClick(state, false) && MayArmHold()) {
    m_rightHeld = true;
    m_holdTime = 0.0;
  }
}

double MainMenu::ClickRadius(double hold) {
  return std::clamp(hold / kMaxBlastHold, 0.0, 1.0) * kBlastRadiusRange + kBlastRadiusMin;
}

void MainMenu::OnLeftButtonUp(const InputState* state) {
  if (m_leftHeld && m_holdTime > kMinHold) Blast(state);
  m_leftHeld = false;
}

void MainMenu::OnRightButtonUp(const InputState* state) {
  if (m_rightHeld && m_holdTime > kMinHold) Stamp(state);
  m_rightHeld = false;
}

void MainMenu::Blast(const InputState*) {
  Welt* world = GetMenuWorld();
  if (!world) return;
  const double radius = ClickRadius(m_holdTime);
  // Where the camera last put the pointer in the world.
  const Vector2 position = CursorPoint();
  std::vector<RemovedPixel> removed;
  world->CarveCrater(position, radius, &removed, -1, true);
  const double push = platform::Rand() / 32767.0 * 400.0 + 100.0;
  const DistanceRamp pushRamp{push, push, 0.0, kPushReach};
  const DistanceRamp harmless{0.0, 0.0, 0.0, 0.0};
  if (PartikelListe* particles = m_globals->GetPartikelListe()) {
    const double scale = kEarthScale;
    particles->SpawnErdePartikel(removed, position, pushRamp, &scale, kEarthStep);
  }
  // Objects near it are pushed; nobody is hurt.
  std::vector<Objekt*> objects;
  m_globals->CollectObjects(objects);
  for (size_t i = objects.size(); i-- > 0;) objects[i]->ApplyExplosion(&position, &pushRamp, &harmless);
  SoundSet* sound = nullptr;
  for (int pick = 0; pick < kMaxSoundPicks && !sound; ++pick)
    sound = m_explosionSounds.empty() ? nullptr
                                      : m_explosionSounds[size_t(platform::Rand() % kClickExplosionSounds)];
  if (sound && m_context->sound) m_context->sound->Play(sound, kClickVolume);
  const std::u16string name = u"MainMenuExplosion";
  if (ExplosionTable* explosions = m_globals->GetExplosionTable())
    if (const ExplosionDef* explosion = explosions->Find(&name)) {
      const DistanceRamp reach{radius, radius, 0.0, radius};
      explosion->SpawnRandomPartikel(position, reach, reach, pushRamp);
    }
}

void MainMenu::Stamp(const InputState*) {
  Welt* world = GetMenuWorld();
  Landschaft* land = world ? world->GetGameLandschaft() : nullptr;
  if (!land) return;
  const double f = std::clamp(m_holdTime / kMaxStampHold, 0.0, 1.0);
  const LevelSetting* setting = m_currentSetting;
  if (!setting)
    if (SettingKatalog* katalog = m_globals->GetSettingKatalog()) setting = katalog->PickRandomSetting();
  if (!setting) return;
  const SettingObjekt* object = setting->PickObjekt(0);
  Vector2 p = CursorPoint();
  const Rect area = land->GetRect();
  int32_t row = 0;
  if (land->FindSurfaceY(platform::TruncToInt(p.x), platform::TruncToInt(p.y), kStampSurfaceReach, row)) {
    p.y = float(row);
  } else if (p.x < area.left || p.x >= area.right || p.y < area.top || p.y >= area.bottom) {
    object = setting->PickObjektLuft(0);
  } else if (land->IsSolidAt(p.x, p.y)) {
    object = setting->PickObjektErde(0);
  } else {
    object = setting->PickObjektLuft(0);
  }
  if (!object || !object->texture) return;
  double angle =
      platform::Rand() / 32767.0 * (object->rotationMax - object->rotationMin) + object->rotationMin;
  if (object->takeWorldNormal) {
    const Vector2 d = land->FreeDirectionAt(p, kStampSurfaceReach, kStampDirectionStep);
    double radians;
    if (d.x != 0.0f)
      radians = std::atan(double(d.y) / double(d.x)) + (d.x < 0.0f ? kPi : 0.0);
    else
      radians = d.y < 0.0f ? 3.0 * kPi / 2.0 : kPi / 2.0;
    angle = radians * 57.2957763671875;
  }
  double w, h;
  if (object->scaleSymmetric) {
    const double low = std::max(object->minSize.x, object->minSize.y);
    const double high = std::min(object->maxSize.x, object->maxSize.y);
    w = h = low + (high - low) * f;
  } else {
    w = object->minSize.x + (object->maxSize.x - object->minSize.x) * f;
    h = object->minSize.y + (object->maxSize.y - object->minSize.y) * f;
  }
  const int32_t left = platform::TruncToInt(p.x - w * object->anchor.x);
  const int32_t top = platform::TruncToInt(p.y - h * object->anchor.y);
  const Rect dest{left, top, left + platform::TruncToInt(w), top + platform::TruncToInt(h)};
  const Vector2 centre(float(w * object->rotationCentre.x), float(h * object->rotationCentre.y));
  const LandStamp stamp(object->texture->texture, object->texture->rect, dest, &centre, &angle, true,
                        0xFFFFFFFF, LandStamp::kSourceAlpha, LandStamp::kInvSourceAlpha, true);
  world->StampIntoLayer(stamp, -1, nullptr);
}

void MainMenu::UpdateMusic() {
  MusikPlayer* player = m_globals ? m_globals->GetMusikPlayer() : nullptr;
  if (!player) return;
  if (m_context->input && m_context->input->IsInactive()) {
    if (player->IsRunning()) player->Pause();
    return;
  }
  if (player->IsPaused()) {
    player->Play();
    return;
  }
  if (player->IsRunning() && !player->IsFinished()) return;
  StartRandomSong();
}

void MainMenu::StartSong(bool inGame) {
  if (inGame == m_inGameMusic) return;
  m_inGameMusic = inGame;
  if (MusikPlayer* player = m_globals ? m_globals->GetMusikPlayer() : nullptr) player->Stop();
  StartRandomSong();
}

void MainMenu::StartRandomSong() {
  MusikPlayer* player = m_globals ? m_globals->GetMusikPlayer() : nullptr;
  if (!player) return;
  bool& silent = m_silent[m_inGameMusic ? 1 : 0];
  if (silent) return;
  const char16_t* pattern = m_inGameMusic ? u"InGameSong%d.mp3" : u"Titlesong%d.mp3";
  // Random picks until one loads; the player refuses a song that failed before without
  // trying the file again, so the search ends once both songs have failed (or, should the
  // picks keep landing on one failing song, after kMaxSongPicks).
  bool failed[2] = {false, false};
  for (int pick = 0; pick < kMaxSongPicks && !(failed[0] && failed[1]); ++pick) {
    int number = platform::Rand() % 2 + 1;
    std::u16string name = platform::FormatW(pattern, number);
    if (player->Load(name.c_str()) != MusikPlayer::kOk) {
      failed[number - 1] = true;
      continue;
    }
    player->Rewind();
    player->Play();
    m_globals->SetMusicVolume(m_globals->GetMusicVolume());
    return;
  }
  silent = true;
}
