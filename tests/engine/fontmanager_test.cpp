// Fonts and text drawing through the Null device's recorded draws: the glyph quads drawn
// from the atlas texture, measuring, halo offsets, scaling with the screen and re-creation on
// reset, and font files installed from the archive.
#include "engine/graphics/fontmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/dataarchive.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/files.h"
#include "platform/image.h"
#include "support/null_engine.h"
#include "support/temp_dir.h"

namespace {

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayEnvironment env;
    env.adapterModes = {{1024, 768, 60, kFormatX8R8G8B8}, {1920, 1080, 60, kFormatX8R8G8B8}};
    graphics = MakeNullGraphics(context, env);
    ASSERT_EQ(graphics->Create(), kResultOk);
    context.graphics = graphics.get();
    fonts = graphics->GetFontManager();
    ASSERT_NE(fonts, nullptr);
    sprites = graphics->GetSpriteRenderer();
    device = graphics->GetDevice();
  }

  // The draws of one call made inside Begin/End.
  template <typename Call>
  std::vector<platform::DrawRecord> Drawn(Call call) {
    device->ClearRecordedDraws();
    sprites->Begin(SpriteRenderer::kAlphaBlend);
    call();
    sprites->End();
    return device->RecordedDraws();
  }

  APIContext context;
  std::unique_ptr<APIGraphics> graphics;
  FontManager* fonts = nullptr;
  SpriteRenderer* sprites = nullptr;
  platform::GraphicsDevice* device = nullptr;
};

}  // namespace

TEST_F(Fonts, TheDefaultFontIsBoldArialOfHeightTwenty) {
  ASSERT_EQ(fonts->FontCount(), 1);
  MyFont* font = fonts->GetFont(0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Desc().faceName, u"Arial");
  EXPECT_EQ(font->Desc().weight, 700u);
  EXPECT_FALSE(font->Desc().scaleWithScreen);
  ASSERT_NE(font->Face(), nullptr);
  EXPECT_EQ(font->Face()->FamilyName(), u"Liberation Sans");
  EXPECT_EQ(font->Face()->Metrics().lineHeight, 20);
  EXPECT_EQ(fonts->AddFont(std::make_unique<MyFont>(FontDesc(u"Arial", 12), graphics.get())), 1);
}

TEST_F(Fonts, TextIsDrawnAsTheLayoutsGlyphQuadsFromTheAtlasTexture) {
  const std::u16string text = u"Wurm Größe";
  // The same text laid out by a font of the same description gives the quads to expect.
  auto reference = platform::FontLibrary::Process().CreateFont({u"Arial", 20, 0, 700, false});
  ASSERT_NE(reference, nullptr);
  std::vector<platform::GlyphQuad> expected;
  Rect layoutRect{100, 50, 400, 90};
  reference->DrawText(text, layoutRect, kDtCenter, &expected);
  ASSERT_EQ(expected.size(), 9u);

  Rect rect{100, 50, 400, 90};
  int height = 0;
  auto draws = Drawn([&] {
    // A transform left on the sprite by an earlier draw must not move the text.
    sprites->Batch()->SetTransform(platform::Matrix::Scaling(2.0f, 3.0f));
    height = fonts->DrawText(0, &text, &rect, kDtCenter, 0xC0123456);
  });
  EXPECT_EQ(height, 20);
  EXPECT_EQ(rect, (Rect{100, 50, 400, 90})) << "drawing leaves the rectangle alone";
  ASSERT_EQ(draws.size(), expected.size());
  const platform::Texture* atlas = draws[0].texture;
  ASSERT_NE(atlas, nullptr);
  const platform::GlyphAtlas& glyphs = fonts->GetFont(0)->Face()->Atlas();
  EXPECT_EQ(atlas->Width(), glyphs.Width());
  EXPECT_EQ(atlas->Height(), glyphs.Height());
  EXPECT_TRUE(std::equal(glyphs.Pixels(), glyphs.Pixels() + size_t(glyphs.Width()) * size_t(glyphs.Height()),
                         atlas->Pixels()))
      << "the texture holds the atlas as it is after the layout";
  for (size_t i = 0; i < draws.size(); ++i) {
    const auto& d = draws[i];
    const auto& q = expected[i];
    EXPECT_EQ(d.texture, atlas);
    EXPECT_EQ(d.colour, 0xC0123456u);
    EXPECT_TRUE(d.blend);
    EXPECT_EQ(d.source.Width(), q.srcRight - q.srcLeft) << "glyph " << i;
    EXPECT_EQ(d.source.Height(), q.srcBottom - q.srcTop) << "glyph " << i;
    EXPECT_EQ(d.corners[0], Vector2(q.left, q.top)) << "glyph " << i;
    EXPECT_EQ(d.corners[3], Vector2(q.right, q.bottom)) << "glyph " << i;
    // The source rectangle shows glyph pixels, not an empty part of the atlas.
    uint32_t coverage = 0;
    for (int y = d.source.top; y < d.source.bottom; ++y)
      for (int x = d.source.left; x < d.source.right; ++x) coverage |= atlas->PixelAt(x, y) >> 24;
    EXPECT_NE(coverage, 0u) << "glyph " << i;
  }
}

