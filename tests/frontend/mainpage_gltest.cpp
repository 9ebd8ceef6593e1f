// The main page as a player first sees it, drawn on OpenGL offscreen at 1024 x 768 and
// compared with its stored picture (tests/golden/main_page.png; a differing frame is written
// beside it as main_page.actual.png).
#include <gtest/gtest.h>

#include "engine/graphics/texturdefcache.h"
#include "engine/input/apiinput.h"
#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_main.h"
#include "posteffects/posteffectlibrary.h"
#include "support/gl_engine.h"
#include "support/golden.h"

TEST(MainPage, LooksAsStored) {
  GlEngine engine;
  ASSERT_TRUE(engine.Ready()) << engine.error;
  // The game's own faces, as the program installs them.
  engine.game->RegisterFonts();
  MainMenu menu(engine.game, &engine.context);
  ASSERT_NE(menu.GetMenuLevel(), nullptr) << "the menu level (KRUMBOLT_GOB)";
  // The page's pictures are read beside the loading (or already taken); another page's
  // backdrop waits until that page shows.
  const auto picture = [](int32_t sprite) {
    const TexturPart* part = GetMenuSpriteNeu(sprite);
    return part ? part->texture : nullptr;
  };
  for (const int32_t sprite : Menu_Main::FirstSprites()) {
    const platform::Texture* texture = picture(sprite);
    ASSERT_NE(texture, nullptr) << sprite;
    EXPECT_TRUE(texture->IsReadingAhead() || !texture->IsDeferred()) << sprite;
  }
  for (const int32_t sprite : {kBgHelp, kBgFreiesSpiel}) {
    const platform::Texture* texture = picture(sprite);
    ASSERT_NE(texture, nullptr) << sprite;
    EXPECT_TRUE(texture->IsDeferred()) << sprite;
    EXPECT_FALSE(texture->IsReadingAhead()) << sprite;
  }
  // The pointer rests beside the buttons, so none is highlighted.
  engine.Step(3, [&] {
    engine.input->Update();
    menu.Update();
  });
  ASSERT_EQ(menu.GetCurrentId(), Menu::kMain);
  menu.Render();
  for (const int32_t sprite : Menu_Main::FirstSprites()) {
    EXPECT_FALSE(picture(sprite)->IsReadingAhead()) << "taken by the first frame: " << sprite;
    EXPECT_FALSE(picture(sprite)->IsDeferred()) << sprite;
  }
  // The effect chain's screen-sized targets wait for a battle: the page does not draw through it.
  EXPECT_FALSE(engine.game->GetPostEffects()->GetRenderData().TargetsMade());
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  EXPECT_TRUE(MatchesGolden(device->ReadPixels(), device->BackBufferWidth(),
                            {0, 0, device->BackBufferWidth(), device->BackBufferHeight()}, "main_page", 3));
}
