// Every shipped level builds a world from the built archive: ground to stand on in the game
// layer across its width, air above it, a rim along the ground that stands out from the
// ground inside, a backdrop behind it, no straight walls of wrongly filled hills, objects apart
// and on land, the creator files it names found and made into stages, and a designed level's
// world the same again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "world/battleworld/welt.h"
#include "world/battleworld/worldhash.h"
#include "world/battleworld/worldlook.h"
#include "world/generator/lfc_stages.h"
#include "world/generator/lfcstagelist.h"
#include "world/level/levelinfo.h"
#include "world/level/worlddata.h"
#include "world/setting/ebenenhintergrund.h"

namespace {

class ShippedLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive) << "the content archive is built with the tests";
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
    context.graphics = graphics.get();
    data = std::make_unique<WorldData>(*graphics, archive.get());
  }

  APIContext context;
  std::unique_ptr<DataArchive> archive;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<WorldData> data;
};

// The share of the game layer's pixels that are solid.
double SolidShare(const Landschaft& layer) {
  const Rect r = layer.GetRect();
  int64_t solid = 0, all = 0;
  for (int32_t y = r.top; y < r.bottom; y += 4)
    for (int32_t x = r.left; x < r.right; x += 4, ++all) solid += layer.IsSolidAt(x, y);
  return all ? double(solid) / double(all) : 0.0;
}