TEST_F(Fonts, QuadsOfAnEarlierCallReachTheDeviceBeforeTheAtlasTextureChanges) {
  const std::u16string first = u"A", second = u"xyz";
  sprites->Begin(SpriteRenderer::kAlphaBlend);
  device->ClearRecordedDraws();
  Rect rect{0, 0, 200, 40};
  fonts->DrawText(0, &first, &rect, 0, 0xFFFFFFFF);
  EXPECT_TRUE(device->RecordedDraws().empty()) << "still batched";
  // New glyphs change the atlas: the batched "A" is drawn before the texture is updated.
  fonts->DrawText(0, &second, &rect, 0, 0xFFFFFFFF);
  ASSERT_EQ(device->RecordedDraws().size(), 1u);
  // Glyphs already in the atlas change nothing: "A" again stays batched with "xyz".
  fonts->DrawText(0, &first, &rect, 0, 0xFFFFFFFF);
  EXPECT_EQ(device->RecordedDraws().size(), 1u);
  sprites->End();
  EXPECT_EQ(device->RecordedDraws().size(), 5u);
}

TEST_F(Fonts, MeasuringSetsTheExtentAndDrawsNothing) {
  struct Case {
    const char16_t* text;
    uint32_t format;
    Rect in;
    int32_t width;   // expected right - left; -1: kept
    int32_t height;  // expected bottom - top
  };
  const Case cases[] = {
      {u"Hello", kDtCalcRect | kDtNoClip, {10, 20, 11, 21}, -2, 20},
      {u"one\ntwo", kDtCalcRect, {0, 0, 0, 0}, -2, 40},
      {u"a few words to wrap", kDtCalcRect | kDtWordBreak, {5, 5, 60, 6}, -1, 0},
      {u"", kDtCalcRect, {5, 5, 60, 60}, 0, 0},
  };
  for (const Case& c : cases) {
    Rect rect = c.in;
    int height = 0;
    auto draws = Drawn([&] { height = fonts->MeasureText(0, c.text, &rect, c.format, 0xFFFFFFFF); });
    EXPECT_TRUE(draws.empty()) << std::string(c.text, c.text + 3);
    EXPECT_EQ(rect.left, c.in.left);
    EXPECT_EQ(rect.top, c.in.top);
    EXPECT_EQ(rect.Height(), height);
    if (c.width == -1) {
      EXPECT_EQ(rect.right, c.in.right) << "word break keeps the width";
      EXPECT_GE(height, 60) << "the words wrap onto several lines";
    } else if (c.width == -2) {
      EXPECT_GT(rect.Width(), 20) << "the width of the widest line";
      EXPECT_EQ(height, c.height);
    } else {
      EXPECT_EQ(rect.Width(), c.width);
      EXPECT_EQ(height, c.height);
    }
  }
}

