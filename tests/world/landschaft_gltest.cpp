// A landscape layer drawn on OpenGL: ground, a rock stamped across a tile border and a
// crater at a tile corner, compared with a stored picture (tests/golden/terrain.png; a
// differing frame is written beside it as terrain.actual.png). A crater made after the
// first draw must show in the next one: changed tiles reach the GPU copy.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/apicontext.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/window.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landstamp.h"
#include "world/terrain/tilepacker.h"

namespace {

constexpr Rect kRect{-64, -32, 448, 288};  // 2 x 2 tiles, the lower ones 64 rows high
constexpr int kW = 512, kH = 320;
constexpr uint32_t kSky = 0xFF5A8FC8;

std::unique_ptr<Landschaft> Ground(APIGraphics* graphics, const Rect& rect = kRect) {
  auto land = std::make_unique<Landschaft>(rect);
  land->SetGraphics(graphics);
  land->CreateTiles();
  for (int32_t x = rect.left; x < rect.right; ++x) {
    int32_t top = 150 + int32_t(40.0 * std::sin(x * 0.015) + 12.0 * std::sin(x * 0.11));
    for (int32_t y = std::max(top, rect.top); y < rect.bottom; ++y) {
      uint32_t depth = uint32_t(std::min(y - top, 120));
      uint32_t r = 150 - depth / 2, g = 105 - depth / 3, b = 60 - depth / 4;
      bool grass = y - top < 6;
      *land->LockedPixel(x, y) = grass ? 0xFF3F9A36u : (0xFF000000u | (r << 16) | (g << 8) | b);
    }
  }
  land->UnlockAll();
  return land;
}

std::unique_ptr<platform::Texture> Rock() {
  auto t = std::make_unique<platform::Texture>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = x - 31.5f, dy = (y - 31.5f) * 1.4f, d = std::sqrt(dx * dx + dy * dy);
      if (d >= 30.0f) continue;
      uint32_t shade = uint32_t(200.0f - std::min(120.0f, (dx + dy + 40.0f) * 1.5f));
      t->MutablePixels()[y * 64 + x] = 0xFF000000u | (shade << 16) | (shade << 8) | (shade * 9 / 10);
    }
  return t;
}

std::vector<uint8_t> Frame(platform::GraphicsDevice& device, SpriteRenderer& sprites, Landschaft& land) {
  device.Clear(platform::kClearTarget, kSky, 1.0f, 0);
  EXPECT_EQ(sprites.Begin(SpriteRenderer::kAlphaBlend), kResultOk);
  // Camera (64, 32) puts the world's corner (-64, -32) at the screen's corner.
  land.Draw(Vector2(64.0f, 32.0f), Vector2(1.0f, 1.0f), 0xFFFFFFFF);
  EXPECT_EQ(sprites.End(), kResultOk);
  auto all = device.ReadPixels();
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t p = all[size_t(y) * 1024 + size_t(x)];
      rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
    }
  return rgba;
}

uint32_t At(const std::vector<uint8_t>& rgba, int x, int y) {
  const uint8_t* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
  return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

}  // namespace

// The engine's graphics on a 1024x768 window, as every test here draws them.
class LandschaftFrame : public ::testing::Test {
 protected:
  static DisplayEnvironment OneMode() {
    DisplayEnvironment env;
    env.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
    return env;
  }

  void SetUp() override {
    window = platform::Window::Create(u"terrain", 1024, 768);
    ASSERT_NE(window, nullptr);
    context.mainWindow = window.get();
    ASSERT_EQ(graphics.Create(), kResultOk);
    created = true;
    device = graphics.GetDevice();
    sprites = graphics.GetSpriteRenderer();
  }

  void TearDown() override {
    if (created) graphics.Release();
  }

  APIContext context;
  APIGraphics graphics{context, OneMode()};
  std::unique_ptr<platform::Window> window;
  bool created = false;
  platform::GraphicsDevice* device = nullptr;
  SpriteRenderer* sprites = nullptr;
};

