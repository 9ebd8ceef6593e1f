// One battle frame on OpenGL offscreen at 1024 x 768, started as the shell starts it: the
// menu level's world with its water, two teams of six worms, 2000 particles (half drifting
// smoke, half earth crumbs that meet the ground) and the HUD, with no post effects and, as
// the player gets it, with the menu level's post effects. The whole frame (the game step of
// the particles, worms, water and wind, the world pass, the effect chain when on, the
// overlay, the presentation) and its parts alone. Every figure waits for the driver and counts the
// CPU time of every thread of the process (the software rasteriser draws on its own).
//
// Runs with SDL_VIDEODRIVER=offscreen (set here when unset); taskset -c 0-1 gives the
// two-core figures. BATTLE_BENCH_SIZE=1920x1080 draws at another screen size.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/camera/cameramanager.h"
#include "battle/display/levelhud.h"
#include "battle/display/levelrender.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/input/apiinput.h"
#include "engine/sound/apisound.h"
#include "frontend/mainmenu.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/image.h"
#include "platform/random.h"
#include "platform/video.h"
#include "platform/window.h"
#include "posteffects/myposteffectrenderdata.h"
#include "posteffects/posteffectlibrary.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"

namespace {

constexpr int kParticles = 2000;
constexpr int kWormsPerTeam = 6;

struct Battle final : HudHost {
  Worm* worm = nullptr;
  Worm* GetActiveWorm() const override { return worm; }
  double GetTurnTimeLeft() const override { return 31.0; }
};

std::unique_ptr<KVNode> Parse(const std::u16string& text) {
  return ParseKVText(u"<>\n \t<\\>\n<ROOT>" + text + u"<\\ROOT>");
}

struct ScreenSize {
  int32_t width = 1024, height = 768;
};

ScreenSize BenchSize() {
  ScreenSize size;
  if (const char* env = std::getenv("BATTLE_BENCH_SIZE")) {
    int w = 0, h = 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) size = {w, h};
  }
  return size;
}

class Game {
 public:
  Game() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    m_home = std::filesystem::temp_directory_path() / ("krumbolt-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_home);
    setenv("XDG_DATA_HOME", m_home.c_str(), 1);
    std::filesystem::current_path(KRUMBOLT_BINARY_DIR);
    platform::InitVideo();
    context = APIContext::Get();
    context->graphicsFactory = [](APIContext& c) {
      DisplayEnvironment display;
      display.desktop = {2560, 1600};
      display.workArea = {0, 0, 2560, 1600};
      display.adapterModes = {
          {uint32_t(BenchSize().width), uint32_t(BenchSize().height), 60, kFormatX8R8G8B8}};
      static APIGraphics graphics(c, display);
      return &graphics;
    };
    auto owned = std::make_unique<MyGlobals>();
    globals = owned.get();
    globals->SetIntro(false);
    context->globals = std::move(owned);
    context->Init();
    std::string error;
    m_window = platform::Window::Create(u"Krumbolt", m_size.width, m_size.height, &error);
    context->mainWindow = m_window.get();
    graphics = context->graphics;
    graphics->ChangeMode(uint32_t(m_size.width), uint32_t(m_size.height), 60, kFormatX8R8G8B8, false);
    if (!m_window || Failed(graphics->Create())) {
      std::fprintf(stderr, "no OpenGL device: %s\n", error.c_str());
      std::exit(1);
    }
    globals->RegisterFonts();
    context->input->Init();
    context->sound->Init();
    // The menu level's world, water and wind, as the first scene builds them. Its post
    // effects are set aside until a case asks for them.
    scene = std::make_unique<MainMenu>(globals, context);
    // The menu level's world is built on first need; a frame without it would measure an
    // empty screen.
    if (!scene->GetMenuWorld()) {
      std::fprintf(stderr, "the menu level's world could not be built\n");
      std::exit(1);
    }
    effects = globals->GetPostEffects();
    if (effects) {
      m_levelEffects = effects->GetActiveList();
      for (MyPostEffect* effect : m_levelEffects) effects->DeactivateEffect(effect);
    }
    Teams();
    Particles();
    hud = std::make_unique<LevelHud>(context, globals, &battle, globals->GetCamera());
    hud->Reset();
    renderer = std::make_unique<LevelRenderer>(context, globals, &battle, hud.get());
    SetZoomedOut(false);
    for (int i = 0; i < 50; ++i) Step();
  }

