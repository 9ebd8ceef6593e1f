// krumbolt-world: builds the world of a level file with a seed, as the game builds it, and
// shows what came out.
//
//   krumbolt-world LEVEL [SEED] [--seed-text TEXT] [--png FILE] [--hash] [--times]
//   krumbolt-world --sheet FILE [--seeds N,N,...] [--setting NAME] [--cell WIDTH] [--columns N]
//
// LEVEL is an archive name ("rand_level.lvl", "kampagne/level01.lvl") or a file on disk.
// SEED reseeds the level as a number; --seed-text reseeds it from a typed text as the game
// reads one (the sum of its characters); without either the level's own seed stands.
// --hash prints one fingerprint per layer and one for the world; --png writes every layer
// composed over the backdrop, the world's size; --times prints each stage's time.
// --sheet writes a contact sheet: every level the archive ships and the free game's level
// at a fixed set of seeds (or those of --seeds), each world with its water drawn in, a bar
// under it that shows where the water line lies open (blue) or under land (brown), and a
// caption; it prints the same figures, a line per world. --setting NAME gives the free game's
// worlds that setting, as the free game's location chooser does, and leaves the shipped
// levels (which have their own) off the sheet.
// Runs without a display: the graphics manager's null device loads the pictures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/sheetfont.h"
#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "platform/image.h"
#include "platform/text.h"
#include "world/battleworld/welt.h"
#include "world/battleworld/worldhash.h"
#include "world/battleworld/worldlook.h"
#include "world/level/levelinfo.h"
#include "world/level/worlddata.h"
#include "world/setting/ebenenhintergrund.h"
#include "world/terrain/landschaft.h"
#include "world/terrain/landstamp.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: krumbolt-world LEVEL [SEED] [--seed-text TEXT] [--png FILE] [--hash] [--times]\n"
      "       krumbolt-world --sheet FILE [--seeds N,N,...] [--setting NAME] [--cell WIDTH] [--columns N]\n");
  return 2;
}

// A picture stretched over the whole canvas (nearest texel), blended over it.
void DrawStretched(platform::Image& canvas, const TextureRect& part) {
  // A backdrop picture holds its pixels only once asked to read them again.
  if (!part.texture || !part.texture->Refill()) return;
  const Rect& r = part.rect;
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  for (int32_t y = 0; y < canvas.height; ++y) {
    const int32_t sy = r.top + int32_t(int64_t(y) * h / canvas.height);
    for (int32_t x = 0; x < canvas.width; ++x) {
      const int32_t sx = r.left + int32_t(int64_t(x) * w / canvas.width);
      canvas.At(x, y) = platform::BlendStraightAlpha(canvas.At(x, y), part.texture->PixelAt(sx, sy));
    }
  }
}

void DrawLayer(platform::Image& canvas, const Rect& world, const Landschaft& layer) {
  const Rect r = layer.GetRect();
  for (int32_t y = std::max(r.top, world.top); y < std::min(r.bottom, world.bottom); ++y)
    for (int32_t x = std::max(r.left, world.left); x < std::min(r.right, world.right); ++x)
      if (const uint32_t* p = layer.PeekPixel(x, y))
        canvas.At(x - world.left, y - world.top) =
            platform::BlendStraightAlpha(canvas.At(x - world.left, y - world.top), *p);
}

// The main layer's decorations, stamped as the battle draws them: just behind the layer.
void DrawDecorations(platform::Image& canvas, const Rect& world, const Landschaft& main) {
  if (main.Decorations().empty()) return;
  Landschaft scratch(main.GetRect());
  scratch.CreateTiles();
  for (const Landschaft::Decoration& d : main.Decorations()) {
    LandStamp stamp(d.texture, d.source, d.destination, &d.rotationCentre, &d.rotation, true, d.colour,
                    LandStamp::kSourceAlpha, LandStamp::kInvSourceAlpha, true);
    scratch.StampTexture(stamp, nullptr);
  }
  DrawLayer(canvas, world, scratch);
}

