/*
 * Tests for render extras loaded from key-value text: the keyword table of kinds, the colour
 * tables each entry builds for the kinds it renders, the list's lookup by name and its current
 * entry, and each entry's count of users. Each test loads the shared kFile through Parse, so the
 * list's order and contents come from that text.
 */
#include "world/setting/renderextra.h"

#include <gtest/gtest.h>

#include "engine/data/kvnode.h"

namespace {

// Parses the body as the children of a ROOT node, after an empty header node.
std::unique_ptr<KVNode> Parse(std::u16string_view body) {
  return ParseKVText(std::u16string(u"<>\n \t<\\>\n<ROOT>\n") + std::u16string(body) + u"<\\ROOT>\n");
}

// Three entries, with GLOW both first and last, so lookups can tell the first of a name from the
// last. MASK's PARTIKEL keys probe the index bounds, WASSER's key has trailing text, and UNKNOWN
// names no kind.
const char16_t* const kFile =
    uR"(
<EINTRAG> <NAME> "GLOW" <\NAME>
  <RENDERABLE> "WORMS" "PARTIKEL" "NONSENSE" <\RENDERABLE>
<\EINTRAG>
<EINTRAG> <NAME> "MASK" <\NAME> <ALWAYS_RENDER> "1" <\ALWAYS_RENDER>
  <RENDERABLE> "PARTIKEL" "WASSER" "WOLKEN" <\RENDERABLE>
  <COLORKEYS> "PARTIKEL"
    <EINTRAG> "3" "FF102030" "1" <\EINTRAG>
    <EINTRAG> "5" "0x80FFFFFF" <\EINTRAG>
    <EINTRAG> "16" "FF000000" "1" <\EINTRAG>
    <EINTRAG> "-1" "FF000000" "1" <\EINTRAG>
    <EINTRAG> "99999999" "FF000000" <\EINTRAG>
  <\COLORKEYS>
  <COLORKEYS> "WASSER" <EINTRAG> "0" "00FF00FFjunk" <\EINTRAG> <\COLORKEYS>
  <COLORKEYS> "UNKNOWN" <EINTRAG> "0" "FF000000" <\EINTRAG> <\COLORKEYS>
<\EINTRAG>
<EINTRAG> <NAME> "GLOW" <\NAME> <RENDERABLE> "EBENE_SPIEL" <\RENDERABLE> <\EINTRAG>
)";

}  // namespace

// Kinds are numbered 0 to 9; matching is case sensitive, so lowercase and empty words give -1.
TEST(RenderExtra, KeywordsNameTheirKinds) {
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"EBENE_HG", 0},  {u"EBENE_SPIEL", 1}, {u"EBENE_VG", 2},    {u"WORMS", 3},
      {u"WASSER", 4},    {u"PARTIKEL", 5},    {u"KRAFTFELDER", 6}, {u"TELEPORTER", 7},
      {u"SONSTIGES", 8}, {u"WOLKEN", 9},      {u"worms", -1},      {u"", -1},
  };
  for (const auto& [word, kind] : cases) EXPECT_EQ(RenderExtra::KindFromKeyword(word), kind) << int(kind);
}