  // The menu level's post effects on the battle's picture, or none. Returns how many are on.
  size_t SetEffects(bool on) {
    if (!effects) return 0;
    for (MyPostEffect* effect : m_levelEffects) {
      if (on)
        effects->ActivateEffect(effect);
      else
        effects->DeactivateEffect(effect);
    }
    effects->SetLevel(on ? renderer.get() : nullptr);
    m_effectsOn = on && !m_levelEffects.empty();
    return on ? m_levelEffects.size() : 0;
  }

  // The camera over the middle of the world: at the screen's own scale (as the battle starts)
  // or zoomed out to the world's whole height.
  void SetZoomedOut(bool out) {
    CameraManager* camera = globals->GetCamera();
    if (!camera) return;
    const Rect r = globals->GetWelt()->GetWorldRect();
    const float h = out ? float(r.bottom - r.top) : float(m_size.height),
                w = h * float(m_size.width) / float(m_size.height);
    camera->SetView(ViewRect{float(r.left + r.right) / 2.0f - w / 2.0f, float(r.bottom) - h, w, h});
    camera->Update(0.01, false);
    // The battle's camera steers, and tells the depth of field its blur for the zoom as it
    // does; this one stands still (the first scene's camera is off), so it is told here.
    camera->UpdateFocalPlane();
  }

  void Teams() {
    WormManager* manager = globals->GetWormManager();
    manager->ClearSelection();
    platform::SRand(3);
    for (int t = 0; t < 2; ++t) {
      auto team = std::make_unique<Mannschaft>(*manager, false);
      team->SetColour(MyGlobals::kTeamColours[t + 1]);
      Mannschaft* added = manager->AddTeam(std::move(team));
      added->ResetForGame();
      added->AddWormsToPlayOrder(kWormsPerTeam, globals->GetWelt());
      manager->AddTeamToGame(added);
    }
    manager->BeginGame();
    WaffenSet* weapons = globals->GetWaffenSet();
    weapons->ClearTeamRecords();
    for (Mannschaft* team : manager->PlayingTeams()) weapons->AddTeamRecords(team);
    Mannschaft* first = manager->PlayingTeams().front();
    battle.worm = first->PlayOrder().empty() ? nullptr : first->PlayOrder().front();
  }

  // Smoke drifting in front of everything and earth crumbs thrown about, never ageing.
  void Particles() {
    PartikelListe* list = globals->GetPartikelListe();
    list->SetSettings(nullptr, &m_maximum);
    m_smoke = std::make_unique<PartikelInfo>(
        Parse(u"<PARTIKEL_INFO><NAME> \"BenchSmoke\" <\\NAME><ANIMATIONEN> \"RAUCH\" <\\ANIMATIONEN>"
              u"<DRAW_EBENE> \"1\" <\\DRAW_EBENE><SIZE> \"24\" \"24\" \"24\" \"24\" <\\SIZE>"
              u"<GRAVITATION> \"-0.05\" <\\GRAVITATION><INIT_SPEED> \"0\" \"-5\" \"10\" \"5\" <\\INIT_SPEED>"
              u"<\\PARTIKEL_INFO>")
            ->GetChild(0, u"PARTIKEL_INFO"),
        globals->GetAnimationManager());
    m_crumb = std::make_unique<PartikelInfo>(
        Parse(u"<PARTIKEL_INFO><NAME> \"BenchCrumb\" <\\NAME><ANIMATIONEN> \"FUNKE\" <\\ANIMATIONEN>"
              u"<DRAW_EBENE> \"0\" <\\DRAW_EBENE><SIZE> \"6\" \"6\" \"6\" \"6\" <\\SIZE>"
              u"<COLLISION_EBENE> \"1\" <\\COLLISION_EBENE><REIBUNG_COLLISION> \"0.5\" \"0.5\" "
              u"<\\REIBUNG_COLLISION>"
              u"<GRAVITATION> \"1\" <\\GRAVITATION><INIT_SPEED> \"0\" \"-150\" \"200\" \"100\" <\\INIT_SPEED>"
              u"<\\PARTIKEL_INFO>")
            ->GetChild(0, u"PARTIKEL_INFO"),
        globals->GetAnimationManager());
    m_smoke->SetServices(list->GetServices());
    m_crumb->SetServices(list->GetServices());
    const Rect r = globals->GetWelt()->GetWorldRect();
    for (int i = 0; i < kParticles; ++i) {
      const float x = float(r.left) + float(r.right - r.left) * float(platform::RandFraction());
      const float y = float(r.top) + float(r.bottom - r.top) * 0.5f * float(platform::RandFraction());
      list->Add(i % 2 ? *m_smoke : *m_crumb, Vector2(x, y));
    }
  }