// Background layers, then the game layers, then the foreground layers, each group from its
// last layer to its first, as the battle draws them.
platform::Image Compose(const Welt& world) {
  const Rect r = world.GetWorldRect();
  platform::Image canvas(std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1), 0xFF6F9FD8);
  if (const EbenenHintergrund* backdrop = world.GetBackdrop())
    for (const auto& picture : backdrop->GetBackground())
      if (picture.texture) DrawStretched(canvas, *picture.texture);
  for (const auto* group : {&world.BackgroundLayers(), &world.GameLayers(), &world.ForegroundLayers()})
    for (size_t i = group->size(); i-- > 0;) {
      if (group == &world.GameLayers() && i == 0) DrawDecorations(canvas, r, *(*group)[0]);
      DrawLayer(canvas, r, *(*group)[i]);
    }
  return canvas;
}

void PrintLayer(const char* group, size_t index, const Landschaft& layer) {
  const Rect r = layer.GetRect();
  std::printf("%-10s %zu depth %3d rect %d,%d,%d,%d parallax %.4f,%.4f hash %016llx\n", group, index,
              layer.GetDepth(), r.left, r.top, r.right, r.bottom, double(layer.GetParallax().x),
              double(layer.GetParallax().y), static_cast<unsigned long long>(LayerHash(layer)));
}

// The free game's seeds a contact sheet shows unless told others: the first dozen, the
// volcano worlds whose fill once turned to lava cells, and seeds the tests build.
const std::vector<uint32_t> kSheetSeeds = {1,  2,  3,  4,  5,  6,  7,  8,  9,    10,
                                           11, 12, 13, 22, 34, 38, 47, 81, 1234, 4711};

// The level documents the archive ships, the menu's first, then in name order; the free
// game's level is shown at its seeds instead.
std::vector<std::u16string> ShippedLevels(const DataArchive& archive) {
  std::vector<std::u16string> names;
  for (const auto& [name, entry] : archive.List()) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, u".lvl") != 0) continue;
    if (name == u"rand_level.lvl") continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    const bool menuA = a == u"mainmenu.lvl", menuB = b == u"mainmenu.lvl";
    return menuA != menuB ? menuA : a < b;
  });
  return names;
}

struct SheetCell {
  std::string caption;
  std::string line;
  platform::Image picture;
  std::vector<bool> open;  // per column of the picture: the water line lies open there
  bool warn = false;
};

// One world of the sheet: built, its water drawn in, scaled to the cell's width.
SheetCell MakeCell(const WorldData& data, APIContext& context, const LevelWasserList& bodies,
                   const std::u16string& name, bool reseed, uint32_t seed, int32_t width,
                   LevelSetting* setting = nullptr) {
  SheetCell cell;
  std::unique_ptr<KVNode> document = LoadKVFromArchive(name, data.archive);
  if (!document) return cell;
  std::unique_ptr<LevelInfo> level = data.Level(document.get());
  if (setting) {
    level->setting = setting;
    level->randomSetting = false;
  }
  if (reseed) level->Reseed(seed);
  std::unique_ptr<Welt> world = level->BuildWorld(nullptr, data.Services(&context));
  const int32_t waterRow = PickWaterLineRow(*level, *world, bodies);
  const Rect r = world->GetWorldRect();
  platform::Image canvas = Compose(*world);
  for (int32_t y = std::max(waterRow - r.top, 0); y < canvas.height; ++y)
    for (int32_t x = 0; x < canvas.width; ++x)
      canvas.At(x, y) = platform::BlendStraightAlpha(canvas.At(x, y), 0xA0286EB4);
  const int32_t height = std::max(1, int32_t(int64_t(width) * canvas.height / std::max(canvas.width, 1)));
  cell.picture = platform::Resample(canvas, width, height);

  double openShare = 0.0;
  bool sameBackground = false;
  if (!world->GameLayers().empty()) {
    const Landschaft& ground = *world->GameLayers()[0];
    openShare = OpenWaterShare(ground, waterRow);
    cell.open.resize(size_t(width));
    for (int32_t i = 0; i < width; ++i) {
      const int32_t x = r.left + int32_t(int64_t(i) * (r.right - r.left) / width);
      cell.open[size_t(i)] = !ground.IsSolidAt(x, waterRow);
    }
  }
  const auto& backs = world->BackgroundLayers();
  for (size_t i = 0; i < backs.size(); ++i)
    for (size_t j = i + 1; j < backs.size(); ++j) sameBackground |= SamePixels(*backs[i], *backs[j]);

  std::string label = platform::U16ToUtf8(name);
  for (char& c : label)
    if (c == '\\') c = '/';
  if (reseed) label += " " + std::to_string(seed);
  const std::string settingName = platform::U16ToUtf8(level->GetSettingOrEmpty().GetNameId());
  char figures[64];
  std::snprintf(figures, sizeof figures, "%.0f%%", openShare * 100.0);
  cell.caption = label + " " + settingName + " water " + figures + (sameBackground ? " same bg!" : "");
  cell.warn = openShare < 1.0 / 3.0 || sameBackground;
  char line[256];
  std::snprintf(line, sizeof line, "%-26s %-8s world %5dx%-5d water row %5d open %5.1f %%%s", label.c_str(),
                settingName.c_str(), r.right - r.left, r.bottom - r.top, waterRow, openShare * 100.0,
                sameBackground ? "  background layers identical" : "");
  cell.line = line;
  return cell;
}

