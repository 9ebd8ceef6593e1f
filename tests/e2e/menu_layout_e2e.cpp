// The main page laid out on the screens of the game's sizes, from the draws the null device
// records: the reference layout (the backdrop's size) scaled by the height, or by the width on
// a screen narrower than it, centred, and the border sprites over the bands beside it.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/menudriver.h"
#include "engine/graphics/texturdefcache.h"
#include "frontend/menu.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_main.h"
#include "platform/graphics.h"

namespace {

struct Placed {
  bool drawn = false;
  Rect rect;
};

// Where the sprite was last drawn in the frame (its whole source rectangle, stretched).
Placed FindDraw(const std::vector<platform::DrawRecord>& draws, const TexturPart* sprite) {
  Placed placed;
  if (!sprite) return placed;
  for (const auto& d : draws)
    if (d.texture == sprite->texture && d.source == sprite->rect) {
      placed.drawn = true;
      placed.rect = {int32_t(std::lround(d.corners[0].x)), int32_t(std::lround(d.corners[0].y)),
                     int32_t(std::lround(d.corners[3].x)), int32_t(std::lround(d.corners[3].y))};
    }
  return placed;
}

}  // namespace

TEST(MenuLayout, TheMainPageScalesToTheScreenWithBandsBesideIt) {
  struct Case {
    int32_t width, height;
  };
  // The game's 4:3 and 16:9 sizes (800 x 600 is no display mode of the game: its layout is
  // checked below, from the layout alone).
  for (const Case c : {Case{1024, 768}, Case{1280, 720}, Case{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    MenuDriver game(c.width, c.height);
    const TexturPart* backdrop = GetMenuSpriteNeu(kBgMainmenu);
    // The reference is the backdrop's size (1024 x 768 without it).
    const double rw = backdrop ? backdrop->GetWidth() : 1024.0, rh = backdrop ? backdrop->GetHeight() : 768.0;
    double s = c.height / rh;
    if (rw * s > c.width) s = c.width / rw;
    const double left = (c.width - rw * s) / 2.0, top = (c.height - rh * s) / 2.0;

    // The elements: the reference positions times the scale, from the layout's corner.
    auto expectAt = [&](int32_t id, double x, double y, double w, double h) {
      const MenuDriver::ElementView view = game.element(id);
      ASSERT_TRUE(view.visible) << id;
      EXPECT_NEAR(view.rect.left, left + x * s, 1.5) << id;
      EXPECT_NEAR(view.rect.top, top + y * s, 1.5) << id;
      EXPECT_NEAR(view.rect.right - view.rect.left, w * s, 1.5) << id;
      EXPECT_NEAR(view.rect.bottom - view.rect.top, h * s, 1.5) << id;
    };
    expectAt(Menu_Main::kRoot, 0, 0, rw, rh);
    expectAt(Menu_Main::kCampaignButton, 130, 180, 200, 50);
    expectAt(Menu_Main::kFreeGameButton, 120, 265, 230, 75);
    expectAt(Menu_Main::kCreditsButton, 120, 620, 230, 75);
    const TexturPart* exit = GetMenuSpriteNeu(kButtonX);
    expectAt(Menu_Main::kExitButton, 954, 16, exit ? exit->GetWidth() : 65, exit ? exit->GetHeight() : 65);

    platform::GraphicsDevice* device = game.engine().graphics->GetDevice();
    device->ClearRecordedDraws();
    game.scene().Render();
    const auto& draws = device->RecordedDraws();
    const Placed page = FindDraw(draws, backdrop);
    EXPECT_EQ(page.drawn, backdrop != nullptr);
    if (page.drawn) {
      EXPECT_NEAR(page.rect.left, left, 1.5);
      EXPECT_NEAR(page.rect.right, left + rw * s, 1.5);
      EXPECT_NEAR(page.rect.bottom, top + rh * s, 1.5);
    }
    // A screen at least as wide as the reference: sprites over the left and right bands, each
    // at least its proportional size and growing outward; none above or below.
    const TexturPart* bandLeft = GetMenuSpriteNeu(kSpriteBorderLeft);
    const TexturPart* bandRight = GetMenuSpriteNeu(kSpriteBorderRight);
    EXPECT_FALSE(FindDraw(draws, GetMenuSpriteNeu(kSpriteBorderTop)).drawn);
    EXPECT_FALSE(FindDraw(draws, GetMenuSpriteNeu(kSpriteBorderBottom)).drawn);
    const Placed l = FindDraw(draws, bandLeft), r = FindDraw(draws, bandRight);
    EXPECT_EQ(l.drawn, bandLeft != nullptr);
    EXPECT_EQ(r.drawn, bandRight != nullptr);
    if (l.drawn) {
      EXPECT_EQ(l.rect.right, int32_t(left));
      EXPECT_EQ(l.rect.top, 0);
      EXPECT_EQ(l.rect.bottom, c.height);
      EXPECT_GE(l.rect.right - l.rect.left,
                int32_t(bandLeft->GetWidth() * double(c.height) / bandLeft->GetHeight()));
    }
    if (r.drawn) {
      EXPECT_EQ(r.rect.left, int32_t(c.width - left));
      EXPECT_GE(r.rect.right, c.width);
    }
  }
}

TEST(MenuLayout, OnANarrowerScreenTheBandsLieAboveAndBelow) {
  // 5:4 is narrower than the 4:3 of the reference: the width sets the scale.
  MenuDriver game(1280, 1024);
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgMainmenu);
  const double rw = backdrop ? backdrop->GetWidth() : 1024.0, rh = backdrop ? backdrop->GetHeight() : 768.0;
  const double s = 1280.0 / rw, top = (1024.0 - rh * s) / 2.0;
  const MenuDriver::ElementView page = game.element(Menu_Main::kRoot);
  EXPECT_NEAR(page.rect.top, top, 1.5);
  EXPECT_NEAR(page.rect.right - page.rect.left, 1280.0, 1.5);
  platform::GraphicsDevice* device = game.engine().graphics->GetDevice();
  device->ClearRecordedDraws();
  game.scene().Render();
  const auto& draws = device->RecordedDraws();
  EXPECT_FALSE(FindDraw(draws, GetMenuSpriteNeu(kSpriteBorderLeft)).drawn);
  EXPECT_FALSE(FindDraw(draws, GetMenuSpriteNeu(kSpriteBorderRight)).drawn);
  const TexturPart* above = GetMenuSpriteNeu(kSpriteBorderTop);
  const TexturPart* below = GetMenuSpriteNeu(kSpriteBorderBottom);
  const Placed t = FindDraw(draws, above), b = FindDraw(draws, below);
  EXPECT_EQ(t.drawn, above != nullptr);
  EXPECT_EQ(b.drawn, below != nullptr);
  if (t.drawn) {
    EXPECT_EQ(t.rect.bottom, int32_t(top));
    EXPECT_EQ(t.rect.right - t.rect.left, 1280);
  }
  if (b.drawn) {
    EXPECT_EQ(b.rect.top, int32_t(1024.0 - top));
    EXPECT_GE(b.rect.bottom, 1024);
  }
}

TEST(MenuLayout, TheLayoutScalesByTheHeightOrByAWidthTooNarrow) {
  const MenuLayout small = ComputeMenuLayout(800, 600, 1024, 768);
  EXPECT_DOUBLE_EQ(small.scale, 600.0 / 768.0);
  EXPECT_DOUBLE_EQ(small.left, 0.0);
  EXPECT_DOUBLE_EQ(small.top, 0.0);
  const Rect exit = small.Place(954, 16, 65, 65);
  EXPECT_EQ(exit.left, 745);
  EXPECT_EQ(exit.top, 12);
  const MenuLayout wide = ComputeMenuLayout(1920, 1080, 1024, 768);
  EXPECT_DOUBLE_EQ(wide.scale, 1080.0 / 768.0);
  EXPECT_DOUBLE_EQ(wide.left, (1920.0 - 1024.0 * 1080.0 / 768.0) / 2.0);
  EXPECT_DOUBLE_EQ(wide.top, 0.0);
  const MenuLayout narrow = ComputeMenuLayout(1024, 1024, 1024, 768);
  EXPECT_DOUBLE_EQ(narrow.scale, 1.0);
  EXPECT_DOUBLE_EQ(narrow.left, 0.0);
  EXPECT_DOUBLE_EQ(narrow.top, 128.0);
  // An empty reference would scale by infinity: the usual one stands in.
  const MenuLayout none = ComputeMenuLayout(800, 600, 0, 0);
  EXPECT_DOUBLE_EQ(none.scale, 600.0 / 768.0);
  EXPECT_DOUBLE_EQ(none.width, 1024.0);
}