  // The game step of a battle frame: what the battle steps each frame that the picture shows.
  void Step() {
    context->timer->Tick();
    context->input->Update();
    const double dt = 0.01;
    globals->GetPartikelListe()->Update();
    globals->GetWormManager()->Update(true, dt, dt);
    if (CameraManager* camera = globals->GetCamera()) camera->Update(dt, false);
    if (WasserManager* water = globals->GetWasserManager()) water->Update();
    if (WindManager* wind = globals->GetWindManager()) wind->Update(dt);
    globals->GetWelt()->Update(*context->timer);
    hud->Update(context->input->GetInputState(), dt);
    if (m_effectsOn) effects->UpdateActive(dt);
  }

  void Draw() {
    platform::GraphicsDevice* device = graphics->GetDevice();
    if (m_effectsOn) {
      // As the scene draws a battle with effects: the picture through the chain, copied over
      // the whole back buffer, then the HUD over it.
      effects->RenderActive(0xFF1B2230);
      if (device->BeginScene()) {
        renderer->RenderOverlay();
        device->EndScene();
      }
      return;
    }
    device->Clear(platform::kClearTarget | platform::kClearZBuffer | platform::kClearStencil, 0xFF1B2230,
                  1.0f, 0);
    if (device->BeginScene()) {
      renderer->RenderPass();
      renderer->RenderOverlay();
      device->EndScene();
    }
  }

  void Frame() {
    Step();
    Draw();
    graphics->GetDevice()->Present();
    glFinish();
  }

  ~Game() {
    // The library deletes the effects on its list when it goes.
    SetEffects(true);
    if (effects) effects->SetLevel(nullptr);
    renderer.reset();
    hud.reset();
    globals->GetPartikelListe()->Clear();
    scene.reset();
    // The device and everything it made (the fonts' textures among them) go while the
    // window and its context still exist; the graphics object itself outlives this one.
    graphics->Release();
    std::filesystem::remove_all(m_home);
  }

  APIContext* context = nullptr;
  APIGraphics* graphics = nullptr;
  MyGlobals* globals = nullptr;
  PostEffectLibrary* effects = nullptr;
  Battle battle;
  std::unique_ptr<MainMenu> scene;
  std::unique_ptr<LevelHud> hud;
  std::unique_ptr<LevelRenderer> renderer;

 private:
  std::filesystem::path m_home;
  const ScreenSize m_size = BenchSize();
  std::unique_ptr<platform::Window> m_window;
  std::unique_ptr<PartikelInfo> m_smoke;
  std::unique_ptr<PartikelInfo> m_crumb;
  std::vector<MyPostEffect*> m_levelEffects;
  bool m_effectsOn = false;
  // The list reads its limit from here.
  const int32_t m_maximum = kParticles + 100;
};

Game& TheGame() {
  static Game game;
  return game;
}

// range(0): 0 at the screen's scale, 1 zoomed out to the world's height.
Game& TheGame(benchmark::State& state) {
  Game& game = TheGame();
  game.SetZoomedOut(state.range(0) != 0);
  return game;
}

void Rate(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["particles"] = double(TheGame().globals->GetPartikelListe()->GetCount());
}

void WholeFrame(benchmark::State& state) {
  Game& game = TheGame(state);
  for (auto _ : state) game.Frame();
  Rate(state);
}

