// battleview: plays the first seconds of a level's battle on OpenGL offscreen, as the game
// shows it (world, worms, HUD and the level's effects), at 1024 x 768 and 1920 x 1080, and
// writes both frames side by side into one PNG, so that a change of content can be looked at
// in one picture.
//
//   battleview OUT.png [--level LEVEL] [--seed N] [--time SECONDS] [--zoom F] [--charge F] [--plain]
//
// LEVEL is a level of the content archive ("mainmenu.lvl" by default, the menu level's
// battle); --seed reseeds its world as the free game does; --time is how long the battle runs
// before the picture (2 s by default, long enough for the worms to land); --zoom below 1
// shows more of the field around the worm at turn (the screen's own scale by default, as
// the battle starts), as far as the level's zoom limits let the game show it. --charge
// shows the worm at turn charging his shot that far (0 to 1). --plain adds a row
// of the same frames drawn without the post effects. For each size it prints figures of the
// frame with and without the effects: the mean of each channel, the lift (mean with the
// effects less the mean without), the share of pixels with a channel at 250 or more, and the
// share of the top quarter (mostly sky where the camera looks at a worm) clipped in blue.
// Runs without a display (SDL's offscreen driver) and in a fresh per-user folder.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/camera/cameramanager.h"
#include "battle/level.h"
#include "content/sheetfont.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/input/apiinput.h"
#include "engine/sound/apisound.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"
#include "posteffects/myposteffect.h"
#include "posteffects/posteffectlibrary.h"
#include "world/level/levelinfo.h"

