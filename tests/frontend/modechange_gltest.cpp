// A change of display mode during a battle, on OpenGL offscreen: after the change and the
// screens' new layout, the battle's effect chain runs on targets of the new size and its
// frame fills the new screen ("modechange_1920.png" beside the build, for looking at).
#include <gtest/gtest.h>

#include <set>

#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "posteffects/myposteffect.h"
#include "posteffects/myposteffectrenderdata.h"
#include "posteffects/posteffectlibrary.h"
#include "support/gl_engine.h"
#include "support/menu_battle.h"

TEST(ModeChange, TheBattlesEffectChainDrawsAtTheNewSize) {
  GlEngine engine(1024, 768, {{1920, 1080}});
  ASSERT_TRUE(engine.Ready()) << engine.error;
  APIGraphics& graphics = *engine.graphics;
  // Without a configuration the largest mode is taken; the battle starts in the smallest.
  ASSERT_TRUE(graphics.ChangeMode(1024, 768, 60, kFormatX8R8G8B8, graphics.IsFullscreen()));
  ASSERT_EQ(graphics.GetScreenWidth(), 1024u);
  MainMenu menu(engine.game, &engine.context);
  ASSERT_TRUE(StartMenuBattle(menu, MenuBattle::kHotSeat, 1));
  PostEffectLibrary& library = *engine.game->GetPostEffects();
  ASSERT_TRUE(library.HasActiveEffects());
  engine.Step(3, [&] { menu.Update(); });
  menu.Render();
  ASSERT_EQ(library.GetRenderData().Org()->Width(), 1024);

  // What the options screen does when the player leaves it with another mode.
  ASSERT_EQ(graphics.GetModeCount(), 2u);
  const DisplayMode mode = graphics.GetMode(1);
  ASSERT_EQ(mode.width, 1920u);
  ASSERT_TRUE(
      graphics.ChangeMode(mode.width, mode.height, mode.refreshRate, mode.format, graphics.IsFullscreen()));
  menu.BuildMenus();
  engine.Step(3, [&] { menu.Update(); });
  menu.Render();

  platform::GraphicsDevice& device = *graphics.GetDevice();
  EXPECT_EQ(device.BackBufferWidth(), 1920);
  EXPECT_EQ(device.BackBufferHeight(), 1080);
  const MyPostEffectRenderData& data = library.GetRenderData();
  ASSERT_TRUE(data.IsComplete());
  EXPECT_EQ(data.Org()->Width(), 1920);
  EXPECT_EQ(data.Org()->Height(), 1080);
  for (MyPostEffect* effect : library.GetActiveList()) EXPECT_TRUE(effect->WasRendered());
  const std::vector<uint32_t> pixels = device.ReadPixels();
  ASSERT_EQ(pixels.size(), size_t(1920) * 1080);
  WritePngBesideBuild("modechange_1920.png", pixels, 1920, 1080);
  // The world reaches into the corner the old size never covered.
  std::set<uint32_t> colours;
  for (int y = 800; y < 1080; y += 3)
    for (int x = 1500; x < 1920; x += 3) colours.insert(pixels[size_t(y) * 1920 + size_t(x)]);
  EXPECT_GT(colours.size(), 30u);
}