// The frame as the player gets it: the menu level's post effects on, the battle's picture
// captured, run through them and copied to the back buffer, the HUD over it.
void WholeFrameWithEffects(benchmark::State& state) {
  Game& game = TheGame(state);
  const size_t count = game.SetEffects(true);
  if (count == 0) {
    state.SkipWithError("the menu level switched on no post effects");
    return;
  }
  state.SetLabel(std::to_string(count) + " effects");
  for (auto _ : state) game.Frame();
  game.SetEffects(false);
  Rate(state);
}

// One frame with the effects and one without, from the state the game starts in: with
// KRUMBOLT_BENCH_PICTURES naming a folder, both are written there as PNG files
// ("battle_effects.png", "battle.png"), to compare two builds' pictures. Run it alone
// (--benchmark_filter=Pictures), so no other case has moved the battle on.
void Pictures(benchmark::State& state) {
  Game& game = TheGame(state);
  const char* folder = std::getenv("KRUMBOLT_BENCH_PICTURES");
  for (auto _ : state)
    for (const bool on : {true, false}) {
      game.SetEffects(on);
      game.Draw();
      glFinish();
      if (!folder) continue;
      platform::GraphicsDevice* device = game.graphics->GetDevice();
      platform::Image image(device->TargetWidth(), device->TargetHeight(), device->ReadPixels());
      for (uint32_t& p : image.pixels) p |= 0xFF000000u;
      platform::WritePng(std::string(folder) + (on ? "/battle_effects.png" : "/battle.png"), image);
    }
  game.SetEffects(false);
  Rate(state);
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds booked to named steps over the run, as counters in milliseconds per frame, with
// their sum.
void ReportBooked(benchmark::State& state, const std::map<std::string, double>& booked) {
  double sum = 0.0;
  for (const auto& [name, seconds] : booked) {
    const double ms = seconds * 1e3 / double(state.iterations());
    state.counters[name] = ms;
    sum += ms;
  }
  state.counters["sum"] = sum;
}

// The frame with the level's effects, split into its steps: after each step the driver is
// waited for and the process's CPU time since the step before is booked to it, in
// milliseconds per frame (the counters, named "effect.step" or the chain's own step).
// Waiting after every step keeps the rasteriser's threads from running on into the next, so
// the parts add up to somewhat more than the whole frame.
void WholeFrameWithEffectsSplit(benchmark::State& state) {
  Game& game = TheGame(state);
  if (game.SetEffects(true) == 0) {
    state.SkipWithError("the menu level switched on no post effects");
    return;
  }
  platform::GraphicsDevice* device = game.graphics->GetDevice();
  MyPostEffectRenderData& data = game.effects->GetRenderData();
  std::map<std::string, double> booked;
  double last = 0.0;
  auto book = [&](const std::string& name) {
    glFinish();
    const double now = ProcessSeconds();
    booked[name] += now - last;
    last = now;
  };
  data.stepDone = [&](const std::u16string& effect, const char* step) {
    std::string name;
    for (char16_t c : effect) name += c == u' ' ? '_' : char(c);
    for (const char* c = step; *c; ++c) name += *c == ' ' ? '_' : *c;
    if (!effect.empty()) name.insert(effect.size(), ".");
    book(name);
  };
  for (auto _ : state) {
    last = ProcessSeconds();
    game.Step();
    book("game_step");
    game.effects->RenderActive(0xFF1B2230);
    if (device->BeginScene()) {
      game.renderer->RenderOverlay();
      device->EndScene();
    }
    book("overlay");
    device->Present();
    book("present");
  }
  data.stepDone = nullptr;
  game.SetEffects(false);
  ReportBooked(state, booked);
}

// The effect chain alone over the battle's captured picture, and the capture alone.
void EffectChain(benchmark::State& state) {
  Game& game = TheGame(state);
  game.SetEffects(true);
  game.Frame();
  for (auto _ : state) {
    game.effects->RenderChain();
    glFinish();
  }
  game.SetEffects(false);
  Rate(state);
}

void SceneCapture(benchmark::State& state) {
  Game& game = TheGame(state);
  game.SetEffects(true);
  platform::GraphicsDevice* device = game.graphics->GetDevice();
  MyPostEffectRenderData& data = game.effects->GetRenderData();
  for (auto _ : state) {
    platform::Texture* kept = device->RenderTarget();
    device->SetRenderTarget(data.Org());
    device->BeginScene();
    device->Clear(platform::kClearTarget, 0xFF808080, 1.0f, 0);
    game.renderer->RenderPass();
    device->EndScene();
    device->SetRenderTarget(kept);
    glFinish();
  }
  game.SetEffects(false);
  Rate(state);
}

// The scene's own drawing into the effects' capture target, split as the level renderer draws
// it: after each part the driver is waited for and the process's CPU time since the part
// before is booked to it, in milliseconds per frame. The parts are drawn in the renderer's
// order with its calls (a change to LevelRenderer::RenderPass belongs here too).
void SceneCaptureSplit(benchmark::State& state) {
  Game& game = TheGame(state);
  game.SetEffects(true);
  platform::GraphicsDevice* device = game.graphics->GetDevice();
  MyPostEffectRenderData& data = game.effects->GetRenderData();
  SpriteRenderer* sprites = game.graphics->GetSpriteRenderer();
  MyGlobals* g = game.globals;
  Welt* world = g->GetWelt();
  PartikelListe* particles = g->GetPartikelListe();
  WasserManager* water = g->GetWasserManager();
  WormManager* worms = g->GetWormManager();
  Vector2 o, s, c;
  g->GetCamera()->GetViewTransform(o, s, c);
  std::map<std::string, double> booked;
  double last = 0.0;
  auto book = [&](const char* name) {
    sprites->Batch()->Flush();
    glFinish();
    const double now = ProcessSeconds();
    booked[name] += now - last;
    last = now;
  };
  auto depth = [&](int d, const char* p, const char* w) {
    particles->Render(o, s, 0xFFFFFFFF, d);
    book(p);
    water->Draw(o, s, 0xFFFFFFFF, d);
    book(w);
  };
  for (auto _ : state) {
    platform::Texture* kept = device->RenderTarget();
    last = ProcessSeconds();
    device->SetRenderTarget(data.Org());
    device->BeginScene();
    device->Clear(platform::kClearTarget, 0xFF808080, 1.0f, 0);
    book("clear");
    sprites->Begin(SpriteRenderer::kAlphaBlend);
    world->DrawBackground(o, s, c, 0xFFFFFFFF, true, true);
    book("background");
    depth(LevelRenderer::kDepthBehind, "particles_behind", "water_behind");
    g->GetKraftfeldListe()->Render(o, s);
    world->DrawGameLayers(o, s, 0xFFFFFFFF);
    book("fields_game_layers");
    depth(LevelRenderer::kDepthBetween, "particles_between", "water_between");
    worms->DrawWorms(o, s, 0xFFFFFFFF, 0);
    worms->DrawWorms(o, s, 0xFFFFFFFF, 1);
    g->GetTeleporterListe()->Render(o, s);
    g->GetWaffenSet()->DrawAll(o, s, false);
    book("worms_gates_weapons");
    depth(LevelRenderer::kDepthFront, "particles_front", "water_front");
    world->DrawForegroundLayers(o, s, 0xFFFFFFFF);
    book("foreground");
    depth(LevelRenderer::kDepthNearest, "particles_nearest", "water_nearest");
    sprites->End();
    device->EndScene();
    device->SetRenderTarget(kept);
    book("end");
  }
  game.SetEffects(false);
  ReportBooked(state, booked);
}

// The same frame with every layer drawn whole, hidden parts included: what leaving them out saves.
void WholeFrameEverythingDrawn(benchmark::State& state) {
  Game& game = TheGame(state);
  Welt* world = game.globals->GetWelt();
  world->SetLeavesOutHidden(false);
  for (auto _ : state) game.Frame();
  world->SetLeavesOutHidden(true);
  Rate(state);
}

void GameStep(benchmark::State& state) {
  Game& game = TheGame();
  for (auto _ : state) game.Step();
  Rate(state);
}

// The drawing parts, each alone on a cleared back buffer (the clear alone is the baseline).
template <class Part>
void Alone(benchmark::State& state, Part part) {
  Game& game = TheGame(state);
  platform::GraphicsDevice* device = game.graphics->GetDevice();
  SpriteRenderer* sprites = game.graphics->GetSpriteRenderer();
  Vector2 offset, scale, centre;
  game.globals->GetCamera()->GetViewTransform(offset, scale, centre);
  for (auto _ : state) {
    device->Clear(platform::kClearTarget, 0xFF1B2230, 1.0f, 0);
    device->BeginScene();
    sprites->Begin(SpriteRenderer::kAlphaBlend);
    part(game, offset, scale, centre);
    sprites->End();
    device->EndScene();
    glFinish();
  }
  Rate(state);
}

void ClearOnly(benchmark::State& state) {
  Alone(state, [](Game&, const Vector2&, const Vector2&, const Vector2&) {});
}

void WorldLayers(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2& c) {
    Welt* world = g.globals->GetWelt();
    world->DrawBackground(o, s, c, 0xFFFFFFFF, true, true);
    world->DrawGameLayers(o, s, 0xFFFFFFFF);
    world->DrawForegroundLayers(o, s, 0xFFFFFFFF);
  });
}