TEST_F(Fonts, AMissingFontDrawsNothingAndMeasuresNothing) {
  const std::u16string text = u"Text";
  auto lost = std::make_unique<MyFont>(FontDesc(u"Arial", 20), graphics.get());
  lost->OnLostDevice();
  const int lostIndex = fonts->AddFont(std::move(lost));
  const int indices[] = {-1, fonts->FontCount(), 1000, lostIndex};
  for (int index : indices) {
    Rect rect{10, 20, 300, 200};
    int measured = -1;
    auto draws = Drawn([&] {
      fonts->DrawText(index, &text, &rect, 0, 0xFFFFFFFF);
      measured = fonts->MeasureText(index, text.c_str(), &rect, kDtCalcRect, 0xFFFFFFFF);
      fonts->DrawTextOffset(index, &text, &rect, nullptr, 2.0, 0, 0xFFFFFFFF);
    });
    EXPECT_TRUE(draws.empty()) << "font " << index;
    EXPECT_EQ(measured, 0) << "font " << index;
    EXPECT_EQ(rect, (Rect{10, 20, 10, 20})) << "font " << index;
  }
  Rect rect{0, 0, 100, 100};
  auto draws = Drawn([&] {
    fonts->DrawText(0, nullptr, &rect, 0, 0xFFFFFFFF);
    fonts->DrawTextHalo(0, nullptr, &rect, 2.0, 10, 1, 0, 0xFFFFFFFF);
    fonts->DrawTextHalo(0, &text, &rect, std::nan(""), 10, 1, 0, 0xFFFFFFFF);
  });
  EXPECT_TRUE(draws.empty());
}

TEST_F(Fonts, HaloCopiesSitAtTheTruncatedOffsetsOfEachDirectionAndRing) {
  // One glyph, so each copy is one quad; offsets are taken against the plain text.
  const std::u16string text = u"I";
  const Rect rect{100, 50, 300, 100};
  const Vector2 offset(0.75f, -0.25f);  // truncated away: 100.75 -> 100, 49.75 -> 49
  Rect plainRect{100, 49, 300, 99};
  auto plain = Drawn([&] { fonts->DrawText(0, &text, &plainRect, kDtNoClip, 0xFFFFFFFF); });
  ASSERT_EQ(plain.size(), 1u);

  auto once = Drawn([&] { fonts->DrawTextOffset(0, &text, &rect, &offset, 0.0, kDtNoClip, 0xFFFFFFFF); });
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].corners[0], plain[0].corners[0]);

  auto halo = Drawn([&] { fonts->DrawTextOffset(0, &text, &rect, &offset, 2.0, kDtNoClip, 0x80FF0000); });
  // Ten directions from straight down, turning through the right; the outer ring (radius 2)
  // before the inner one (radius 1). Edges are truncated toward zero after the move, so a
  // fraction below the edge costs a whole pixel.
  const int expected[20][2] = {
      {0, 2},   {0, 1},    // 0 degrees
      {1, 1},   {0, 0},    // 36
      {1, 0},   {0, 0},    // 72
      {1, -1},  {0, -1},   // 108
      {1, -2},  {0, -1},   // 144
      {0, -2},  {0, -1},   // 180: the double-precision angle lies just short of pi
      {-2, -2}, {-1, -1},  // 216
      {-2, -1}, {-1, -1},  // 252
      {-2, 0},  {-1, 0},   // 288
      {-2, 1},  {-1, 0},   // 324
  };
  ASSERT_EQ(halo.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(halo[i].corners[0].x - plain[0].corners[0].x, float(expected[i][0])) << "copy " << i;
    EXPECT_EQ(halo[i].corners[0].y - plain[0].corners[0].y, float(expected[i][1])) << "copy " << i;
    EXPECT_EQ(halo[i].colour, 0x80FF0000u);
  }

  auto rings = Drawn([&] { fonts->DrawTextHalo(0, &text, &rect, 3.0, 4, 2, kDtNoClip, 0xFFFFFFFF); });
  EXPECT_EQ(rings.size(), 12u) << "directions x (rings + 1)";
}