TEST(RenderExtra, ColourTablesAndTheIndexGuard) {
  RenderExtraListe list;
  auto root = Parse(kFile);
  list.Load(root.get());
  // Both GLOW entries are kept: a repeated name adds an entry instead of replacing one.
  ASSERT_EQ(list.GetCount(), 3u);

  // Renderable kinds without colour keys draw white at every index; other kinds stay out.
  const RenderExtra& glow = *list.GetEntry(0);
  for (int32_t index : {0, 7, 15}) {
    uint32_t colour = 0;
    EXPECT_TRUE(glow.GetColour(RenderExtra::kWorms, colour, index));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
  }
  uint32_t colour = 0x12345678;
  // Water is not among GLOW's renderables, and 10 and -1 lie outside the kinds, so all three calls
  // fail.
  EXPECT_FALSE(glow.GetColour(RenderExtra::kWater, colour, 0));
  EXPECT_FALSE(glow.GetColour(10, colour, 0));
  EXPECT_FALSE(glow.GetColour(-1, colour, 0));

  // Index 3 fills to the end, 5 then overrides its own place; 16, -1 and huge indices are
  // refused instead of written past the table.
  const RenderExtra& mask = *list.GetEntry(1);
  // Worked table: slots 0..2 keep white, key 3 sets 3..15 to FF102030, and key 5 then changes slot
  // 5 alone.
  const uint32_t expected[16] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF102030, 0xFF102030, 0x80FFFFFF,
                                 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030,
                                 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
  for (int32_t i = 0; i < 16; ++i) {
    uint32_t c = 0;
    EXPECT_TRUE(mask.GetColour(RenderExtra::kParticles, c, i));
    EXPECT_EQ(c, expected[i]) << i;
  }
  // Hex reading stops at the first character that is no digit.
  EXPECT_TRUE(mask.GetColour(RenderExtra::kWater, colour, 0));
  EXPECT_EQ(colour, 0x00FF00FFu);
  EXPECT_TRUE(mask.RendersIn(RenderExtra::kClouds));
  EXPECT_FALSE(mask.RendersIn(RenderExtra::kOthers));

  // An index outside the table leaves the caller's preset colour.
  for (int32_t index : {-1, 16, 1000}) {
    // The kind renders, so the call succeeds, but the out-of-range index leaves the preset colour
    // untouched.
    uint32_t preset = 0xFFFFFFFF;
    EXPECT_TRUE(mask.GetColour(RenderExtra::kParticles, preset, index));
    EXPECT_EQ(preset, 0xFFFFFFFFu) << index;
  }
}

TEST(RenderExtra, FindMakesTheLastOfANameCurrent) {
  RenderExtraListe list;
  auto root = Parse(kFile);
  list.Load(root.get());
  // Loading null keeps the three entries already read.
  list.Load(nullptr);
  const std::u16string glow = u"GLOW", mask = u"MASK", none = u"NONE";

  // FindLast returns the later GLOW but leaves the current entry unset; Find sets it.
  EXPECT_EQ(list.FindLast(glow), list.GetEntry(2));
  EXPECT_EQ(list.GetCurrent(), nullptr);

  uint32_t colour = 0xAA;
  // With no current entry, the layer lookup fails.
  EXPECT_FALSE(list.GetLayerEntry(RenderExtra::kGameLayers, colour, 0));
  EXPECT_EQ(list.Find(&glow), list.GetEntry(2));
  EXPECT_EQ(list.GetCurrent(), list.GetEntry(2));
  EXPECT_TRUE(list.GetLayerEntry(RenderExtra::kGameLayers, colour, 0));
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  // Entry 2 renders only the game layer, so worms fail.
  EXPECT_FALSE(list.GetLayerEntry(RenderExtra::kWorms, colour, 0));

  // A failed Find clears the current entry, and so does Find(nullptr).
  EXPECT_EQ(list.Find(&none), nullptr);
  EXPECT_EQ(list.GetCurrent(), nullptr);
  list.Find(&mask);
  EXPECT_EQ(list.Find(nullptr), nullptr);
  EXPECT_EQ(list.GetCurrent(), nullptr);

  EXPECT_TRUE(list.GetEntry(0)->HasName(&glow));
  EXPECT_FALSE(list.GetEntry(0)->HasName(nullptr));

  list.Find(&mask);
  // Clear empties the list and drops the current entry with it.
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetCurrent(), nullptr);
}

TEST(RenderExtra, UsersNeverGoBelowZero) {
  RenderExtraListe list;
  auto root = Parse(kFile);
  list.Load(root.get());
  RenderExtra& glow = *list.GetEntry(0);
  EXPECT_FALSE(glow.IsInUse());
  // Releasing at zero users leaves the count at zero.
  glow.ReleaseUse();
  EXPECT_EQ(glow.GetUsers(), 0);
  glow.AddUse();
  glow.AddUse();
  glow.ReleaseUse();
  EXPECT_TRUE(glow.IsInUse());
  glow.ReleaseUse();
  glow.ReleaseUse();
  EXPECT_EQ(glow.GetUsers(), 0);
  EXPECT_FALSE(glow.IsInUse());
  // Marked to render always: in use without any user.
  EXPECT_TRUE(list.GetEntry(1)->IsInUse());
}
