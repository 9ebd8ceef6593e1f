// The free game's preview rebuild, as a change of seed, location or surround runs it: the
// scene drawn into the loading screen's picture, the level reseeded and its world built at
// the preview quality behind the loading screen, on OpenGL offscreen at 1024 x 768. Once over
// seeds as they come (the world's size drawn between the level's bounds) and once with every
// world at the level's largest size; the build alone (no loading screen) beside it. Runs with
// SDL_VIDEODRIVER=offscreen (set here when unset); taskset -c 0-1 gives the two-core figures.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/input/apiinput.h"
#include "engine/sound/apisound.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/screens/menu_startgame.h"
#include "platform/text.h"
#include "platform/window.h"
#include "world/level/levelinfo.h"

namespace {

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
      display.adapterModes = {{1024, 768, 60, kFormatX8R8G8B8}};
      static APIGraphics graphics(c, display);
      return &graphics;
    };
    auto owned = std::make_unique<MyGlobals>();
    globals = owned.get();
    globals->SetIntro(false);
    context->globals = std::move(owned);
    context->Init();
    std::string error;
    m_window = platform::Window::Create(u"Krumbolt", 1024, 768, &error);
    context->mainWindow = m_window.get();
    graphics = context->graphics;
    graphics->ChangeMode(1024, 768, 60, kFormatX8R8G8B8, false);
    if (!m_window || Failed(graphics->Create())) {
      std::fprintf(stderr, "no OpenGL device: %s\n", error.c_str());
      std::exit(1);
    }
    globals->RegisterFonts();
    context->input->Init();
    context->sound->Init();
    scene = std::make_unique<MainMenu>(globals, context);
    scene->SwitchMenu(Menu::kFreeGame);
    setup = static_cast<Menu_StartGame*>(scene->GetScreen(Menu::kFreeGame));
    context->timer->Tick();
    scene->Update();
    scene->Render();
    glFinish();
  }
  ~Game() {
    scene.reset();
    graphics->Release();
    std::filesystem::remove_all(m_home);
  }

  APIContext* context = nullptr;
  APIGraphics* graphics = nullptr;
  MyGlobals* globals = nullptr;
  std::unique_ptr<MainMenu> scene;
  Menu_StartGame* setup = nullptr;

 private:
  std::filesystem::path m_home;
  std::unique_ptr<platform::Window> m_window;
};

Game& TheGame() {
  static Game game;
  return game;
}

// Each iteration a new seed: the screen's own rebuild (loading screen included).
void Rebuild(benchmark::State& state, bool largest) {
  Game& game = TheGame();
  LevelInfo& level = *game.setup->GetLevelInfo();
  const Rect smallest = level.worldRectMin;
  if (largest) level.worldRectMin = level.worldRectMax;
  int seed = 0;
  for (auto _ : state) {
    game.setup->SetSeedText(platform::Utf8ToU16("S" + std::to_string(seed++ % 64)));
    game.setup->UpdateLevelPreview();
    glFinish();
  }
  state.counters["world_w"] = double(level.worldRect.right - level.worldRect.left);
  level.worldRectMin = smallest;
}

void BM_PreviewRebuild(benchmark::State& state) { Rebuild(state, false); }
void BM_PreviewRebuildLargest(benchmark::State& state) { Rebuild(state, true); }

// The build alone, without the loading screen and its picture of the scene.
void BM_PreviewBuildLargest(benchmark::State& state) {
  Game& game = TheGame();
  LevelInfo& level = *game.setup->GetLevelInfo();
  const Rect smallest = level.worldRectMin;
  level.worldRectMin = level.worldRectMax;
  int seed = 0;
  for (auto _ : state) {
    level.SetSeedFromText(platform::Utf8ToU16("S" + std::to_string(seed++ % 64)));
    game.setup->GetPreview()->Build(level, nullptr);
  }
  level.worldRectMin = smallest;
}

BENCHMARK(BM_PreviewRebuild)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PreviewRebuildLargest)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PreviewBuildLargest)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