void BackgroundLayers(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2& c) {
    g.globals->GetWelt()->DrawBackground(o, s, c, 0xFFFFFFFF, true);
  });
}

void GameLayers(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2&) {
    g.globals->GetWelt()->DrawGameLayers(o, s, 0xFFFFFFFF);
  });
}

void ForegroundLayers(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2&) {
    g.globals->GetWelt()->DrawForegroundLayers(o, s, 0xFFFFFFFF);
  });
}

void Water(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2&) {
    for (int d = -2; d <= 1; ++d) g.globals->GetWasserManager()->Draw(o, s, 0xFFFFFFFF, d);
  });
}

void ParticlesDrawn(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2&) {
    for (int d = -2; d <= 1; ++d) g.globals->GetPartikelListe()->Render(o, s, 0xFFFFFFFF, d);
  });
}

void Worms(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2& o, const Vector2& s, const Vector2&) {
    for (int pass = 0; pass < 3; ++pass) g.globals->GetWormManager()->DrawWorms(o, s, 0xFFFFFFFF, pass);
  });
}

void Hud(benchmark::State& state) {
  Alone(state, [](Game& g, const Vector2&, const Vector2&, const Vector2&) { g.hud->DrawOverlay(); });
}

void Present(benchmark::State& state) {
  Game& game = TheGame();
  for (auto _ : state) {
    game.graphics->GetDevice()->Present();
    glFinish();
  }
  Rate(state);
}

