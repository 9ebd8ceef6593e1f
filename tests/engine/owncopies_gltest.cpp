// Parts copied out of their sheet into textures of their own draw on OpenGL exactly as the
// parts did on the sheet, at their own size, moved by fractions, shrunk, grown and turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/dataarchive.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "support/gl_engine.h"
#include "support/png.h"
#include "support/temp_dir.h"

namespace {

const char* const kSheetPrt = R"(<>
 	<\>
<SPRITES>
  <TEXTUR>
    <TEXTURNAME> "noise.png" <\TEXTURNAME>
    <TEX_PART> <NAME_ID> "middle" <\NAME_ID> <PART_RECT> "37" "45" "101" "83" <\PART_RECT> <\TEX_PART>
    <TEX_PART> <NAME_ID> "corner" <\NAME_ID> <PART_RECT> "200" "230" "256" "256" <\PART_RECT> <\TEX_PART>
    <TEX_PART> <NAME_ID> "small" <\NAME_ID> <PART_RECT> "3" "2" "9" "7" <\PART_RECT> <\TEX_PART>
  <\TEXTUR>
<\SPRITES>
)";

}  // namespace

TEST(OwnCopies, DrawAsTheirPartsDidOnTheSheet) {
  GlEngine engine;
  ASSERT_TRUE(engine.Ready()) << engine.error;
  TempDir dir;
  // Noise in every channel, alpha included, so any texel read from elsewhere shows.
  uint32_t seed = 99;
  const auto noise = MakePng(256, 256, [&](int, int) { return seed = seed * 1664525u + 1013904223u; });
  const std::string prt = kSheetPrt;
  ASSERT_TRUE(WriteDataArchive(dir.File("parts.gob"),
                               {{u"noise.png", noise}, {u"sheet.prt", {prt.begin(), prt.end()}}}));
  auto archive = DataArchive::Open(dir.File("parts.gob"));
  ASSERT_NE(archive, nullptr);
  TexturDefCache* cache = engine.graphics->GetTexturDefCache();
  const std::u16string file = u"sheet.prt";
  std::vector<const TextureRect*> parts;
  for (const std::u16string name : {u"middle", u"corner", u"small"}) {
    parts.push_back(cache->Get(file, nullptr, &name, archive.get()));
    ASSERT_NE(parts.back(), nullptr);
  }
  const auto copies = cache->OwnCopies(parts);

  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  SpriteRenderer* sprites = engine.graphics->GetSpriteRenderer();
  auto draw = [&](const TextureRect* part, float scale, float x, float y, double turn) {
    device->Clear(platform::kClearTarget, 0xFF204060, 1.0f, 0);
    EXPECT_EQ(sprites->Begin(SpriteRenderer::kAlphaBlend), kResultOk);
    const Vector2 size(scale, scale), at(x, y), centre(10.0f, 10.0f);
    sprites->DrawTransformed(part->texture, &part->rect, &size, &centre, turn, &at, 0xFFFFFFFF);
    const Rect stretched{600, 300, 600 + 47, 300 + 31};
    sprites->DrawRectTex(part, &stretched, 0, 0, 0xC0FFE0A0);
    EXPECT_EQ(sprites->End(), kResultOk);
    return device->ReadPixels();
  };
  struct Case {
    const char* name;
    float scale, x, y;
    double turn;
    bool exact;
  } cases[] = {
      {"own size", 1.0f, 40.0f, 30.0f, 0.0, true},
      {"moved by fractions", 1.0f, 40.3f, 30.6f, 0.0, true},
      {"shrunk a little", 0.8f, 40.0f, 30.0f, 0.0, true},
      {"shrunk past half", 0.37f, 40.2f, 30.9f, 0.0, true},
      {"shrunk to a tenth", 0.1f, 40.0f, 30.0f, 0.0, true},
      {"grown", 2.5f, 40.5f, 30.25f, 0.0, false},
      {"turned", 0.9f, 140.0f, 130.0f, 0.3, false},
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    ASSERT_NE(copies[i], nullptr);
    EXPECT_NE(copies[i]->texture, parts[i]->texture);
    EXPECT_LT(copies[i]->texture->Width(), parts[i]->texture->Width());
    for (const Case& c : cases) {
      const auto want = draw(parts[i], c.scale, c.x, c.y, c.turn);
      const auto got = draw(copies[i], c.scale, c.x, c.y, c.turn);
      int largest = 0;
      for (size_t p = 0; p < want.size(); ++p)
        for (int shift : {0, 8, 16})
          largest =
              std::max(largest, std::abs(int((want[p] >> shift) & 0xFF) - int((got[p] >> shift) & 0xFF)));
      // Between texels the filter's weights come from coordinates that differ by the copy's
      // place in the sheet: a grown or turned part may round a channel a step or two apart.
      EXPECT_LE(largest, c.exact ? 0 : 2) << "part " << i << ", " << c.name;
    }
  }
}
