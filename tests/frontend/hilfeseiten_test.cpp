// The help book: what a page and its boxes read from the help file (formats, rings, fonts,
// colours), the book's paging, missing and bad blocks, the picture by language, and what a
// box with a ring draws.
#include "frontend/hilfeseiten.h"

#include <gtest/gtest.h>

#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/graphics.h"
#include "support/engine_run.h"

namespace {

std::unique_ptr<KVNode> Document(std::u16string_view body) {
  std::u16string text = u"<>\n \t<\\>\n<HILFE>\n";
  text += body;
  text += u"\n<\\HILFE>\n";
  return ParseKVText(text);
}

class HelpBook : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(run.globals->GetArchive(), nullptr) << "KRUMBOLT_GOB";
    run.context.language->LoadArchiveFile(u"sprache.lng", run.globals->GetArchive());
    run.context.language->SetLanguage(u"ENGLISCH");
  }
  std::unique_ptr<HilfeSeiten> Book(std::u16string_view body) {
    auto book = std::make_unique<HilfeSeiten>(&run.context, run.globals->GetArchive(), u"Georgia");
    book->LoadDocument(*Document(body));
    return book;
  }
  EngineRun run;
};

}  // namespace

TEST_F(HelpBook, ABoxReadsItsFormatRingFontAndColour) {
  struct Case {
    const char16_t* block;
    uint32_t format;
  };
  // FORMAT starts again from word break and each known word adds its flag.
  for (const Case& c : {Case{u"", 16}, Case{u"<FORMAT> \"H_CENTER\" \"V_CENTER\" <\\FORMAT>", 21},
                        Case{u"<FORMAT> \"SIDEWAYS\" <\\FORMAT>", 16},
                        Case{u"<FORMAT> \"H_RIGHT\" \"V_BOTTOM\" <\\FORMAT>", 26},
                        Case{u"<FORMAT> \"H_LEFT\" \"V_TOP\" <\\FORMAT>", 16}}) {
    std::u16string body = u"<PAGE> <RECT> ";
    body += c.block;
    body += u" <\\RECT> <\\PAGE>";
    HilfeSeiten book(&run.context, nullptr, u"Georgia");
    book.LoadDocument(*Document(body));
    ASSERT_EQ(book.PageCount(), 1);
    EXPECT_EQ(book.GetPage(0)->Texts()[0]->GetFormat(), c.format) << "case with format " << c.format;
  }

  HilfeSeiten book(&run.context, nullptr, u"Georgia");
  book.LoadDocument(*Document(
      u"<PAGE>"
      u" <RECT> <TEXTID> \"HILFEMENU\" <\\TEXTID> <TEX_RECT> \"10\" \"20\" \"300\" \"80\" <\\TEX_RECT> "
      u"<UMRANDUNG> <\\UMRANDUNG> <\\RECT>"
      u" <RECT> <UMRANDUNG> <RADIUS> \"3.5\" <\\RADIUS> <SAMPLES> \"8\" <\\SAMPLES> <RINGS> \"2\" <\\RINGS>"
      u"   <BACK_COLOR> \"C0102030\" <\\BACK_COLOR> <\\UMRANDUNG>"
      u"   <FONT> <NAME> \"Roboto Condensed\" <\\NAME> <HEIGHT> \"31\" <\\HEIGHT> <ITALIC> \"1\" <\\ITALIC>"
      u"   <THICKNESS> \"700\" <\\THICKNESS> <COLOR> \"FFFFF3D2\" <\\COLOR> <\\FONT> <\\RECT>"
      u" <RECT> <TEX_RECT> \"1\" \"2\" \"3\" <\\TEX_RECT> <FONT> <\\FONT> <\\RECT>"
      u"<\\PAGE>"));
  ASSERT_EQ(book.PageCount(), 1);
  const auto& texts = book.GetPage(0)->Texts();
  ASSERT_EQ(texts.size(), 3u);
  const HilfeText& plain = *texts[0];
  EXPECT_EQ(plain.GetTextId(), u"HILFEMENU");
  EXPECT_EQ(plain.GetRect(), (Rect{10, 20, 300, 80}));
  EXPECT_TRUE(plain.HasOutline());
  EXPECT_EQ(plain.GetOutlineColour(), 0x20FFFFFFu);
  EXPECT_EQ(plain.GetSamples(), 15);
  EXPECT_EQ(plain.GetRings(), 1);
  EXPECT_EQ(plain.GetRadius(), 2.0);
  EXPECT_EQ(plain.GetColour(), 0xFF000000u);
  // Without a FONT block: the game's text face, 20 high, bold.
  EXPECT_EQ(plain.GetFace(), u"Georgia");
  EXPECT_EQ(plain.GetFontHeight(), 20);
  EXPECT_EQ(plain.GetFontWeight(), 700u);
  ASSERT_NE(plain.GetFont(), nullptr);

  const HilfeText& styled = *texts[1];
  EXPECT_EQ(styled.GetRadius(), 3.5);
  EXPECT_EQ(styled.GetSamples(), 8);
  EXPECT_EQ(styled.GetRings(), 2);
  // Hexadecimal colours hold all 32 bits, alpha first.
  EXPECT_EQ(styled.GetOutlineColour(), 0xC0102030u);
  EXPECT_EQ(styled.GetColour(), 0xFFFFF3D2u);
  EXPECT_EQ(styled.GetFace(), u"Roboto Condensed");
  EXPECT_EQ(styled.GetFontHeight(), 31);
  EXPECT_TRUE(styled.IsItalic());
  EXPECT_EQ(styled.GetFontWeight(), 700u);

  // A rectangle of three numbers is no rectangle; an empty FONT is a normal weight face.
  const HilfeText& bad = *texts[2];
  EXPECT_EQ(bad.GetRect(), (Rect{0, 0, 0, 0}));
  EXPECT_FALSE(bad.HasOutline());
  EXPECT_EQ(bad.GetFontWeight(), 400u);
  EXPECT_EQ(bad.GetFontHeight(), 20);
}