int WriteSheet(const WorldData& data, APIContext& context, const std::string& path,
               std::vector<uint32_t> seeds, int32_t width, int32_t columns, LevelSetting* setting) {
  std::unique_ptr<KVNode> waterFile = LoadKVFromArchive(u"wasser.was", data.archive);
  const LevelWasserList bodies(waterFile.get());
  std::vector<SheetCell> cells;
  if (!setting)
    for (const std::u16string& name : ShippedLevels(*data.archive)) {
      cells.push_back(MakeCell(data, context, bodies, name, false, 0, width));
      std::printf("%s\n", cells.back().line.c_str());
      std::fflush(stdout);
    }
  for (uint32_t seed : seeds) {
    cells.push_back(MakeCell(data, context, bodies, u"rand_level.lvl", true, seed, width, setting));
    std::printf("%s\n", cells.back().line.c_str());
    std::fflush(stdout);
  }
  constexpr int32_t kGap = 8, kBar = 4, kCaption = 16;
  int32_t tallest = 1;
  for (const SheetCell& cell : cells) tallest = std::max(tallest, cell.picture.height);
  const int32_t cellHeight = tallest + kBar + kCaption;
  const int32_t rows = int32_t((cells.size() + size_t(columns) - 1) / size_t(columns));
  platform::Image sheet(kGap + columns * (width + kGap), kGap + rows * (cellHeight + kGap), 0xFF202428);
  for (size_t i = 0; i < cells.size(); ++i) {
    const SheetCell& cell = cells[i];
    const int32_t left = kGap + int32_t(i % size_t(columns)) * (width + kGap);
    const int32_t top = kGap + int32_t(i / size_t(columns)) * (cellHeight + kGap);
    for (int32_t y = 0; y < cell.picture.height; ++y)
      for (int32_t x = 0; x < cell.picture.width; ++x)
        sheet.At(left + x, top + y) = cell.picture.At(x, y) | 0xFF000000;
    for (int32_t x = 0; x < int32_t(cell.open.size()); ++x)
      for (int32_t y = 0; y < kBar; ++y)
        sheet.At(left + x, top + cell.picture.height + y) = cell.open[size_t(x)] ? 0xFF3C96FF : 0xFF6E4A28;
    sheetfont::Draw(sheet, left + 2, top + cell.picture.height + kBar + 3, cell.caption,
                    cell.warn ? 0xFFFF8C6E : 0xFFE6E6E6);
  }
  if (!platform::WritePng(path, sheet)) {
    std::fprintf(stderr, "krumbolt-world: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string levelName, seedText, pngPath, sheetPath, settingName;
  std::vector<uint32_t> sheetSeeds = kSheetSeeds;
  int32_t cellWidth = 480, columns = 4;
  bool haveSeed = false, haveSeedText = false, printHash = false, printTimes = false;
  uint32_t seed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--png" && i + 1 < argc) {
      pngPath = argv[++i];
    } else if (arg == "--seed-text" && i + 1 < argc) {
      seedText = argv[++i];
      haveSeedText = true;
    } else if (arg == "--setting" && i + 1 < argc) {
      settingName = argv[++i];
    } else if (arg == "--sheet" && i + 1 < argc) {
      sheetPath = argv[++i];
    } else if (arg == "--seeds" && i + 1 < argc) {
      sheetSeeds.clear();
      for (const char* at = argv[++i]; *at;) {
        char* end = nullptr;
        sheetSeeds.push_back(uint32_t(std::strtoul(at, &end, 10)));
        if (end == at || (*end && *end != ',')) return Usage();
        at = *end ? end + 1 : end;
      }
    } else if ((arg == "--cell" || arg == "--columns") && i + 1 < argc) {
      const int value = std::atoi(argv[++i]);
      if (value < 1 || value > 4096) return Usage();
      (arg == "--cell" ? cellWidth : columns) = value;
    } else if (arg == "--hash") {
      printHash = true;
    } else if (arg == "--times") {
      printTimes = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (levelName.empty()) {
      levelName = arg;
    } else if (!haveSeed) {
      char* end = nullptr;
      seed = uint32_t(std::strtoul(arg.c_str(), &end, 10));
      if (!end || *end) return Usage();
      haveSeed = true;
    } else {
      return Usage();
    }
  }
  if (levelName.empty() == sheetPath.empty()) return Usage();

  auto archive = DataArchive::Open(DataArchive::Locate());
  if (!archive) {
    std::fprintf(stderr, "krumbolt-world: no krumbolt.gob found\n");
    return 1;
  }
  APIContext& context = *APIContext::Get();
  DisplayEnvironment display;
  display.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
  APIGraphics graphics(context, display);
  graphics.UseNullDevice(true);
  if (Failed(graphics.Create())) {
    std::fprintf(stderr, "krumbolt-world: no graphics device\n");
    return 1;
  }
  context.graphics = &graphics;

  const WorldData data(graphics, archive.get());
  LevelSetting* setting = nullptr;
  if (!settingName.empty()) {
    const std::u16string id = platform::Utf8ToU16(settingName);
    setting = data.katalog.FindSetting(&id);
    if (!setting) {
      std::fprintf(stderr, "krumbolt-world: no setting %s\n", settingName.c_str());
      return 1;
    }
  }
  if (!sheetPath.empty()) {
    const int result = WriteSheet(data, context, sheetPath, sheetSeeds, cellWidth, columns, setting);
    context.graphics = nullptr;
    graphics.Release();
    return result;
  }

  std::u16string name = platform::Utf8ToU16(levelName);
  for (char16_t& c : name)
    if (c == u'/') c = u'\\';
  std::unique_ptr<KVNode> document = LoadKVFromArchive(name, archive.get());
  if (!document) document = LoadKVFile(platform::Utf8ToU16(levelName));
  if (!document) {
    std::fprintf(stderr, "krumbolt-world: no level %s\n", levelName.c_str());
    return 1;
  }
  std::unique_ptr<LevelInfo> levelInfo = data.Level(document.get());
  LevelInfo& level = *levelInfo;
  if (setting) {
    level.setting = setting;
    level.randomSetting = false;
  }
  if (haveSeedText)
    level.SetSeedFromText(platform::Utf8ToU16(seedText));
  else if (haveSeed)
    level.Reseed(seed);

  std::vector<std::pair<std::u16string, double>> times;
  WorldBuildServices services = data.Services(&context);
  services.stageTimes = &times;
  std::unique_ptr<Welt> world = level.BuildWorld(nullptr, services);

  const Rect r = world->GetWorldRect();
  std::printf("level %s seed %u setting %s world %d,%d,%d,%d\n", levelName.c_str(), level.seed,
              platform::U16ToUtf8(level.GetSettingOrEmpty().GetNameId()).c_str(), r.left, r.top, r.right,
              r.bottom);
  if (printHash) {
    for (size_t i = 0; i < world->BackgroundLayers().size(); ++i)
      PrintLayer("background", i, *world->BackgroundLayers()[i]);
    for (size_t i = 0; i < world->GameLayers().size(); ++i) PrintLayer("game", i, *world->GameLayers()[i]);
    for (size_t i = 0; i < world->ForegroundLayers().size(); ++i)
      PrintLayer("foreground", i, *world->ForegroundLayers()[i]);
    std::printf("world hash %016llx\n", static_cast<unsigned long long>(WorldHash(*world)));
  }
  if (printTimes) {
    double total = 0.0;
    for (const auto& [stage, seconds] : times) {
      std::printf("  %-22s %8.1f ms\n", platform::U16ToUtf8(stage).c_str(), seconds * 1000.0);
      total += seconds;
    }
    std::printf("  %-22s %8.1f ms\n", "stages", total * 1000.0);
  }
  if (!pngPath.empty() && !platform::WritePng(pngPath, Compose(*world))) {
    std::fprintf(stderr, "krumbolt-world: cannot write %s\n", pngPath.c_str());
    return 1;
  }
  world.reset();
  context.graphics = nullptr;
  graphics.Release();
  return 0;
}