namespace {

struct Size {
  int32_t width, height;
};
constexpr Size kSizes[] = {{1024, 768}, {1920, 1080}};

// The battle's clock moves only when the tool steps it: 10 ms a frame, whatever the machine.
class SteppedClock final : public TimerClock {
 public:
  uint64_t counter = 0;
  bool QueryFrequency(uint64_t& f) override {
    f = 1000000;
    return true;
  }
  uint64_t QueryCounter() override { return counter; }
  uint32_t TickCount() override { return uint32_t(counter / 1000); }
};

struct Figures {
  double mean[3] = {0, 0, 0};   // red, green, blue
  double clipped = 0.0;         // share of pixels with a channel >= 250
  double skyBlueClipped = 0.0;  // share of the top quarter with blue >= 250
  double Mean() const { return (mean[0] + mean[1] + mean[2]) / 3.0; }
};

Figures Measure(const platform::Image& frame) {
  Figures f;
  const int32_t skyRows = frame.height / 4;
  double count = 0, clipped = 0, sky = 0, skyBlue = 0;
  for (int32_t y = 0; y < frame.height; ++y)
    for (int32_t x = 0; x < frame.width; ++x) {
      const uint32_t p = frame.At(x, y);
      const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
      f.mean[0] += r, f.mean[1] += g, f.mean[2] += b;
      clipped += (r >= 250 || g >= 250 || b >= 250) ? 1 : 0;
      if (y < skyRows) sky += 1, skyBlue += b >= 250 ? 1 : 0;
      count += 1;
    }
  for (double& m : f.mean) m /= count;
  f.clipped = clipped / count;
  f.skyBlueClipped = sky > 0 ? skyBlue / sky : 0.0;
  return f;
}

struct Shot {
  Size size{};
  platform::Image withEffects, plain;
  std::string effects;  // the effects running over the frame, by name
  std::string error;
  ViewRect view, world;  // the camera's view and the world's rectangle, in world units
};

platform::Image ToImage(const std::vector<uint32_t>& pixels, Size size) {
  platform::Image image(size.width, size.height, 0xFF000000);
  for (int32_t y = 0; y < size.height; ++y)
    for (int32_t x = 0; x < size.width; ++x)
      image.At(x, y) = pixels[size_t(y) * size_t(size.width) + size_t(x)] | 0xFF000000;
  return image;
}

// One battle at one screen size, in an engine of its own (the game's managers are sized for
// the screen when they are made).
Shot Play(Size size, const std::string& levelName, bool reseed, uint32_t seed, double seconds, double zoom,
          double charge) {
  Shot shot;
  shot.size = size;
  SteppedClock clock;
  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<APIInput> input;
  std::unique_ptr<APISound> sound;
  context.title = u"Krumbolt";
  auto owned = std::make_unique<MyGlobals>(&context);
  MyGlobals* game = owned.get();
  context.globals = std::move(owned);
  context.graphicsFactory = [&](APIContext& c) {
    DisplayEnvironment env;
    env.desktop = {size.width, size.height};
    env.workArea = {0, 0, size.width, size.height};
    env.adapterModes.push_back({uint32_t(size.width), uint32_t(size.height), 60, kFormatX8R8G8B8});
    graphics = std::make_unique<APIGraphics>(c, env);
    return graphics.get();
  };
  context.inputFactory = [&](APIContext& c) {
    input = std::make_unique<APIInput>(&c);
    return input.get();
  };
  context.soundFactory = [&](APIContext& c) {
    sound = std::make_unique<APISound>(c.GetConfig());
    return sound.get();
  };
  context.Init();
  context.timer = std::make_unique<FrameTimer>(&clock);
  std::unique_ptr<platform::Window> window =
      platform::Window::Create(u"battleview", size.width, size.height, &shot.error);
  if (!window) return shot;
  context.mainWindow = window.get();
  if (graphics->Create() != kResultOk) {
    shot.error = "no graphics device";
    return shot;
  }
  input->Init(std::make_unique<platform::ScriptedInputDevice>());
  sound->Init(std::make_unique<platform::NullSoundDevice>());

  // The battle in a scope of its own: however it ends, the game and then the device let go
  // of their objects below it while the window's context still stands (the device's
  // effects given back after the window went crashed the tool on a level it lacked).
  [&] {
    MainMenu menu(game, &context);
    MenuBattle* battle = menu.GetBattle();
    std::unique_ptr<LevelInfo> ownLevel;
    LevelInfo* level = menu.GetMenuLevel();
    if (levelName != "mainmenu.lvl") {
      std::u16string name = platform::Utf8ToU16(levelName);
      for (char16_t& c : name)
        if (c == u'/') c = u'\\';
      std::unique_ptr<KVNode> document = LoadKVFromArchive(name, game->GetArchive());
      if (!document) {
        shot.error = "no level " + levelName + " in the archive";
        return;
      }
      ownLevel = std::make_unique<LevelInfo>(
          document.get(),
          LevelSources{game->GetEbenenEigenschaften(), game->GetSettingKatalog(), game->GetArchive()});
      level = ownLevel.get();
    }
    if (!battle || !level) {
      shot.error = "the menu scene has no battle (krumbolt.gob?)";
      return;
    }
    if (reseed) level->Reseed(seed);
    MatchSetup setup;
    for (const Level::TeamEntry& entry : battle->ChooseTeams(MenuBattle::kHotSeat)) {
      if (!entry.control.empty()) entry.team->SetSteuerung(entry.control);
      setup.teams.push_back({entry.team, 0, {}});
    }
    setup.wins = 1;
    setup.turnTime = int32_t(MenuBattle::kRoundTime);
    setup.level = level;
    if (!menu.StartLevelWith(setup, true, 1, false)) {
      shot.error = "the battle did not start: " + platform::U16ToUtf8(battle->GetError());
      return;
    }
    const int frames = int(seconds * 100.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
      clock.counter += 10000;
      context.timer->Tick();
      input->Update();
      menu.Update();
    }
    // The view rests on the worm at turn (the pointer, which the tool never moves, would
    // otherwise scroll it), within the limits the game keeps its camera in: the level's
    // zoom limits and the world's edges.
    platform::GraphicsDevice* device = graphics->GetDevice();
    if (Worm* worm = battle->GetLevel().GetActiveWorm())
      game->GetCamera()->ShowAround(*worm->GetPosition(), zoom);
    if (Worm* worm = battle->GetLevel().GetActiveWorm(); worm && charge > 0.0) worm->SetStrength(charge);
    shot.view = game->GetCamera()->GetView();
    shot.world = game->GetCamera()->GetBounds();
    menu.Render();
    shot.withEffects = ToImage(device->ReadPixels(), size);
    if (PostEffectLibrary* effects = game->GetPostEffects()) {
      for (const MyPostEffect* effect : effects->GetActiveList())
        shot.effects += (shot.effects.empty() ? "" : " ") + platform::U16ToUtf8(effect->GetName()) +
                        (effect->WasRendered() ? "" : "(not drawn)");
      effects->StopLevelEffects();
    }
    menu.Render();
    shot.plain = ToImage(device->ReadPixels(), size);
  }();
  context.globals.reset();
  graphics->Release();
  return shot;
}

void Paste(platform::Image& sheet, const platform::Image& picture, int32_t left, int32_t top) {
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) sheet.At(left + x, top + y) = picture.At(x, y);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(
        stderr,
        "usage: battleview OUT.png [--level LEVEL] [--seed N] [--time SECONDS] [--zoom F] [--charge F] "
        "[--plain]\n");
    return 2;
  }
  const std::string out = argv[1];
  std::string levelName = "mainmenu.lvl";
  bool reseed = false, plainRow = false;
  uint32_t seed = 0;
  double seconds = 2.0, zoom = 1.0, charge = 0.0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--level" && i + 1 < argc) {
      levelName = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
      reseed = true;
    } else if (arg == "--time" && i + 1 < argc) {
      seconds = std::strtod(argv[++i], nullptr);
      if (!(seconds >= 0.0 && seconds <= 600.0)) seconds = 2.0;
    } else if (arg == "--charge" && i + 1 < argc) {
      charge = std::clamp(std::strtod(argv[++i], nullptr), 0.0, 1.0);
    } else if (arg == "--zoom" && i + 1 < argc) {
      zoom = std::strtod(argv[++i], nullptr);
      if (!(zoom >= 0.05 && zoom <= 8.0)) zoom = 1.0;
    } else if (arg == "--plain") {
      plainRow = true;
    } else {
      std::fprintf(stderr, "battleview: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A fresh per-user folder: the player's own settings and teams play no part in the picture.
  char folder[] = "/tmp/battleview-XXXXXX";
  if (!mkdtemp(folder)) {
    std::fprintf(stderr, "battleview: no temporary folder\n");
    return 1;
  }
  setenv("XDG_DATA_HOME", folder, 1);

  std::vector<Shot> shots;
  int result = 0;
  for (const Size size : kSizes) {
    shots.push_back(Play(size, levelName, reseed, seed, seconds, zoom, charge));
    const Shot& shot = shots.back();
    if (!shot.error.empty()) {
      std::fprintf(stderr, "battleview: %dx%d: %s\n", size.width, size.height, shot.error.c_str());
      result = 1;
      break;
    }
    const Figures with = Measure(shot.withEffects), plain = Measure(shot.plain);
    std::printf("%s %dx%d effects: %s\n", levelName.c_str(), size.width, size.height, shot.effects.c_str());
    std::printf("  view %.0f %.0f %.0f x %.0f of the world %.0f %.0f %.0f x %.0f\n", shot.view.x, shot.view.y,
                shot.view.width, shot.view.height, shot.world.x, shot.world.y, shot.world.width,
                shot.world.height);
    for (const auto& [label, f] : {std::pair{"effects", with}, std::pair{"plain  ", plain}})
      std::printf("  %s mean %6.1f (r %6.1f g %6.1f b %6.1f) clipped %5.1f %% sky blue clipped %5.1f %%\n",
                  label, f.Mean(), f.mean[0], f.mean[1], f.mean[2], f.clipped * 100.0,
                  f.skyBlueClipped * 100.0);
    std::printf("  lift %+.1f (r %+.1f g %+.1f b %+.1f)\n", with.Mean() - plain.Mean(),
                with.mean[0] - plain.mean[0], with.mean[1] - plain.mean[1], with.mean[2] - plain.mean[2]);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  if (result != 0) return result;

  constexpr int32_t kGap = 8, kCaption = 18;
  int32_t width = kGap, rowHeight = 0;
  for (const Shot& shot : shots)
    width += shot.size.width + kGap, rowHeight = std::max(rowHeight, shot.size.height);
  const int32_t rows = plainRow ? 2 : 1;
  platform::Image sheet(width, kGap + rows * (rowHeight + kCaption + kGap), 0xFF202428);
  int32_t left = kGap;
  for (const Shot& shot : shots) {
    for (int32_t row = 0; row < rows; ++row) {
      const int32_t top = kGap + row * (rowHeight + kCaption + kGap);
      Paste(sheet, row == 0 ? shot.withEffects : shot.plain, left, top);
      const std::string caption = levelName + " " + std::to_string(shot.size.width) + "x" +
                                  std::to_string(shot.size.height) + (row == 0 ? "" : " without effects");
      sheetfont::Draw(sheet, left + 2, top + shot.size.height + 4, caption, 0xFFE6E6E6);
    }
    left += shot.size.width + kGap;
  }
  if (!platform::WritePng(out, sheet)) {
    std::fprintf(stderr, "battleview: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