TEST_F(LandschaftFrame, MatchesTheStoredPictureAndShowsLaterCraters) {
  Rect r = kRect;
  Welt world(&r);
  world.SetGameLayers(Ground(&graphics), 0, 0.0f, 0.0f, 0xFFFFFFFF);
  Landschaft& land = *world.GetGameLandschaft();
  auto rock = Rock();
  Vector2 centre(40.0f, 40.0f);
  double angle = 30.0;
  LandStamp stamp(rock.get(), {0, 0, 64, 64}, {150, 160, 230, 240}, &centre, &angle, true, 0xFFFFFFFF, 9, 11,
                  true);
  ASSERT_TRUE(land.StampTexture(stamp, nullptr));
  std::vector<RemovedPixel> removed;
  world.CarveCrater(Vector2(192.0f, 224.0f), 34.0, &removed, -1, false);
  EXPECT_GT(removed.size(), 1000u);
  world.UnlockGameLayers();

  auto rgba = Frame(*device, *sprites, land);
  std::string golden = std::string(KRUMBOLT_GOLDEN) + "/terrain.png";
  int gw = 0, gh = 0, gc = 0;
  unsigned char* expected = stbi_load(golden.c_str(), &gw, &gh, &gc, 4);
  int worst = 256;
  if (expected && gw == kW && gh == kH) {
    worst = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
      worst = std::max(worst, std::abs(int(rgba[i]) - int(expected[i])));
  }
  if (expected) stbi_image_free(expected);
  if (worst > 2) {
    std::string actual = std::string(KRUMBOLT_GOLDEN) + "/terrain.actual.png";
    stbi_write_png(actual.c_str(), kW, kH, 4, rgba.data(), kW * 4);
    ADD_FAILURE() << "frame differs from " << golden << " by up to " << worst << "; wrote " << actual;
  }

  // Ground before, sky after a crater made once the tiles had their GPU copies.
  const int sx = 360 + 64, sy = 260 + 32;
  EXPECT_NE(At(rgba, sx, sy), kSky);
  world.CarveCrater(Vector2(360.0f, 260.0f), 12.0, nullptr, -1, false);
  world.UnlockGameLayers();
  auto after = Frame(*device, *sprites, land);
  EXPECT_EQ(At(after, sx, sy), kSky);
  EXPECT_EQ(At(after, 20, 300), At(rgba, 20, 300));
}

TEST_F(LandschaftFrame, ACopyLayerLeftToTheDeviceDrawsAndIsCutAsAHeldOne) {
  // The world's copy of its ground lives on the device once drawn; `held` is the same
  // copy as a layer of its own world, which holds its pixels as any main layer does.
  Rect r = kRect;
  Welt world(&r);
  world.SetGameLayers(Ground(&graphics), 1, 0.0f, 0.0f, 0xFFC0A080);
  Landschaft& copy = *world.GameLayers()[1];
  Welt heldWorld(&r);
  heldWorld.SetGameLayers(std::make_unique<Landschaft>(copy), 0, 0.0f, 0.0f, 0xFFFFFFFF);
  Landschaft& held = *heldWorld.GetGameLandschaft();
  auto dropped = [&] {
    int count = 0;
    for (const auto& tile : copy.Tiles()) count += tile->GetTexture()->CpuCopyDropped() ? 1 : 0;
    return count;
  };
  auto same = [&](const char* when) {
    EXPECT_EQ(Frame(*device, *sprites, copy), Frame(*device, *sprites, held)) << when;
    ASSERT_TRUE(device->Present());
    // Every tile with ground in it went; the lower ones and the upper ones.
    EXPECT_EQ(dropped(), 4) << when;
    for (int32_t y = kRect.top; y < kRect.bottom; y += 7)
      for (int32_t x = kRect.left; x < kRect.right; x += 13)
        ASSERT_EQ(*copy.PeekPixel(x, y), *held.PeekPixel(x, y)) << when << " at " << x << ", " << y;
  };
  same("first drawn");
  // Read back for the look above, and a crater cuts it: once drawn again it goes again.
  for (Welt* w : {&world, &heldWorld}) {
    w->CarveCrater(Vector2(100.0f, 180.0f), 40.0, nullptr, -1, false);
    w->UnlockGameLayers();
  }
  EXPECT_TRUE(copy.IsEmptyAt(100, 180));
  same("after a crater");
}