// The longest run of rows over which column x and column x + 1 disagree (one solid, one
// not), for the worst x away from the layer's sides: a straight vertical wall. Filled
// shapes whose parity went wrong show walls the height of a hill.
int32_t LongestWall(const Landschaft& layer) {
  const Rect r = layer.GetRect();
  int32_t longest = 0;
  for (int32_t x = r.left + 2; x < r.right - 3; ++x) {
    int32_t run = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      run = layer.IsSolidAt(x, y) != layer.IsSolidAt(x + 1, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The longest wall over every layer of the world.
int32_t LongestWall(const Welt& world) {
  int32_t longest = 0;
  for (const auto* group : {&world.BackgroundLayers(), &world.GameLayers(), &world.ForegroundLayers()})
    for (const auto& layer : *group) longest = std::max(longest, LongestWall(*layer));
  return longest;
}

// The first solid row of each column of a layer from the top, or the bottom where the column
// is empty.
std::vector<int32_t> FirstSolidRows(const Landschaft& layer) {
  const Rect r = layer.GetRect();
  std::vector<int32_t> first;
  for (int32_t x = r.left; x < r.right; ++x) {
    int32_t y = r.top;
    while (y < r.bottom && !layer.IsSolidAt(x, y)) ++y;
    first.push_back(y);
  }
  return first;
}

// The share of columns that hold ground: a world of one island in the middle leaves the
// sides empty.
double GroundedColumnShare(const Landschaft& layer, const std::vector<int32_t>& first) {
  int64_t grounded = 0;
  for (int32_t y : first) grounded += y < layer.GetRect().bottom;
  return first.empty() ? 0.0 : double(grounded) / double(first.size());
}

// The mean colour (red, green, blue) of the solid pixels at the given depths below each
// column's surface.
std::array<double, 3> MeanColourBelowSurface(const Landschaft& layer, const std::vector<int32_t>& first,
                                             int32_t from, int32_t to) {
  const Rect r = layer.GetRect();
  std::array<double, 3> sum{};
  int64_t n = 0;
  for (int32_t x = r.left; x < r.right; x += 3) {
    const int32_t top = first[size_t(x - r.left)];
    for (int32_t y = top + from; y < top + to && y < r.bottom; ++y) {
      const uint32_t* p = layer.PeekPixel(x, y);
      if (!p || !layer.IsSolidAt(x, y)) continue;
      sum[0] += (*p >> 16) & 0xFF;
      sum[1] += (*p >> 8) & 0xFF;
      sum[2] += *p & 0xFF;
      ++n;
    }
  }
  for (double& c : sum) c = n ? c / double(n) : 0.0;
  return sum;
}

// The share of the ground's inside (solid pixels more than 60 rows below the first solid
// pixel of their column) that glows like lava: bright red well above blue.
double LavaGlowInside(const Landschaft& layer) {
  const Rect r = layer.GetRect();
  int64_t glowing = 0, inside = 0;
  for (int32_t x = r.left; x < r.right; x += 3) {
    int32_t y = r.top;
    while (y < r.bottom && !layer.IsSolidAt(x, y)) ++y;
    for (y += 60; y < r.bottom; y += 3) {
      const uint32_t* p = layer.PeekPixel(x, y);
      if (!p || !layer.IsSolidAt(x, y)) continue;
      const int red = (*p >> 16) & 0xFF, blue = *p & 0xFF;
      ++inside;
      glowing += red >= 200 && red - blue >= 120;
    }
  }
  return inside ? double(glowing) / double(inside) : 0.0;
}

// What is wrong with the objects the stages set into a layer, one line each: two boxes on
// one plane that overlap (an object on or in another), and ground objects without land of
// some width under the foot. Under the box, where none of the object's own pixels lie, the
// middle two fifths of its width must be mostly land: a branch on a pinch a pixel wide is
// not, a stone on a steep slope is.
std::string PropFaults(const Landschaft& layer, int32_t& grounded) {
  using Place = Landschaft::PropPlace;
  auto plane = [](Place p) { return p == Place::kEarth ? 1 : p == Place::kEdge ? 2 : 0; };
  std::string faults;
  const auto& props = layer.Props();
  for (size_t i = 0; i < props.size(); ++i) {
    const Rect& a = props[i].box;
    for (size_t j = 0; j < i; ++j) {
      const Rect& b = props[j].box;
      if (plane(props[i].place) == plane(props[j].place) && a.left < b.right && b.left < a.right &&
          a.top < b.bottom && b.top < a.bottom)
        faults += " overlap(" + std::to_string(j) + "," + std::to_string(i) + ")";
    }
    if (props[i].place != Place::kGround) continue;
    ++grounded;
    const int32_t x = int32_t(props[i].foot.x), half = std::max(2, (a.right - a.left) / 5);
    int32_t land = 0;
    // Under the last row lies the world's floor.
    const bool floor = a.bottom + 2 >= layer.GetRect().bottom;
    for (int32_t cx = x - half; cx <= x + half; ++cx) land += floor || layer.IsSolidAt(cx, a.bottom + 2);
    if (land * 5 < (2 * half + 1) * 3)
      faults += " footing(" + std::to_string(x) + "," + std::to_string(int32_t(props[i].foot.y)) + ")";
  }
  return faults;
}

}  // namespace

TEST_F(ShippedLevels, EveryLevelGivesGroundAndAir) {
  // The free game's level has no seed of its own (it would take the clock's): it is tried
  // with a few, among them seeds whose hills once rose above their rectangles (81, 34, 4).
  const std::pair<const char16_t*, uint32_t> cases[] = {
      {u"rand_level.lvl", 1234},     {u"rand_level.lvl", 81},       {u"rand_level.lvl", 34},
      {u"rand_level.lvl", 4},        {u"mainmenu.lvl", 0},          {u"kampagne\\level01.lvl", 0},
      {u"kampagne\\level02.lvl", 0}, {u"kampagne\\level03.lvl", 0}, {u"kampagne\\level04.lvl", 0},
      {u"kampagne\\level05.lvl", 0}};
  for (const auto& [name, seed] : cases) {
    const std::string where = platform::U16ToUtf8(name) + (seed ? " seed " + std::to_string(seed) : "");
    auto document = LoadKVFromArchive(name, archive.get());
    ASSERT_TRUE(document) << where;
    auto level = data->Level(document.get());
    if (seed) level->Reseed(seed);
    // Every creator file the level names is there and holds stages.
    for (const auto* files : {&level->backgroundCreators, &level->foregroundCreators})
      for (const auto& file : *files) EXPECT_NE(file, nullptr) << where;
    for (const auto& file : level->gameCreators) {
      const KVNode* creator = file.get();
      EXPECT_NE(creator, nullptr) << where;
      if (!creator) continue;
      LfcStageList list;
      LfcStageList::BuildFromFile(*level, list, level->setting, creator, 0);
      EXPECT_GE(list.stages.size(), 5u) << where;
    }
    // The game layer gets a rim: its stages (from its file or the recipe) include the edge.
    {
      LfcStageList list;
      LfcStageList::BuildFromFile(*level, list, level->setting, level->GameCreator(), 0);
      EXPECT_TRUE(std::any_of(list.stages.begin(), list.stages.end(), [](const auto& stage) {
        return dynamic_cast<const LFC_Sobel*>(stage.get());
      })) << where;
    }
    auto world = level->BuildWorld(nullptr, data->Services(&context));
    ASSERT_FALSE(world->GameLayers().empty()) << where;
    const double share = SolidShare(*world->GameLayers()[0]);
    EXPECT_GT(share, 0.08) << where;
    EXPECT_LT(share, 0.8) << where;
    // A backdrop behind it, a rim along the ground's top, and no straight walls.
    ASSERT_NE(world->GetBackdrop(), nullptr) << where;
    EXPECT_FALSE(world->GetBackdrop()->GetBackground().empty()) << where;
    // Hills filled the wrong way round stood as walls as high as the hill (over 300 rows in
    // the seeds above); the ground's own steepest sides stay under 100.
    EXPECT_LT(LongestWall(*world), 150) << where;
    // Ground across the width, not one island in the middle with open sky at both sides.
    const Landschaft& ground = *world->GameLayers()[0];
    const std::vector<int32_t> first = FirstSolidRows(ground);
    EXPECT_GT(GroundedColumnShare(ground, first), 0.6) << where;
    // The rim (the cover on the edge band) and the fill a little deeper differ clearly in
    // colour; pale snow on pale ice did not.
    const auto rim = MeanColourBelowSurface(ground, first, 2, 7);
    const auto inside = MeanColourBelowSurface(ground, first, 90, 120);
    const double contrast =
        std::abs(rim[0] - inside[0]) + std::abs(rim[1] - inside[1]) + std::abs(rim[2] - inside[2]);
    EXPECT_GT(contrast, 40.0) << where;
    // The objects of every layer stand apart, and those on the ground on land.
    int32_t grounded = 0;
    for (const auto* group : {&world->BackgroundLayers(), &world->GameLayers(), &world->ForegroundLayers()})
      for (const auto& layer : *group) EXPECT_EQ(PropFaults(*layer, grounded), "") << where;
    EXPECT_GT(grounded, 0) << where;
    // The designed level again: its files give the same world.
    if (level->GameCreator()) {
      EXPECT_EQ(WorldHash(*level->BuildWorld(nullptr, data->Services(&context))), WorldHash(*world)) << where;
    }
  }
}

// What a player sees of each world: water open at its line across a good part of the width
// (the water line lay under land on 78-99 % of it), and background layers that differ (two
// layers built from one file lay over each other as one drifting hill).
TEST_F(ShippedLevels, WaterShowsAtItsLineWithItsPlantsInItAndBackgroundLayersDiffer) {
  auto waterFile = LoadKVFromArchive(u"wasser.was", archive.get());
  ASSERT_TRUE(waterFile);
  const LevelWasserList bodies(waterFile.get());
  int32_t inWater = 0;
  auto build = [&](const char16_t* name, uint32_t seed, double& open, bool& sameBackground) {
    auto document = LoadKVFromArchive(name, archive.get());
    ASSERT_TRUE(document);
    auto level = data->Level(document.get());
    if (seed) level->Reseed(seed);
    auto world = level->BuildWorld(nullptr, data->Services(&context));
    ASSERT_FALSE(world->GameLayers().empty());
    // The water is picked right after the build, as the battle does.
    const Landschaft& ground = *world->GameLayers()[0];
    const int32_t line = PickWaterLineRow(*level, *world, bodies);
    open = OpenWaterShare(ground, line);
    // What stands on the foreground's bottom edge (reeds, icebergs, basalt) stands in the
    // water: across the middle of its width the water line lies open, not under land.
    for (const auto& front : world->ForegroundLayers())
      for (const Landschaft::Prop& prop : front->Props()) {
        const Rect& box = prop.box;
        const int32_t margin = (box.right - box.left) / 5;
        int32_t land = 0;
        for (int32_t x = box.left + margin; x < box.right - margin; ++x) land += ground.IsSolidAt(x, line);
        EXPECT_EQ(land, 0) << platform::U16ToUtf8(name) << " seed " << seed << ": the object at "
                           << prop.foot.x << " stands before land over " << land << " columns";
        ++inWater;
      }
    sameBackground = false;
    const auto& backs = world->BackgroundLayers();
    for (size_t i = 0; i < backs.size(); ++i)
      for (size_t j = i + 1; j < backs.size(); ++j) sameBackground |= SamePixels(*backs[i], *backs[j]);
  };
  for (const char16_t* name :
       {u"mainmenu.lvl", u"kampagne\\level01.lvl", u"kampagne\\level02.lvl", u"kampagne\\level03.lvl",
        u"kampagne\\level04.lvl", u"kampagne\\level05.lvl"}) {
    double open = 0.0;
    bool same = true;
    build(name, 0, open, same);
    EXPECT_GE(open, 1.0 / 3.0) << platform::U16ToUtf8(name);
    EXPECT_FALSE(same) << platform::U16ToUtf8(name);
  }
  // The free game's worlds: most seeds leave a third of the water line open.
  int openWorlds = 0, worlds = 0;
  std::string shares;
  for (uint32_t seed = 1; seed <= 16; ++seed, ++worlds) {
    double open = 0.0;
    bool same = true;
    build(u"rand_level.lvl", seed, open, same);
    EXPECT_FALSE(same) << "seed " << seed;
    openWorlds += open >= 1.0 / 3.0;
    shares += " " + std::to_string(int(open * 100.0));
  }
  EXPECT_GE(openWorlds * 3, worlds * 2) << "open shares (%):" << shares;
  EXPECT_GT(inWater, 40) << "objects in the water";
}

// The lava glows in the rim of a volcano world, never through its whole ground: one volcano
// world in three once filled its ground with bright orange cells.
TEST_F(ShippedLevels, NoWorldGlowsWithLavaThroughItsGround) {
  const std::pair<const char16_t*, uint32_t> cases[] = {
      {u"kampagne\\level04.lvl", 0}, {u"rand_level.lvl", 12}, {u"rand_level.lvl", 13},
      {u"rand_level.lvl", 22},       {u"rand_level.lvl", 38}, {u"rand_level.lvl", 47},
      {u"rand_level.lvl", 4711}};
  for (const auto& [name, seed] : cases) {
    auto document = LoadKVFromArchive(name, archive.get());
    ASSERT_TRUE(document);
    auto level = data->Level(document.get());
    if (seed) level->Reseed(seed);
    auto world = level->BuildWorld(nullptr, data->Services(&context));
    ASSERT_FALSE(world->GameLayers().empty());
    EXPECT_LT(LavaGlowInside(*world->GameLayers()[0]), 0.1) << platform::U16ToUtf8(name) << " seed " << seed;
  }
}

namespace {

// What a world's shape is, read from its game layer above the sea (the rows above nine
// tenths of its height, where the water stands): how many separate land masses stand there
// (shapes of at least 1 % of that area; floating rocks and objects are smaller), and the
// share of its columns that are roofed: solid, then open for a while, then solid again.
struct WorldShape {
  int32_t masses = 0;
  double roofed = 0.0;
};

WorldShape MeasureShape(const Landschaft& layer) {
  const Rect r = layer.GetRect();
  const int32_t width = r.right - r.left;
  const int32_t rows = (r.bottom - r.top) * 9 / 10;
  std::vector<uint8_t> solid(size_t(width) * size_t(rows));
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < width; ++x)
      solid[size_t(y) * size_t(width) + size_t(x)] = layer.IsSolidAt(r.left + x, r.top + y);
  WorldShape shape;
  const int64_t least = int64_t(width) * rows / 100;
  std::vector<int32_t> stack;
  for (size_t start = 0; start < solid.size(); ++start) {
    if (solid[start] != 1) continue;
    int64_t area = 0;
    stack.assign(1, int32_t(start));
    solid[start] = 2;
    while (!stack.empty()) {
      const int32_t i = stack.back();
      stack.pop_back();
      ++area;
      const int32_t x = i % width, y = i / width;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= rows) continue;
        uint8_t& next = solid[size_t(ny) * size_t(width) + size_t(nx)];
        if (next != 1) continue;
        next = 2;
        stack.push_back(ny * width + nx);
      }
    }
    shape.masses += area >= least;
  }
  // A roof: solid, a gap of at least a twentieth of the height, then solid below it.
  const int32_t gap = std::max(2, rows / 20);
  int32_t roofed = 0;
  for (int32_t x = 0; x < width; ++x) {
    bool seenSolid = false, roof = false;
    int32_t open = 0;
    for (int32_t y = 0; y < rows && !roof; ++y) {
      if (solid[size_t(y) * size_t(width) + size_t(x)]) {
        roof = seenSolid && open >= gap;
        seenSolid = true;
        open = 0;
      } else {
        ++open;
      }
    }
    roofed += roof;
  }
  shape.roofed = double(roofed) / double(width);
  return shape;
}

}  // namespace