#define BATTLE_BENCH(name)            \
  BENCHMARK(name)                     \
      ->Arg(0)                        \
      ->Arg(1)                        \
      ->ArgName("zoomed_out")         \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()                 \
      ->MeasureProcessCPUTime()

BATTLE_BENCH(WholeFrame);
BATTLE_BENCH(WholeFrameWithEffects);
BENCHMARK(WholeFrameWithEffectsSplit)->Arg(0)->Arg(1)->ArgName("zoomed_out")->Unit(benchmark::kMillisecond);
BATTLE_BENCH(EffectChain);
BATTLE_BENCH(SceneCapture);
BENCHMARK(SceneCaptureSplit)->Arg(0)->Arg(1)->ArgName("zoomed_out")->Unit(benchmark::kMillisecond);
BENCHMARK(Pictures)->Arg(0)->ArgName("zoomed_out")->Iterations(1)->Unit(benchmark::kMillisecond);
BATTLE_BENCH(WholeFrameEverythingDrawn);
BATTLE_BENCH(GameStep);
BATTLE_BENCH(ClearOnly);
BATTLE_BENCH(WorldLayers);
BATTLE_BENCH(BackgroundLayers);
BATTLE_BENCH(GameLayers);
BATTLE_BENCH(ForegroundLayers);
BATTLE_BENCH(Water);
BATTLE_BENCH(ParticlesDrawn);
BATTLE_BENCH(Worms);
BATTLE_BENCH(Hud);
BATTLE_BENCH(Present);

}  // namespace