namespace {

// The sprite pass as the device draws it, one quad after another: each texel times the quad's
// colour, blended over what lies below in straight alpha (8 bits a step); alpha 0 writes
// nothing.
void DrawOnto(platform::Image& target, const std::vector<platform::DrawRecord>& draws) {
  for (const platform::DrawRecord& d : draws) {
    ASSERT_NE(d.texture, nullptr);
    const uint32_t* texels = d.texture->Pixels();
    ASSERT_NE(texels, nullptr);
    const int32_t x0 = int32_t(d.corners[0].x), y0 = int32_t(d.corners[0].y);
    for (int32_t row = 0; row < d.source.bottom - d.source.top; ++row)
      for (int32_t col = 0; col < d.source.right - d.source.left; ++col) {
        const int32_t x = x0 + col, y = y0 + row;
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
        const uint32_t texel =
            texels[size_t(d.source.top + row) * size_t(d.texture->Width()) + size_t(d.source.left + col)];
        uint32_t src = 0;
        for (int shift = 0; shift < 32; shift += 8)
          src |= ((((texel >> shift) & 0xFF) * ((d.colour >> shift) & 0xFF) + 127) / 255) << shift;
        if (src >> 24) target.At(x, y) = platform::BlendStraightAlpha(target.At(x, y), src);
      }
  }
}

// The largest difference of a colour channel between two pictures, and the mean over the
// channels of the pixels where they differ at all or `shown` differs from `below`.
struct Difference {
  int most = 0;
  double mean = 0.0;
};
Difference Compare(const platform::Image& a, const platform::Image& b, uint32_t below) {
  Difference d;
  int64_t sum = 0, count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == below && b.pixels[i] == below) continue;
    for (int shift = 0; shift < 24; shift += 8) {
      const int diff = std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
      d.most = std::max(d.most, diff);
      sum += diff;
      ++count;
    }
  }
  d.mean = count ? double(sum) / double(count) : 0.0;
  return d;
}

}  // namespace

// A halo composed into one picture and drawn in one quad gives the pixels of its copies drawn
// one by one, but for rounding, for every colour's alpha, over light and dark, and however many
// copies overlap; a halo that shows nothing makes a picture without texture.
TEST_F(Fonts, AHaloPictureDrawsWhatItsCopiesDrawInOneQuad) {
  const std::u16string text = u"Wurm Größe trifft";
  const Rect rect{40, 30, 400, 60};
  struct Case {
    double radius;
    int directions, rings;
    Argb colour;
  };
  const Case cases[] = {
      {2.0, FontManager::kOffsetHaloDirections, FontManager::kOffsetHaloRings, 0x10000000},
      {2.0, FontManager::kOffsetHaloDirections, FontManager::kOffsetHaloRings, 0x0A1B0E05},
      {4.0, FontManager::kOffsetHaloDirections, FontManager::kOffsetHaloRings, 0x80FFFFFF},
      {3.0, 4, 2, 0xFF3060C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " colour " << std::hex << c.colour);
    const auto copies = Drawn(
        [&] { fonts->DrawTextHalo(0, &text, &rect, c.radius, c.directions, c.rings, kDtNoClip, c.colour); });
    ASSERT_GE(copies.size(), size_t(c.directions * (c.rings + 1)));
    std::optional<HaloPicture> picture = fonts->MakeHaloPicture(0, text, rect, c.radius, c.directions,
                                                                c.rings, kDtNoClip, uint8_t(c.colour >> 24));
    ASSERT_TRUE(picture.has_value());
    ASSERT_NE(picture->texture, nullptr);
    const auto one = Drawn([&] { fonts->DrawHaloPicture(*picture, c.colour); });
    ASSERT_EQ(one.size(), 1u);
    // The picture starts where the copies' first pixels lie.
    float left = 1e9f, top = 1e9f;
    for (const auto& d : copies) left = std::min(left, d.corners[0].x), top = std::min(top, d.corners[0].y);
    EXPECT_EQ(one[0].corners[0], Vector2(left, top));
    for (const uint32_t below : {0xFF000000u, 0xFFC8C8C8u, 0xFF20A040u}) {
      platform::Image byCopies(460, 100, below), byPicture(460, 100, below);
      DrawOnto(byCopies, copies);
      DrawOnto(byPicture, one);
      EXPECT_NE(byCopies.pixels, platform::Image(460, 100, below).pixels) << "the halo shows";
      // Each copy drawn rounds to a step; where twenty faint copies overlap the rounding adds
      // up to a few steps, either way.
      const Difference d = Compare(byCopies, byPicture, below);
      EXPECT_LE(d.most, 5) << std::hex << below;
      EXPECT_LE(d.mean, 1.5) << std::hex << below;
    }
  }
  // Nothing to show: a colour without alpha, a text of blanks.
  for (const auto& [shown, alpha] : {std::pair<std::u16string, uint8_t>{text, 0}, {u"   ", 0xFF}}) {
    std::optional<HaloPicture> none = fonts->MakeHaloPicture(0, shown, rect, 2.0, 10, 1, kDtNoClip, alpha);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->texture, nullptr);
    EXPECT_TRUE(Drawn([&] { fonts->DrawHaloPicture(*none, 0xFF000000); }).empty());
  }
  EXPECT_FALSE(fonts->MakeHaloPicture(7, text, rect, 2.0, 10, 1, kDtNoClip, 0xFF).has_value())
      << "no such font";
}

