// Text drawn through the font manager on OpenGL, compared with a stored picture
// (tests/golden/text.png): the default font, the game's three font files from the archive,
// a haloed label, centred and word-wrapped text.
#include <gtest/gtest.h>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/window.h"
#include "support/golden.h"

TEST(TextFrame, MatchesTheStoredPicture) {
  APIContext context;
  DisplayEnvironment env;
  // The single adapter mode has the same 1024x768 size as the window created below.
  env.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
  APIGraphics graphics(context, env);
  context.graphics = &graphics;
  auto window = platform::Window::Create(u"text", 1024, 768);
  ASSERT_NE(window, nullptr);
  // The graphics object and the main window are both stored in the context before
  // graphics.Create() is called.
  context.mainWindow = window.get();
  ASSERT_EQ(graphics.Create(), kResultOk);
  MyGlobals globals(&context);
  // The archive's font files are registered before the three fonts below are built from the family
  // names those files provide.
  globals.RegisterFonts();
  FontManager* fonts = graphics.GetFontManager();
  const int serif = fonts->AddFont(std::make_unique<MyFont>(FontDesc(u"DejaVu Serif", 22), &graphics));
  const int heavy = fonts->AddFont(std::make_unique<MyFont>(FontDesc(u"Roboto Black", 26), &graphics));
  const int condensed =
      fonts->AddFont(std::make_unique<MyFont>(FontDesc(u"Roboto Condensed", 18, false, 0, true), &graphics));

  platform::GraphicsDevice* device = graphics.GetDevice();
  SpriteRenderer* sprites = graphics.GetSpriteRenderer();
  device->Clear(platform::kClearTarget, 0xFF1B2230, 1.0f, 0);
  ASSERT_EQ(sprites->Begin(SpriteRenderer::kAlphaBlend), kResultOk);
  const std::u16string lines[] = {u"Krumbolt: Wurm 1", u"Größe Съешь ça", u"BAZOOKA 100", u"Runde 3 von 5"};
  // Index 0 is the default font the manager starts with, so each of the four lines uses a
  // different font.
  const int order[] = {0, serif, heavy, condensed};
  for (int i = 0; i < 4; ++i) {
    // Line i takes the band from 6 + 30i to 36 + 30i. For i = 3 that is 96 to 126, which ends
    // above the label at 128.
    Rect rect{8, 6 + i * 30, 312, 36 + i * 30};
    fonts->DrawText(order[i], &lines[i], &rect, 0, 0xFFF2E6C8);
  }
  const std::u16string label = u"Haloed label";
  const Rect labelRect{8, 128, 312, 160};
  const Vector2 shadow(2.0f, 2.0f);
  // The translucent black halo, offset by (2, 2) with radius 2.0, is drawn first, so the green
  // label drawn next over the same rectangle lies on top of it.
  fonts->DrawTextOffset(heavy, &label, &labelRect, &shadow, 2.0, kDtCenter, 0x90000000);
  // DrawText takes a non-const rectangle, so it gets a copy of the const labelRect.
  Rect labelTop = labelRect;
  fonts->DrawText(heavy, &label, &labelTop, kDtCenter, 0xFF50AE1E);
  const std::u16string wrapped = u"A longer line of text that wraps at blanks inside its box";
  Rect box{8, 166, 200, 236};
  // The box is only 192 pixels wide, so kDtWordBreak breaks the sentence at blanks. The box ends
  // at 236, inside the compared area.
  fonts->DrawText(condensed, &wrapped, &box, kDtWordBreak | kDtCenter, 0xC0FFFFFF);
  // The batched glyph quads reach the device by End at the latest, so they must be ended before
  // the pixels are read.
  ASSERT_EQ(sprites->End(), kResultOk);

  // Only the top-left 320x240 area of the 1024-wide frame is compared. Every rectangle drawn above
  // lies within x 8..312 and y 6..236.
  EXPECT_TRUE(MatchesGolden(device->ReadPixels(), 1024, {0, 0, 320, 240}, "text"));
  // The font manager pointer comes from graphics, so it is dropped before graphics is released.
  fonts = nullptr;
  graphics.Release();
}