// The game layer's copies view the layer before them until written: drawn from its tiles
// with their tints in the draw's colour, they come within two steps per channel of copies
// tinted at the build, before and after a crater made some of their tiles real, and drawing
// them gives them no pixels.
TEST_F(LandschaftFrame, CopiesThatViewTheLayerBeforeDrawWithinTwoStepsOfTintedOnes) {
  Rect r = kRect;
  Welt lazy(&r), baked(&r);
  for (Welt* w : {&lazy, &baked}) w->SetGameLayers(Ground(&graphics), 2, 0.0f, 0.0f, 0xE0C0A080);
  // The baked world's copies hold their pixels from the start, as tinted at the build.
  for (size_t i = 1; i < 3; ++i) {
    for (const auto& tile : baked.GameLayers()[i]->Tiles()) tile->HoldPixels();
    ASSERT_EQ(baked.GameLayers()[i]->ViewCount(), 0u);
  }
  auto compare = [&](const char* when, size_t views) {
    for (size_t i = 1; i < 3; ++i) {
      auto drawn = Frame(*device, *sprites, *lazy.GameLayers()[i]);
      auto expected = Frame(*device, *sprites, *baked.GameLayers()[i]);
      int worst = 0;
      for (size_t k = 0; k < drawn.size(); ++k)
        worst = std::max(worst, std::abs(int(drawn[k]) - int(expected[k])));
      EXPECT_LE(worst, 2) << when << ", copy " << i;
      EXPECT_EQ(lazy.GameLayers()[i]->ViewCount(), views) << when << ", copy " << i;
      ASSERT_TRUE(device->Present());
    }
  };
  compare("as built", 4);
  for (Welt* w : {&lazy, &baked}) {
    w->CarveCrater(Vector2(100.0f, 180.0f), 40.0, nullptr, -1, true);
    w->UnlockGameLayers();
  }
  compare("after a crater in one tile", 3);
}

TEST_F(LandschaftFrame, PackedTilesOnAndBesideTheScreenAreUnpackedAheadAndDrawAsHeldOnes) {
  // A row of eight tiles, each with ground, packed as a background layer's are; `held` keeps
  // the same pixels whole.
  constexpr Rect kRow{0, 0, 2048, 256};
  auto land = Ground(&graphics, kRow);
  Landschaft held(*land);
  held.UnlockAll();
  land->LetDeviceKeep();
  {
    TilePacker packer;
    packer.Add(*land);
    packer.Finish();
  }
  const auto& tiles = land->Tiles();
  ASSERT_EQ(tiles.size(), 8u);
  for (const auto& tile : tiles) ASSERT_TRUE(tile->GetTexture()->IsPacked());
  auto holding = [&] {
    std::vector<bool> h;
    for (const auto& tile : tiles) h.push_back(tile->GetTexture()->HoldsUnpacked());
    return h;
  };
  auto draw = [&](Landschaft& layer, const Vector2& camera, bool ahead) {
    device->Clear(platform::kClearTarget, kSky, 1.0f, 0);
    size_t beside = 1;
    if (ahead) layer.UnpackAhead(camera, Vector2(1.0f, 1.0f), beside);
    EXPECT_EQ(sprites->Begin(SpriteRenderer::kAlphaBlend), kResultOk);
    layer.Draw(camera, Vector2(1.0f, 1.0f), 0xFFFFFFFF);
    EXPECT_EQ(sprites->End(), kResultOk);
    return device->ReadPixels();
  };

  // The screen shows the world from x 100 to 1124, the first five tiles; the sixth lies
  // beside it, and with room for one beside the screen it is unpacked too, the rest not.
  const Vector2 camera(-100.0f, 0.0f);
  size_t beside = 1;
  EXPECT_EQ(land->UnpackAhead(camera, Vector2(1.0f, 1.0f), beside), 6u);
  EXPECT_EQ(beside, 0u);
  EXPECT_EQ(holding(), (std::vector<bool>{true, true, true, true, true, true, false, false}));
  beside = 1;
  EXPECT_EQ(land->UnpackAhead(camera, Vector2(1.0f, 1.0f), beside), 0u) << "all under way";
  EXPECT_EQ(beside, 0u) << "the one beside still counts";

  EXPECT_EQ(draw(*land, camera, true), draw(held, camera, false));
  ASSERT_TRUE(device->Present());
  // The drawn ones were let go with the frame; the one beside is kept for its draw.
  EXPECT_EQ(holding(), (std::vector<bool>{false, false, false, false, false, true, false, false}));
  for (const auto& tile : tiles) EXPECT_TRUE(tile->GetTexture()->IsPacked());

  // The camera moves on by two tiles: the sixth is drawn from what was unpacked, the seventh
  // unpacked for its draw, and the eighth comes beside the screen.
  const Vector2 on(-612.0f, 0.0f);
  EXPECT_EQ(draw(*land, on, true), draw(held, on, false));
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(holding(), (std::vector<bool>{false, false, false, false, false, false, false, true}));
  // Back where it began, the eighth is two tiles off the screen and let go.
  beside = 1;
  EXPECT_EQ(land->UnpackAhead(camera, Vector2(1.0f, 1.0f), beside), 0u);
  EXPECT_FALSE(tiles[7]->GetTexture()->HoldsUnpacked());
  for (const auto& tile : tiles) EXPECT_TRUE(tile->GetTexture()->IsPacked());
}