// A held halo is drawn from the picture it holds while the font, text, format, radius, alpha
// and the rectangle's size stay, wherever the rectangle moves (drawn where a picture made
// there lies); anything else makes a new picture. Near the screen's top-left corner, where
// copies would reach negative coordinates, a move makes a new picture too.
TEST_F(Fonts, AHeldHaloKeepsItsPictureOnlyWhileItStillHolds) {
  const std::u16string text = u"49 s";
  const Rect rect{40, 30, 140, 60};
  const Vector2 offset{2.0f, 2.0f};
  const uint32_t format = kDtCenter | kDtVCenter | kDtNoClip;
  struct Case {
    const char* what;
    std::u16string text;
    Rect rect;
    double radius;
    uint32_t format;
    Argb colour;
    bool same;
  };
  const Case cases[] = {
      {"drawn again", text, rect, 3.0, format, 0x40000000, true},
      {"moved", text, {300, 200, 400, 230}, 3.0, format, 0x40000000, true},
      {"a new tint, the same alpha", text, rect, 3.0, format, 0x40FFFFFF, true},
      {"another text", u"48 s", rect, 3.0, format, 0x40000000, false},
      {"another alpha", text, rect, 3.0, format, 0x30000000, false},
      {"another radius", text, rect, 2.0, format, 0x40000000, false},
      {"another format", text, rect, 3.0, kDtNoClip, 0x40000000, false},
      {"another size", text, {40, 30, 160, 60}, 3.0, format, 0x40000000, false},
      {"moved to the corner", text, {0, 0, 100, 30}, 3.0, format, 0x40000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<const HeldHalo> held;
    ASSERT_EQ(
        Drawn([&] { fonts->DrawHeldHalo(0, text, rect, offset, 3.0, format, 0x40000000, held); }).size(), 1u);
    const platform::Texture* first = held->picture.texture.get();
    std::vector<platform::DrawRecord> draws;
    draws = Drawn([&] {
      EXPECT_TRUE(fonts->DrawHeldHalo(0, c.text, c.rect, offset, c.radius, c.format, c.colour, held));
    });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture == first, c.same);
    EXPECT_EQ(draws[0].colour, c.colour | 0xFF000000u) << "tinted with the colour";
    std::optional<HaloPicture> fresh = fonts->MakeHaloPicture(
        0, c.text, FontManager::OffsetRect(c.rect, offset), c.radius, FontManager::kOffsetHaloDirections,
        FontManager::kOffsetHaloRings, c.format, uint8_t(c.colour >> 24));
    ASSERT_TRUE(fresh && fresh->texture);
    EXPECT_EQ(draws[0].corners[0], fresh->position);
    EXPECT_EQ(draws[0].texture->Width(), fresh->texture->Width());
    EXPECT_EQ(draws[0].texture->Height(), fresh->texture->Height());
  }
  // No halo to hold: without a radius, or without the font, the caller draws the text.
  std::shared_ptr<const HeldHalo> held;
  EXPECT_FALSE(fonts->DrawHeldHalo(0, text, rect, offset, 0.0, format, 0x40000000, held));
  EXPECT_FALSE(fonts->DrawHeldHalo(7, text, rect, offset, 3.0, format, 0x40000000, held));
}

TEST(FontHeight, ScalesWithTheScreenHeightInIntegersFirst) {
  struct Case {
    int32_t height;
    bool scale;
    uint32_t screenHeight;
    int32_t expected;
  };
  const Case cases[] = {
      {20, true, 768, 20},   {20, true, 1152, 30},   {20, true, 1080, 28}, {21, true, 1080, 29},
      {20, false, 1080, 20}, {-20, true, 1152, -30}, {1, true, 767, 0},    {2000000, true, 1080, 2812500},
  };
  for (const Case& c : cases) {
    FontDesc desc(u"Arial", c.height, c.scale);
    EXPECT_EQ(ScaledFontHeight(desc, c.screenHeight), c.expected) << c.height << " at " << c.screenHeight;
  }
}