// Each ring direction and step draws the text once more a frame, and a font's size is drawn
// into its atlas: out of range, they are held to their limits with a message instead of
// drawing 2^31 copies a frame.
TEST_F(HelpBook, RingAndFontCountsAreHeldToTheirLimits) {
  struct Case {
    const char16_t* written;  // SAMPLES, RINGS and the font's HEIGHT and WIDTH
    int32_t samples, rings, height;
  };
  for (const Case& c :
       {Case{u"2147483647", content::kMaxRingSamples, content::kMaxRingSteps, content::kMaxFontPixels},
        Case{u"-7", 0, 0, 1}, Case{u"6", 6, 6, 6}}) {
    const std::u16string v = u"\"" + std::u16string(c.written) + u"\"";
    const auto owned = Book(u"<PAGE> <RECT> <UMRANDUNG> <SAMPLES> " + v + u" <\\SAMPLES> <RINGS> " + v +
                            u" <\\RINGS> <\\UMRANDUNG> <FONT> <HEIGHT> " + v + u" <\\HEIGHT> <WIDTH> " + v +
                            u" <\\WIDTH> <\\FONT> <\\RECT> <\\PAGE>");
    ASSERT_EQ(owned->PageCount(), 1);
    const HilfeText& box = *owned->GetPage(0)->Texts()[0];
    EXPECT_EQ(box.GetSamples(), c.samples) << "written " << c.samples;
    EXPECT_EQ(box.GetRings(), c.rings);
    EXPECT_EQ(box.GetFontHeight(), c.height);
  }
}

TEST_F(HelpBook, PagesTurnWithinTheBookAndAMissingFileLeavesItEmpty) {
  HilfeSeiten missing(&run.context, run.globals->GetArchive(), u"Georgia");
  missing.Load(u"Hilfe\\nowhere.hlp");
  EXPECT_EQ(missing.PageCount(), 0);
  EXPECT_EQ(missing.CurrentPage(), -1);
  missing.NextPage();
  missing.StepBack();
  EXPECT_EQ(missing.CurrentPage(), -1);
  missing.DrawPage({0, 0, 600, 450}, 1.0, ColorF(1, 1, 1, 1));

  // Blocks that are not pages are passed over; a page with nothing in it is still a page.
  const auto owned =
      Book(u"<PAGE> <\\PAGE> <SEITE> <\\SEITE> <PAGE> <RECT> <\\RECT> <\\PAGE> <PAGE> <\\PAGE>");
  HilfeSeiten& book = *owned;
  ASSERT_EQ(book.PageCount(), 3);
  EXPECT_EQ(book.CurrentPage(), 0);
  book.StepBack();
  EXPECT_EQ(book.CurrentPage(), 0);
  for (int i = 0; i < 4; ++i) book.NextPage();
  EXPECT_EQ(book.CurrentPage(), 2);
  book.StepBack();
  EXPECT_EQ(book.CurrentPage(), 1);
  // Loading again starts from the first page.
  book.LoadDocument(*Document(u"<PAGE> <\\PAGE>"));
  EXPECT_EQ(book.PageCount(), 1);
  EXPECT_EQ(book.CurrentPage(), 0);
}