// Frames that each give the same budget of bytes to the tiles ahead: no frame makes copies
// beyond its budget (but for the one that overruns it), each frame makes some while the view
// ahead has tiles without one, and every tile of that view has its copy within as many frames
// as its bytes take budgets.
TEST_F(LandschaftFrame, TilesAheadGetTheirCopiesWithinAFrameBudgetEachFrame) {
  device->HoldFramesBack(false);
  auto land = Ground(&graphics, Rect{0, 0, 2048, 512});
  land->UnlockAll();
  land->LetDeviceKeep();
  constexpr size_t kTileBytes = size_t(256) * 256 * 4;
  const struct {
    const char* what;
    Vector2 zoom;
    float divisor;
    size_t perFrame;  // the budget of a frame
    size_t tiles;     // the tiles of the view ahead
    size_t mostAFrame;
  } cases[] = {
      {"at its own size, two tiles a frame", {1.0f, 1.0f}, 1.0f, 2 * kTileBytes, 8, 2},
      {"at its own size, a tile and a half: the second tile of each frame overruns it",
       {1.0f, 1.0f},
       1.0f,
       kTileBytes + kTileBytes / 2,
       8,
       2},
      {"drawn at a quarter, the smaller levels alone: three for a tile's bytes",
       {0.25f, 0.25f},
       1.0f,
       kTileBytes - 1,
       16,
       3},
      {"a background drawn at a quarter of the screen counts as shrunk as much",
       {1.0f, 1.0f},
       4.0f,
       kTileBytes - 1,
       8,
       3},
  };
  for (const auto& c : cases) {
    for (const auto& tile : land->Tiles()) tile->GetTexture()->DropGpu();
    // Heading to columns 4 to 7 (the whole layer at a quarter).
    const Vector2 ahead(c.zoom.x < 1.0f ? 0.0f : -1024.0f, 0.0f);
    size_t made = 0, frames = 0;
    while (made < c.tiles && frames < 64) {
      size_t budget = c.perFrame;
      const size_t now = land->UploadAhead(ahead, c.zoom, c.divisor, budget);
      EXPECT_GE(now, 1u) << c.what << ": frame " << frames;
      EXPECT_LE(now, c.mostAFrame) << c.what << ": frame " << frames;
      made += now;
      ++frames;
      ASSERT_TRUE(device->Present());
    }
    EXPECT_EQ(made, c.tiles) << c.what;
    const size_t copyBytes = c.zoom.x < 1.0f || c.divisor > 1.0f ? kTileBytes / 3 : kTileBytes;
    EXPECT_LE(frames, (c.tiles * copyBytes + c.perFrame - 1) / c.perFrame) << c.what;
    size_t none = 0;
    EXPECT_EQ(land->UploadAhead(ahead, c.zoom, c.divisor, none), 0u) << c.what << ": all held";
  }
}