TEST_F(Fonts, AResetMakesEveryFontAgainAtTheNewScreenHeight) {
  const int scaled = fonts->AddFont(std::make_unique<MyFont>(FontDesc(u"Arial", 20, true), graphics.get()));
  ASSERT_EQ(fonts->GetFont(scaled)->Height(), 20);
  const platform::Font* before = fonts->GetFont(scaled)->Face();

  graphics->ChangeMode(1920, 1080, 60, kFormatX8R8G8B8, true);
  ASSERT_EQ(graphics->GetScreenHeight(), 1080u);
  MyFont* font = fonts->GetFont(scaled);
  EXPECT_EQ(font->Height(), 28);
  ASSERT_NE(font->Face(), nullptr);
  EXPECT_NE(font->Face(), before);
  EXPECT_EQ(font->Face()->Metrics().lineHeight, 28);
  EXPECT_EQ(fonts->GetFont(0)->Height(), 20) << "an unscaled font keeps its height";

  // Text drawn after the reset comes from the new font's atlas.
  const std::u16string text = u"x";
  Rect rect{0, 0, 100, 100};
  auto draws = Drawn([&] { fonts->DrawText(scaled, &text, &rect, 0, 0xFFFFFFFF); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].texture->Width(), font->Face()->Atlas().Width());
}

TEST_F(Fonts, FontFilesAreInstalledOnceByFileName) {
  auto archive = DataArchive::Open(DataArchive::Locate());
  ASSERT_NE(archive, nullptr) << "the built archive";
  TempDir dir;
  const std::u16string onDisk = dir.File("serif-on-disk.ttf");
  auto bytes = platform::ReadFileOs("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(platform::WriteFileAtomic(onDisk, *bytes));

  struct Case {
    std::u16string name;
    bool added;
    bool installed;
  };
  const Case cases[] = {
      {u"\\TT1221M.ttf", true, true},  // a leading backslash is dropped before the lookup
      {u"\\TT1221M.ttf", false, false}, {onDisk, true, true},  // not in the archive: read from disk
      {u"missing.ttf", true, false},    {u"missing.ttf", false, false},
  };
  for (const Case& c : cases) {
    auto font = std::make_unique<MemoryFont>(c.name, archive.get());
    EXPECT_EQ(font->IsInstalled(), c.installed) << platform::ToOsPath(c.name);
    EXPECT_EQ(fonts->AddMemoryFont(std::move(font)), c.added) << platform::ToOsPath(c.name);
  }
  EXPECT_FALSE(fonts->AddMemoryFont(nullptr));
  ASSERT_EQ(fonts->MemoryFonts().size(), 3u);
  EXPECT_TRUE(fonts->MemoryFonts()[0]->IsInstalled()) << "the first of two stays";
  EXPECT_FALSE(fonts->MemoryFonts()[2]->IsInstalled()) << "a missing file is kept, installing nothing";

  MyFont heavy(FontDesc(u"Roboto Black", 30), graphics.get());
  ASSERT_NE(heavy.Face(), nullptr);
  EXPECT_EQ(heavy.Face()->FamilyName(), u"Roboto Black");
}

TEST_F(Fonts, TheGameRegistersItsThreeFontFilesFromTheArchive) {
  MyGlobals globals(&context);
  ASSERT_NE(globals.GetArchive(), nullptr);
  globals.RegisterFonts();
  const auto& files = fonts->MemoryFonts();
  ASSERT_EQ(files.size(), 3u);
  const char16_t* names[] = {u"georgia.ttf", u"TT1221M.ttf", u"GOTH821C.ttf"};
  const char16_t* families[] = {u"DejaVu Serif", u"Roboto Black", u"Roboto Condensed"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i]->FileName(), names[i]);
    EXPECT_TRUE(files[i]->IsInstalled());
    MyFont font(FontDesc(families[i], 24), graphics.get());
    ASSERT_NE(font.Face(), nullptr);
    EXPECT_EQ(font.Face()->FamilyName(), families[i]);
  }
  globals.RegisterFonts();
  EXPECT_EQ(files.size(), 3u) << "registering again adds nothing";
}