TEST_F(HelpBook, APageShowsThePictureOfItsLanguageOrTheOtherOne) {
  const auto owned = Book(
      u"<PAGE> <TEXTUR_DEU> \"misc.png\" <\\TEXTUR_DEU> <TEXTUR_ENG> \"hilfe_test_missing.png\" "
      u"<\\TEXTUR_ENG> <\\PAGE>"
      u"<PAGE> <TEXTUR_ENG> \"misc.png\" <\\TEXTUR_ENG> <TEXTUR_RECT> \"4\" \"8\" \"68\" \"40\" "
      u"<\\TEXTUR_RECT> <\\PAGE>"
      u"<PAGE> <\\PAGE>");
  HilfeSeiten& book = *owned;
  ASSERT_EQ(book.PageCount(), 3);
  for (int32_t i = 0; i < 3; ++i) book.GetPage(i)->LoadPictures();
  const HilfeSeite& germanOnly = *book.GetPage(0);
  ASSERT_NE(germanOnly.GetTextureGerman(), nullptr);
  EXPECT_EQ(germanOnly.GetTextureEnglish(), nullptr);
  EXPECT_EQ(germanOnly.GetTextureRect(), germanOnly.GetTextureGerman()->GetSourceRect());
  EXPECT_EQ(germanOnly.PictureFor(u"ENGLISCH"), germanOnly.GetTextureGerman());
  const HilfeSeite& englishOnly = *book.GetPage(1);
  EXPECT_EQ(englishOnly.GetTextureRect(), (Rect{4, 8, 68, 40}));
  EXPECT_EQ(englishOnly.PictureFor(u"DEUTSCH"), englishOnly.GetTextureEnglish());
  EXPECT_EQ(englishOnly.PictureFor(u"RUSSISCH"), englishOnly.GetTextureEnglish());
  EXPECT_EQ(book.GetPage(2)->PictureFor(u"DEUTSCH"), nullptr);

  // Drawn in German, the English-only page stretches its part of the picture over the area.
  platform::GraphicsDevice& device = *run.graphics->GetDevice();
  run.context.language->SetLanguage(u"DEUTSCH");
  book.NextPage();
  device.ClearRecordedDraws();
  run.graphics->GetSpriteRenderer()->Begin(16);
  book.DrawPage({100, 50, 700, 500}, 1.0, ColorF(1, 1, 1, 1));
  run.graphics->GetSpriteRenderer()->End();
  ASSERT_EQ(device.RecordedDraws().size(), 1u);
  const platform::DrawRecord& draw = device.RecordedDraws()[0];
  EXPECT_EQ(draw.texture, englishOnly.GetTextureEnglish()->GetTexture().get());
  EXPECT_EQ(draw.source, (Rect{4, 8, 68, 40}));
  EXPECT_NEAR(draw.corners[0].x, 100.0f, 1.0f);
  EXPECT_NEAR(draw.corners[3].y, 500.0f, 1.0f);
}

TEST_F(HelpBook, ARingDrawsItsCopiesAroundTheTextUnlessItHasNoRadiusOrNoDirections) {
  struct Case {
    const char16_t* ring;
    int copies;  // copies of the text, itself included
  };
  const std::u16string& text = *run.context.language->GetText(u"HILFEMENU");
  ASSERT_EQ(text, u"Help");
  platform::GraphicsDevice& device = *run.graphics->GetDevice();
  for (const Case& c :
       {Case{u"", 1}, Case{u"<UMRANDUNG> <\\UMRANDUNG>", 31},
        Case{u"<UMRANDUNG> <RADIUS> \"0\" <\\RADIUS> <\\UMRANDUNG>", 1},
        Case{u"<UMRANDUNG> <SAMPLES> \"0\" <\\SAMPLES> <\\UMRANDUNG>", 1},
        Case{u"<UMRANDUNG> <SAMPLES> \"4\" <\\SAMPLES> <RINGS> \"2\" <\\RINGS> <\\UMRANDUNG>", 13}}) {
    std::u16string body =
        u"<PAGE> <RECT> <TEXTID> \"HILFEMENU\" <\\TEXTID> <TEX_RECT> \"0\" \"0\" \"400\" \"100\" "
        u"<\\TEX_RECT> ";
    body += c.ring;
    body += u" <\\RECT> <RECT> <TEXTID> \"NO_SUCH_KEY\" <\\TEXTID> <\\RECT> <\\PAGE>";
    const auto owned = Book(body);
    HilfeSeiten& book = *owned;
    device.ClearRecordedDraws();
    run.graphics->GetSpriteRenderer()->Begin(16);
    book.DrawPage({0, 0, 600, 450}, 1.0, ColorF(1, 1, 1, 1));
    run.graphics->GetSpriteRenderer()->End();
    EXPECT_EQ(int(device.RecordedDraws().size()), 4 * c.copies) << c.copies;
  }
}