TEST_F(LandschaftFrame, TilesAheadOfTheViewGetDeviceCopiesAFewAFrameAndDrawAsHeldOnes) {
  // Every present counts towards the idle copies' while, drawn again or not.
  device->HoldFramesBack(false);

  // Eight columns of two tiles, packed as a background layer's are, one of them cleared;
  // `held` keeps the same pixels whole and is never uploaded ahead.
  constexpr Rect kTwoRows{0, 0, 2048, 512};
  auto land = Ground(&graphics, kTwoRows);
  land->GridTile(2, 1)->Clear();
  land->UnlockAll();
  Landschaft held(*land);
  held.UnlockAll();
  land->LetDeviceKeep();
  {
    TilePacker packer;
    packer.Add(*land);
    packer.Finish();
  }
  const auto& tiles = land->Tiles();
  ASSERT_EQ(tiles.size(), 16u);
  auto onDevice = [&] {
    std::vector<bool> on;
    for (const auto& tile : tiles) on.push_back(tile->GetTexture()->Gpu() != nullptr);
    return on;
  };
  auto draw = [&](Landschaft& layer, const Vector2& camera, const Vector2& zoom) {
    device->Clear(platform::kClearTarget, kSky, 1.0f, 0);
    EXPECT_EQ(sprites->Begin(SpriteRenderer::kAlphaBlend), kResultOk);
    layer.Draw(camera, zoom, 0xFFFFFFFF);
    EXPECT_EQ(sprites->End(), kResultOk);
    return device->ReadPixels();
  };

  // The view heading to x 100 .. 1124 shows the first five columns (tiles 0 to 9, column by
  // column); the budget, three tiles' level 0, takes the last three of them in the order they
  // are drawn.
  constexpr size_t kTileBytes = size_t(256) * 256 * 4, kPlenty = 100 * kTileBytes;
  const Vector2 camera(-100.0f, 0.0f), one(1.0f, 1.0f);
  size_t budget = 3 * kTileBytes;
  EXPECT_EQ(land->UploadAhead(camera, one, 1.0f, budget), 3u);
  EXPECT_EQ(budget, 0u);
  EXPECT_EQ(onDevice(), (std::vector<bool>{false, false, false, false, false, false, false, true, true, true,
                                           false, false, false, false, false, false}));
  // The rest of the view, but not the cleared tile (5: column 2, row 1) nor those beside it.
  budget = kPlenty;
  EXPECT_EQ(land->UploadAhead(camera, one, 1.0f, budget), 6u);
  EXPECT_EQ(onDevice(), (std::vector<bool>{true, true, true, true, true, false, true, true, true, true, false,
                                           false, false, false, false, false}));
  ASSERT_TRUE(device->Present());
  for (const auto& tile : tiles) {
    if (!tile->ShowsNothing()) {
      EXPECT_TRUE(tile->GetTexture()->IsPacked()) << "nothing left unpacked";
    }
  }
  EXPECT_EQ(draw(*land, camera, one), draw(held, camera, one));

  // Kept while the view keeps heading there, as if drawn; let go a while after it no longer does.
  for (int frame = 0; frame < 150; ++frame) {
    budget = 0;
    EXPECT_EQ(land->UploadAhead(camera, one, 1.0f, budget), 0u);
    ASSERT_TRUE(device->Present());
  }
  EXPECT_TRUE(tiles[0]->GetTexture()->Gpu()) << "kept";
  for (int frame = 0; frame < 150; ++frame) ASSERT_TRUE(device->Present());
  EXPECT_FALSE(tiles[0]->GetTexture()->Gpu()) << "let go";

  // A layer drawn shrunk to a quarter, or drawn at a quarter of the screen's size: copies made
  // ahead for such draws show the same picture, and so do they when drawn at full size after all.
  // Shrunk, the whole layer is on the screen: all but the cleared tile. Each copy holds the
  // smaller levels alone, a third of level 0's bytes: a budget of one level 0 (less a byte)
  // makes three.
  const Vector2 quarter(0.25f, 0.25f), corner(0.0f, 0.0f);
  budget = kTileBytes - 1;
  EXPECT_EQ(land->UploadAhead(corner, quarter, 1.0f, budget), 3u);
  EXPECT_EQ(budget, 0u);
  for (const auto& tile : tiles) tile->GetTexture()->DropGpu();
  budget = kPlenty;
  EXPECT_EQ(land->UploadAhead(corner, quarter, 1.0f, budget), 15u);
  EXPECT_EQ(draw(*land, corner, quarter), draw(held, corner, quarter));
  ASSERT_TRUE(device->Present());
  for (const auto& tile : tiles) tile->GetTexture()->DropGpu();
  budget = kPlenty;
  EXPECT_EQ(land->UploadAhead(camera, one, 4.0f, budget), 9u);
  EXPECT_EQ(draw(*land, camera, one), draw(held, camera, one));
  ASSERT_TRUE(device->Present());

  // A frame held back (the same draws as the frame shown) stays held back beside uploads
  // ahead: columns 4 to 7 for a view further on, of which column 4 is on the device already.
  for (const auto& tile : tiles) tile->GetTexture()->DropGpu();
  device->HoldFramesBack(true);
  auto drawHeldBack = [&] {
    device->Clear(platform::kClearTarget, kSky, 1.0f, 0);
    EXPECT_EQ(sprites->Begin(SpriteRenderer::kAlphaBlend), kResultOk);
    land->Draw(camera, one, 0xFFFFFFFF);
    EXPECT_EQ(sprites->End(), kResultOk);
  };
  drawHeldBack();
  ASSERT_TRUE(device->Present());
  drawHeldBack();
  ASSERT_TRUE(device->Present());
  const uint64_t kept = device->KeptFrames();
  drawHeldBack();
  budget = kPlenty;
  EXPECT_EQ(land->UploadAhead(Vector2(-1100.0f, 0.0f), one, 1.0f, budget), 6u);
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(device->KeptFrames(), kept + 1);
  EXPECT_EQ(onDevice(), (std::vector<bool>{true, true, true, true, true, false, true, true, true, true, true,
                                           true, true, true, true, true}));
}