TEST_F(Fonts, TheAtlasTextureShowsTheAtlasItselfAndFollowsItWhenItGrows) {
  MyFont* font = fonts->GetFont(0);
  ASSERT_NE(font, nullptr);
  const platform::GlyphAtlas& glyphs = font->Face()->Atlas();
  Rect rect{0, 0, 4000, 400};
  const std::u16string first = u"a";
  auto draws = Drawn([&] { fonts->DrawText(0, &first, &rect, 0, 0xFFFFFFFF); });
  ASSERT_EQ(draws.size(), 1u);
  const platform::Texture* texture = draws[0].texture;
  // No copy of the atlas: the texture's pixels are the atlas's.
  EXPECT_EQ(texture->Pixels(), glyphs.Pixels());

  // A new glyph in place changes the atlas under the texture, which is sent again.
  const std::u16string more = u"ab";
  draws = Drawn([&] { fonts->DrawText(0, &more, &rect, 0, 0xFFFFFFFF); });
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].texture, texture);
  EXPECT_TRUE(texture->IsDirty());

  // Glyphs enough to outgrow the first size move the atlas's pixels: the texture follows.
  std::u16string many;
  for (char16_t c = 0x100; c < 0x180; ++c) many.push_back(c);
  const int before = glyphs.Width() * glyphs.Height();
  for (int round = 0; round < 8 && glyphs.Width() * glyphs.Height() == before; ++round) {
    draws = Drawn([&] { fonts->DrawText(0, &many, &rect, kDtNoClip, 0xFFFFFFFF); });
    for (char16_t& c : many) c = char16_t(c + 0x80);
  }
  ASSERT_GT(glyphs.Width() * glyphs.Height(), before);
  ASSERT_FALSE(draws.empty());
  const platform::Texture* grown = draws.back().texture;
  EXPECT_EQ(grown->Pixels(), glyphs.Pixels());
  EXPECT_EQ(grown->Width(), glyphs.Width());
  EXPECT_EQ(grown->Height(), glyphs.Height());
}

TEST_F(Fonts, ANewGlyphSendsTheRowsItChangedAndNotTheWholeAtlas) {
  MyFont* font = fonts->GetFont(0);
  ASSERT_NE(font, nullptr);
  const platform::GlyphAtlas& glyphs = font->Face()->Atlas();
  Rect rect{0, 0, 4000, 400};
  const std::u16string first = u"The first message";
  Drawn([&] { fonts->DrawText(0, &first, &rect, 0, 0xFFFFFFFF); });
  platform::Texture* texture = font->SyncAtlas(nullptr);
  ASSERT_NE(texture, nullptr);
  // As the device leaves it once it holds the pixels.
  texture->ClearDirty();
  const std::vector<uint32_t> before(glyphs.Pixels(),
                                     glyphs.Pixels() + size_t(glyphs.Width()) * size_t(glyphs.Height()));

  // The same text again: nothing to send.
  Drawn([&] { fonts->DrawText(0, &first, &rect, 0, 0xFFFFFFFF); });
  EXPECT_EQ(font->SyncAtlas(nullptr), texture);
  EXPECT_FALSE(texture->IsDirty());

  // Letters not drawn before: every row they changed is sent, and fewer than all.
  const std::u16string next = u"Next: Zyxwq!";
  Drawn([&] { fonts->DrawText(0, &next, &rect, 0, 0xFFFFFFFF); });
  ASSERT_EQ(font->SyncAtlas(nullptr), texture);
  ASSERT_EQ(texture->Pixels(), glyphs.Pixels());
  ASSERT_TRUE(texture->IsDirty());
  int changedRows = 0;
  for (int row = 0; row < glyphs.Height(); ++row) {
    const uint32_t* now = glyphs.Pixels() + size_t(row) * size_t(glyphs.Width());
    if (std::equal(now, now + glyphs.Width(), before.begin() + ptrdiff_t(row) * glyphs.Width())) continue;
    ++changedRows;
    EXPECT_TRUE(row >= texture->DirtyBegin() && row < texture->DirtyEnd()) << "row " << row;
  }
  EXPECT_GT(changedRows, 0);
  EXPECT_LT(texture->DirtyEnd() - texture->DirtyBegin(), glyphs.Height());
}