// The free game's worlds differ in shape with their seed, not only in their setting: over
// twenty seeds in a row they fall into several kinds by their land masses above the sea and
// how much of their width has a roof over open ground, no kind takes most of them, and some
// stand as islands (four masses or more). When every world was one wavy band over the ground
// with a gap between, twelve of twenty fell into one kind and none had more than three masses.
TEST_F(ShippedLevels, FreeGameWorldsComeInSeveralShapes) {
  auto document = LoadKVFromArchive(u"rand_level.lvl", archive.get());
  ASSERT_TRUE(document);
  std::map<std::pair<int32_t, int32_t>, int32_t> kinds;
  int32_t islands = 0;
  std::string shapes;
  constexpr int32_t kSeeds = 20;
  for (int32_t seed = 1; seed <= kSeeds; ++seed) {
    auto level = data->Level(document.get());
    level->Reseed(uint32_t(seed));
    // Built as the free game's preview builds it: a quarter of the size, no decorations.
    level->buildScale = 0.25;
    level->placeSettingObjects = false;
    level->parallaxSteps = false;
    auto world = level->BuildWorld(nullptr, data->Services(&context));
    ASSERT_FALSE(world->GameLayers().empty());
    const WorldShape shape = MeasureShape(*world->GameLayers()[0]);
    const int32_t masses = std::min(shape.masses, 4);
    const int32_t roof = shape.roofed < 0.25 ? 0 : shape.roofed < 0.6 ? 1 : 2;
    ++kinds[{masses, roof}];
    islands += shape.masses >= 4;
    shapes += " " + std::to_string(seed) + ":" + std::to_string(shape.masses) + "/" +
              std::to_string(int(shape.roofed * 100.0)) + "%";
  }
  EXPECT_GE(kinds.size(), 5u) << "masses/roofed:" << shapes;
  for (const auto& [kind, count] : kinds) EXPECT_LE(count * 5, kSeeds * 2) << "masses/roofed:" << shapes;
  EXPECT_GE(islands, 3) << "masses/roofed:" << shapes;
}
