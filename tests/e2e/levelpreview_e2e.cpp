// The level preview on the loaded game: the free game's level built into a panel, fitted and
// centred, the description left as the battle needs it, the drawing held to the panel, and
// typed text reaching a listener through the platform's text input.
#include <gtest/gtest.h>

#include <string>

#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/input/apiinput.h"
#include "frontend/levelpreview.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "platform/graphics.h"
#include "world/battleworld/welt.h"
#include "world/level/levelinfo.h"
#include "world/setting/settingkatalog.h"
#include "world/terrain/landschaft.h"

namespace {

std::unique_ptr<LevelInfo> FreeGameLevel(MyGlobals& globals) {
  auto document = LoadKVFromArchive(u"rand_level.lvl", globals.GetArchive());
  EXPECT_TRUE(document);
  return std::make_unique<LevelInfo>(
      document.get(),
      LevelSources{globals.GetEbenenEigenschaften(), globals.GetSettingKatalog(), globals.GetArchive()});
}

TEST(LevelPreview, FitsTheWorldIntoThePanelAndLeavesTheLevelAsItWas) {
  MenuDriver game;
  auto level = FreeGameLevel(game.globals());
  LevelPreview preview(&game.globals(), &game.context());
  const Rect panel = LevelPreview::ReferencePanel(0, 0, 1.0);
  EXPECT_EQ(panel, (Rect{158, 127, 618, 395}));
  preview.SetPanel(panel);
  // Worlds wider and narrower than the panel: bands above and below, or beside.
  for (const Rect world : {Rect{-2048, -512, 2048, 512}, Rect{-1024, -1024, 1024, 1024}}) {
    level->Reseed(7);
    level->worldRect = world;
    const double scale = level->buildScale, quality = level->quality;
    const int32_t background = level->backgroundCount, foreground = level->foregroundCount;
    const int32_t copies = level->gameCount;
    ASSERT_TRUE(preview.Build(*level, nullptr));
    ASSERT_TRUE(preview.GetWorld() && preview.GetWorld()->GetGameLandschaft());
    EXPECT_TRUE(preview.GetWorld()->BackgroundLayers().empty());
    const Rect& inner = preview.GetInner();
    const int32_t above = inner.top - (panel.top + 10), below = panel.bottom - 10 - inner.bottom;
    const int32_t left = inner.left - (panel.left + 10), right = panel.right - 10 - inner.right;
    EXPECT_LE(std::abs(above - below), 1);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_TRUE(above == 0 || left == 0);
    EXPECT_GE(above, 0);
    EXPECT_GE(left, 0);
    // The world's corner lands on the inner area's corner.
    EXPECT_NEAR(panel.left + preview.GetOffset().x + world.left * preview.GetScale(), inner.left, 1.0);
    EXPECT_NEAR(panel.top + preview.GetOffset().y + world.top * preview.GetScale(), inner.top, 1.0);
    EXPECT_EQ(preview.GetWaterBand().bottom, inner.bottom);
    EXPECT_LT(preview.GetWaterBand().top, inner.bottom);
    // The battle builds from the same description at its own scale and quality.
    EXPECT_EQ(level->buildScale, scale);
    EXPECT_EQ(level->quality, quality);
    EXPECT_TRUE(level->placeSettingObjects);
    EXPECT_TRUE(level->parallaxSteps);
    EXPECT_EQ(level->backgroundCount, background);
    EXPECT_EQ(level->foregroundCount, foreground);
    EXPECT_EQ(level->gameCount, copies);
  }
}

TEST(LevelPreview, NoAreaBuildsNothingAndDrawsOnlyTheBox) {
  MenuDriver game;
  auto level = FreeGameLevel(game.globals());
  LevelPreview preview(&game.globals(), &game.context());
  preview.SetPanel({100, 100, 115, 300});  // narrower than its margins
  EXPECT_FALSE(preview.Build(*level, nullptr));
  EXPECT_EQ(preview.GetWorld(), nullptr);
  preview.SetPanel({100, 100, 400, 300});
  level->worldRect = {10, 10, 10, 200};
  EXPECT_FALSE(preview.Build(*level, nullptr));
  EXPECT_EQ(preview.GetWorld(), nullptr);
}

TEST(LevelPreview, DrawsInsideItsPanelOnly) {
  MenuDriver game;
  auto level = FreeGameLevel(game.globals());
  level->Reseed(3);
  LevelPreview preview(&game.globals(), &game.context());
  preview.SetPanel({100, 120, 560, 388});
  ASSERT_TRUE(preview.Build(*level, nullptr));
  APIGraphics& graphics = *game.context().graphics;
  platform::GraphicsDevice& device = *graphics.GetDevice();
  device.ClearRecordedDraws();
  SpriteRenderer& renderer = *graphics.GetSpriteRenderer();
  ASSERT_TRUE(Succeeded(renderer.Begin(SpriteRenderer::kAlphaBlend)));
  preview.Draw(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
  renderer.End();
  const Rect& inner = preview.GetInner();
  size_t clipped = 0;
  for (const platform::DrawRecord& draw : device.RecordedDraws()) {
    if (!draw.clipped) continue;
    ++clipped;
    EXPECT_EQ(draw.clip, inner);
  }
  // The world's tiles and the water went through the clip; the clip is lifted after.
  EXPECT_GT(clipped, 0u);
  EXPECT_EQ(device.ClipRect(), nullptr);
}

// The campaign's levels are drawn from files whose shapes keep margins in pixels of the world;
// built at the preview's scale and quality, each still shows its land, neither none nor only.
TEST(LevelPreview, EveryCampaignLevelShowsItsLand) {
  MenuDriver game;
  MyGlobals& globals = game.globals();
  const auto levels = Menu_SinglePlayerStart::ReadCampaign(
      globals.GetArchive(),
      LevelSources{globals.GetEbenenEigenschaften(), globals.GetSettingKatalog(), globals.GetArchive()});
  ASSERT_FALSE(levels.empty());
  LevelPreview preview(&globals, &game.context());
  preview.SetPanel({267, 125, 755, 450});
  preview.SetQuality(Menu_SinglePlayerStart::kPreviewQuality);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("campaign level " + std::to_string(i + 1));
    LevelInfo& level = *levels[i];
    level.SetSeedFromText(Menu_SinglePlayerStart::kLevelSeed);
    ASSERT_TRUE(preview.Build(level, nullptr));
    const Landschaft* land = preview.GetWorld()->GetGameLandschaft();
    ASSERT_TRUE(land);
    const Rect r = land->GetRect();
    int32_t solid = 0, total = 0;
    for (int32_t y = r.top; y < r.bottom; y += 2)
      for (int32_t x = r.left; x < r.right; x += 2) {
        ++total;
        solid += land->IsSolidAt(x, y) ? 1 : 0;
      }
    ASSERT_GT(total, 0);
    const double share = double(solid) / double(total);
    EXPECT_GT(share, 0.1);
    EXPECT_LT(share, 0.9);
  }
}

TEST(LevelPreview, RandomSeedsAndLocations) {
  for (int i = 0; i < 20; ++i) {
    const std::u16string seed = LevelPreview::RandomSeedText();
    EXPECT_GE(seed.size(), 4u);
    EXPECT_LE(seed.size(), 8u);
    for (char16_t c : seed) EXPECT_TRUE(c >= u'A' && c <= u'Z');
  }
  MenuDriver game;
  auto level = FreeGameLevel(game.globals());
  const SettingKatalog* katalog = game.globals().GetSettingKatalog();
  const int32_t count = katalog->GetSettingCount();
  ASSERT_GT(count, 0);
  int32_t location = 0;
  EXPECT_EQ(LevelPreview::StepLocation(*level, katalog, location, -1), 0);
  for (int32_t k = 1; k <= count; ++k) {
    location = LevelPreview::StepLocation(*level, katalog, location, 1);
    EXPECT_EQ(location, k);
    EXPECT_EQ(level->setting, katalog->GetSetting(k - 1));
    EXPECT_FALSE(level->randomSetting);
  }
  EXPECT_EQ(LevelPreview::StepLocation(*level, katalog, location, 1), count);
  // Back to random: the setting drawn from the seed, the same for the same seed.
  level->seed = 131;
  EXPECT_EQ(LevelPreview::StepLocation(*level, katalog, 1, -1), 0);
  const LevelSetting* drawn = level->setting;
  EXPECT_TRUE(level->randomSetting);
  LevelPreview::StepLocation(*level, katalog, 0, 1);
  LevelPreview::StepLocation(*level, katalog, 1, -1);
  EXPECT_EQ(level->setting, drawn);
}

// Typed text comes through the window's text messages to every listener's key handler, once.
TEST(TypedText, ReachesTheListenersThroughThePlatformsTextInput) {
  struct Listener : MyControl {
    std::u16string typed;
    int calls = 0;
    void OnKeyDown(const InputState* state) override {
      ++calls;
      typed += state->typed;
    }
  } listener;
  MenuDriver game;
  game.context().input->RegisterControl(&listener, true);
  game.typeText(u"Äж ");
  game.step(3);
  EXPECT_EQ(listener.typed, u"Äж ");
  EXPECT_EQ(listener.calls, 3);
  game.context().input->UnregisterControl(&listener);
}

}  // namespace
