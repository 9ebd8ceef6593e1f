// Water drawn on OpenGL: the crest, the body down to the world's bottom edge and the mirrored
// water below it all reach the frame, with no seam between strips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/window.h"
#include "support/kv_fixture.h"
#include "support/png.h"
#include "support/temp_dir.h"
#include "world/battleworld/worldbounds.h"
#include "world/elements/wassermanager.h"

namespace {

// The frame is cleared to this colour, so any sampled row that the water should leave alone must
// read back as this within Near's tolerance.
constexpr Argb kClear = 0xFF101010;
// This is the same colour as the type's WASSERFARBE below. The crest and body pictures are white
// where they show, so water pixels should come back as this colour.
constexpr Argb kWater = 0xFF20A040;

// Only the low three bytes are compared, since the shift stops at 24, so alpha plays no part. Each
// channel may differ by up to 2: 0x20 against 0x22 passes, 0x20 against 0x23 fails.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

}  // namespace

TEST(WaterFrame, CrestBodyAndMirroredDepthsReachTheFrame) {
  TempDir dir;
  // Two 64 x 16 crest cells, clear above row 8 and white below; a white 32 x 32 body.
  ASSERT_TRUE(WriteDataArchive(
      dir.File("w.gob"),
      {{u"w\\waves.png", MakePng(128, 16, [](int, int y) { return y < 8 ? 0u : 0xFFFFFFFFu; })},
       {u"w\\body.png", MakePng(32, 32, [](int, int) { return 0xFFFFFFFFu; })}}));
  auto archive = DataArchive::Open(dir.File("w.gob"));
  APIContext context;
  context.timer = std::make_unique<FrameTimer>();
  DisplayEnvironment env;
  // The single mode and the window are both 1024 x 768, the row width that the lookup below
  // assumes.
  env.adapterModes.push_back({1024, 768, 60, kFormatX8R8G8B8});
  APIGraphics graphics(context, env);
  auto window = platform::Window::Create(u"water", 1024, 768);
  ASSERT_NE(window, nullptr);
  context.mainWindow = window.get();
  ASSERT_EQ(graphics.Create(), kResultOk);
  context.graphics = &graphics;

  AnimationManager animations(&graphics);
  // W cuts waves.png into two 64 x 16 cells (ANZAHL 2 by 1), which gives the crest a seam at every
  // 64 pixels; K is the one body picture.
  animations.LoadFile(
      ParseBody(
          u"<ANIMATION_FRAMES> <NAME> \"W\" <\\NAME> <ANIMATIONFILE> <SEARCHPATH> \"w\" <\\SEARCHPATH>"
          u" <TEXTUR_FILE> \"waves.png\" <\\TEXTUR_FILE> <FIRST_FRAME> \"0\" \"0\" \"64\" \"16\" "
          u"<\\FIRST_FRAME>"
          u" <ANZAHL> \"2\" \"1\" <\\ANZAHL> <\\ANIMATIONFILE> <\\ANIMATION_FRAMES>"
          u"<ANIMATION_FRAMES> <NAME> \"K\" <\\NAME> <FRAME> \"w\" <TEXTUR_FILE> \"body.png\" <\\TEXTUR_FILE>"
          u" <\\FRAME> <\\ANIMATION_FRAMES>"
          u"<ANIMATION> <NAME> \"W\" <\\NAME> <ANIMATION_FRAME_NAME> \"W\" <\\ANIMATION_FRAME_NAME> "
          u"<\\ANIMATION>"
          u"<ANIMATION> <NAME> \"K\" <\\NAME> <ANIMATION_FRAME_NAME> \"K\" <\\ANIMATION_FRAME_NAME> "
          u"<\\ANIMATION>",
          u"ANI")
          .get(),
      archive.get());
  // The bottom edge at 400 is the water's base line; the draw offset of 100 moves it to screen row
  // 500.
  FixedWorldBounds world{Rect{0, 0, 1024, 400}};
  {
    WasserManager water(&context);
    water.SetSources({&animations, nullptr, &world});
    water.Load(
        ParseBody(u"<WASSER> <NAME> \"T\" <\\NAME> <WASSER_ANIMATION> \"K\" <\\WASSER_ANIMATION>"
                  u" <WELLEN_ANIMATION> \"W\" <\\WELLEN_ANIMATION> <WELLENSIZE> \"64\" \"16\" <\\WELLENSIZE>"
                  u" <WASSERFARBE> \"FF20A040\" <\\WASSERFARBE> <\\WASSER>"
                  u"<GEWAESSER> <NAME> \"B\" <\\NAME> <WASSER> \"T\" <\\WASSER> <\\GEWAESSER>",
                  u"WASSERDATEN")
            .get());
    const std::u16string body = u"B";
    water.SetLevelWater(water.FindByName(&body));
    // Body B gives no height, so it stands at 100: the surface sits at world row 300, which the
    // offset puts at screen row 400.
    water.Update();

    platform::GraphicsDevice* device = graphics.GetDevice();
    device->Clear(platform::kClearTarget, kClear, 1.0f, 0);
    ASSERT_EQ(graphics.GetSpriteRenderer()->Begin(SpriteRenderer::kAlphaBlend), kResultOk);
    // The world's bottom edge at screen row 500: surface at 400, crest from 384 (clear above
    // its row 8, so the water shows from 392), mirrored water down to 700.
    water.Draw({0.0f, 100.0f}, {1.0f, 1.0f}, 0xFFFFFFFF, 0);
    ASSERT_EQ(graphics.GetSpriteRenderer()->End(), kResultOk);
    // Pixels are read only after End has closed the sprite batch.
    const std::vector<uint32_t> pixels = device->ReadPixels();
    // Alpha is forced to 0xFF so that only the colour counts; the buffer is read row by row, 1024
    // pixels to a row.
    auto at = [&](int x, int y) { return pixels[size_t(y) * 1024 + size_t(x)] | 0xFF000000u; };

    // 499 and 501 straddle the bottom edge where the body meets its mirror, and 698 and 702
    // straddle the mirror's end at 700.
    const struct {
      int y;
      Argb colour;
    } rows[] = {{380, kClear}, {388, kClear}, {396, kWater}, {450, kWater}, {499, kWater},
                {501, kWater}, {600, kWater}, {698, kWater}, {702, kClear}};
    // Columns 63 to 65 and 511 to 512 sit on joins between 64-wide strips, where a seam would
    // show.
    for (const auto& r : rows)
      for (int x : {5, 63, 64, 65, 300, 511, 512, 1000})
        EXPECT_TRUE(Near(at(x, r.y), r.colour)) << x << ", " << r.y << ": " << std::hex << at(x, r.y);
  }
  // The water manager's scope has already closed when the graphics are released.
  graphics.Release();
  context.graphics = nullptr;
}
