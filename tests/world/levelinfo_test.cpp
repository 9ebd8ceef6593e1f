/*
 * Checks how LevelInfo turns a LEVEL key-value node into a level description. It covers the text
 * seed, the random world rectangle and zoom, the setting picks, layer counts, creator files, bonus
 * weights, and the order of draws in ApplyToScene. The global generator from platform/random.h is
 * the shared state. Tests seed it, call LevelInfo, and then compare platform::RandState() with a
 * ReferenceRand replay, so each expectation fixes both the values drawn and how many draws were
 * made. ExpectedFor works out the random results on its own rather than reading them back from
 * LevelInfo.
 */
#include "world/level/levelinfo.h"

#include <gtest/gtest.h>

#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "objects/bonus/bonussettings.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "support/kv_fixture.h"
#include "support/rand_ledger.h"
#include "support/temp_dir.h"
#include "world/setting/settingkatalog.h"

namespace {

// Wraps a bare key body in a LEVEL node, so each test writes only the keys it needs.
std::unique_ptr<KVNode> Level(std::u16string_view body) { return ParseBody(body, u"LEVEL"); }

// A catalogue of `n` settings named S0, S1, ...
std::unique_ptr<SettingKatalog> Settings(int n) {
  // Each setting has only a NAME_ID, so the setting named Sk sits at position k in the catalogue;
  // SettingIndex and the name lookups in later tests rely on this.
  std::u16string text = u"<SETTINGS>";
  for (int i = 0; i < n; ++i)
    text += platform::FormatW(u"<SETTING><NAME_ID> \"S%d\" <\\NAME_ID><\\SETTING>", i);
  text += u"<\\SETTINGS>";
  auto katalog = std::make_unique<SettingKatalog>();
  katalog->Load(ParseBody(text).get());
  return katalog;
}

// Maps a picked setting pointer back to its catalogue position by linear search. It gives -1 for
// null or for a setting that is not in the catalogue, which then fails the index comparisons.
int SettingIndex(const SettingKatalog& katalog, const LevelSetting* setting) {
  for (int i = 0; i < katalog.GetSettingCount(); ++i)
    if (katalog.GetSetting(i) == setting) return i;
  return -1;
}

// What the random parts of a description come to for a seed, computed on their own.
struct Expected {
  Rect rect;
  float zoomX, zoomY;
  // Index that the constructor path picks: the first fraction after one discarded draw.
  int settingOnFilePath;
  // Index that Reseed picks: the fraction drawn after the four rectangle draws.
  int settingOnReseedPath;
};
// Replays the generator from the seed. One draw is discarded, then four fractions set left, right,
// top and bottom in that order. A fifth fraction gives the reseed-path setting, and a separate
// replay taking the first fraction after the discard gives the file-path setting. For example,
// with 7 settings a fraction of 0.5 gives index trunc(0.5 * 6) = 3.
Expected ExpectedFor(uint32_t seed, int settingCount) {
  // Each edge moves from the narrow bound lo towards the wide bound hi by its own fraction. For
  // example, r1 = 0.25 gives left = trunc(-512 - 1536 * 0.25) = -896.
  const Rect lo{-512, -384, 512, 384}, hi{-2048, -1024, 2048, 1024};
  ReferenceRand r(seed);
  r.Next();
  const double r1 = r.NextFraction(), r2 = r.NextFraction(), r3 = r.NextFraction(), r4 = r.NextFraction();
  Expected e;
  e.rect.left = platform::TruncToInt(lo.left + (hi.left - lo.left) * r1);
  e.rect.right = platform::TruncToInt(lo.right + (hi.right - lo.right) * r2);
  e.rect.top = platform::TruncToInt(lo.top + (hi.top - lo.top) * r3);
  e.rect.bottom = platform::TruncToInt(lo.bottom + (hi.bottom - lo.bottom) * r4);
  // With matching extrema the difference term is zero, so the zoom is 1.5 and 0.75 whatever the
  // draws. The formula is still written out so that it mirrors the one used when the extrema
  // differ.
  e.zoomX = float(1.5f + (1.5f - 1.5f) * (r1 + r2) / 2);
  e.zoomY = float(0.75f + (0.75f - 0.75f) * (r3 + r4) / 2);
  e.settingOnReseedPath = platform::TruncToInt(r.NextFraction() * (settingCount - 1));
  // A fresh replay is needed because the file path picks right after the discard, not after the
  // rectangle draws.
  ReferenceRand again(seed);
  again.Next();
  e.settingOnFilePath = platform::TruncToInt(again.NextFraction() * (settingCount - 1));
  return e;
}

}  // namespace

// Code units are summed without regard to order: "12" and "21" are 49 + 50 = 99, and "1234" is
// 202. Anagram seeds therefore produce the same level, and the empty text gives seed 0.
TEST(LevelInfo, SeedIsTheSumOfTheCodeUnits) {
  const std::pair<const char16_t*, uint32_t> cases[] = {
      {u"", 0}, {u"12", 99}, {u"21", 99}, {u"A", 65}, {u"\u00FC\u20AC", 0xFC + 0x20AC}, {u"1234", 202},
  };
  for (const auto& [text, seed] : cases) EXPECT_EQ(LevelInfo::SeedFromText(text), seed);

  auto katalog = Settings(5);
  LevelSources sources{nullptr, katalog.get(), nullptr};
  auto a = Level(uR"(<RANDOM_SEED> "12" <\RANDOM_SEED>)");
  auto b = Level(uR"(<RANDOM_SEED> "21" <\RANDOM_SEED>)");
  LevelInfo first(a.get(), sources), second(b.get(), sources);
  EXPECT_EQ(first.seed, 99u);
  EXPECT_EQ(first.worldRect, second.worldRect);
  EXPECT_EQ(first.zoom.x, second.zoom.x);
  EXPECT_EQ(first.setting, second.setting);

  // Resetting from empty text shows the seed is replaced by the new sum, not added to the old one.
  first.SetSeedFromText(u"");
  EXPECT_EQ(first.seed, 0u);
}

TEST(LevelInfo, RandomRectangleAndTheTwoReseedPaths) {
  auto katalog = Settings(7);
  LevelSources sources{nullptr, katalog.get(), nullptr};
  int differing = 0;
  for (uint32_t seed : {0u, 1u, 99u, 4711u, 123456789u, 0xFFFFFFFFu}) {
    const Expected e = ExpectedFor(seed, 7);
    // The document's own seed text is irrelevant here, since Reseed overrides it on the next line.
    auto doc = Level(uR"(<RANDOM_SEED> "x" <\RANDOM_SEED>)");
    LevelInfo fromFile(doc.get(), sources);
    fromFile.Reseed(seed);
    EXPECT_EQ(fromFile.worldRect, e.rect) << seed;
    EXPECT_EQ(fromFile.zoom.x, e.zoomX);
    EXPECT_EQ(fromFile.zoom.y, e.zoomY);
    EXPECT_EQ(SettingIndex(*katalog, fromFile.setting), e.settingOnReseedPath) << seed;
    // Reseed leaves the generator after the discard, four rectangle draws and the pick.
    ReferenceRand after(seed);
    // Six steps: the discard, four rectangle draws and the setting pick. A matching state proves
    // Reseed makes no other draws.
    for (int i = 0; i < 6; ++i) after.Next();
    // Compares the whole generator state, so one extra or missing draw fails even when the picked
    // values happen to agree.
    EXPECT_EQ(platform::RandState(), after.state);

    // Counts the seeds where the two paths pick different settings; one agreeing seed proves
    // nothing, so the check comes after the loop.
    if (e.settingOnFilePath != e.settingOnReseedPath) ++differing;
    // The rectangle stays inside its bounds.
    EXPECT_TRUE(e.rect.left <= -512 && e.rect.left >= -2048 && e.rect.bottom >= 384 && e.rect.bottom <= 1024);
  }
  // The two paths are not the same draw.
  EXPECT_GT(differing, 0);

  // The constructor reseeds before the setting: discard, pick.
  for (const char16_t* text : {u"a", u"Krumbolt", u"\u00FCber", u"2024"}) {
    auto doc = Level(platform::FormatW(u"<RANDOM_SEED> \"%s\" <\\RANDOM_SEED>", text));
    LevelInfo constructed(doc.get(), sources);
    // ASSERT rather than EXPECT, because every later comparison is computed from this seed.
    ASSERT_EQ(constructed.seed, LevelInfo::SeedFromText(text));
    const Expected e = ExpectedFor(constructed.seed, 7);
    EXPECT_EQ(constructed.worldRect, e.rect);
    EXPECT_EQ(SettingIndex(*katalog, constructed.setting), e.settingOnFilePath);
    // The rectangle matches draws two to five, yet the final state is just two steps past the
    // seed. That only fits if the generator is seeded again after the rectangle and then makes the
    // discard and the pick.
    ReferenceRand after(constructed.seed);
    after.Next();
    after.Next();
    EXPECT_EQ(platform::RandState(), after.state);
  }
}

TEST(LevelInfo, ARandomRectangleSetsTheZoomFromItsOwnDraws) {
  // Zoom x moves from e0 towards e2 by the mean of the two horizontal draws (left, right),
  // zoom y from e1 towards e3 by the mean of the two vertical ones (top, bottom).
  auto katalog = Settings(3);
  LevelSources sources{nullptr, katalog.get(), nullptr};
  // The four extrema here are e0 = 2, e1 = 1, e2 = 1, e3 = 0.5. For example, if the two horizontal
  // fractions average 0.5, zoom x = 2 + (1 - 2) * 0.5 = 1.5.
  auto doc = Level(uR"(<RANDOM_SEED> "x" <\RANDOM_SEED> <ZOOM_EXTREMA> "2" "1" "1" "0.5" <\ZOOM_EXTREMA>)");
  LevelInfo level(doc.get(), sources);
  for (uint32_t seed : {1u, 99u, 4711u}) {
    level.Reseed(seed);
    ReferenceRand r(seed);
    r.Next();
    const double r1 = r.NextFraction(), r2 = r.NextFraction(), r3 = r.NextFraction(), r4 = r.NextFraction();
    // The fractions are doubles, so the expression is evaluated in double and cast to float once.
    // Exact equality holds only if LevelInfo rounds the same way.
    EXPECT_EQ(level.zoom.x, float(2.0f + (1.0f - 2.0f) * (r1 + r2) / 2)) << seed;
    EXPECT_EQ(level.zoom.y, float(1.0f + (0.5f - 1.0f) * (r3 + r4) / 2)) << seed;
  }
}

TEST(LevelInfo, FixedRectangleMakesNoRectangleDraws) {
  auto katalog = Settings(4);
  LevelSources sources{nullptr, katalog.get(), nullptr};
  // Fractional edges are truncated toward zero: -1000.9 becomes -1000 and 1000.9 becomes 1000.
  auto doc = Level(
      uR"(<RANDOM_SEED> "seed" <\RANDOM_SEED> <ZOOM_EXTREMA> "2" "0.5" "1.25" "0.25" <\ZOOM_EXTREMA>
                        <WORLD_RECT> "-1000.9" "-500" "1000.9" "500" <\WORLD_RECT>)");
  LevelInfo level(doc.get(), sources);
  EXPECT_FALSE(level.randomRect);
  EXPECT_EQ(level.worldRect, (Rect{-1000, -500, 1000, 500}));
  EXPECT_EQ(level.worldRectMin, level.worldRect);
  EXPECT_EQ(level.worldRectMax, level.worldRect);
  // A fixed rectangle takes the far ends of the extrema, e2 and e3, rather than a point between
  // them.
  EXPECT_EQ(level.zoom.x, 1.25f);
  EXPECT_EQ(level.zoom.y, 0.25f);
  // Both paths pick the setting as the second draw after the seed.
  for (uint32_t seed : {3u, 17u, 555u}) {
    level.Reseed(seed);
    // With no rectangle draws, Reseed's pick lands on the file path's index.
    EXPECT_EQ(SettingIndex(*katalog, level.setting), ExpectedFor(seed, 4).settingOnFilePath);
  }
}

TEST(LevelInfo, EveryKey) {
  TempDir dir;
  const std::u16string archivePath = dir.File("level.gob");
  const std::u16string creator = u"<>\n \t<\\>\n<LFC>\n<LFC_NOISE><\\LFC_NOISE>\n<\\LFC>\n";
  ASSERT_TRUE(WriteDataArchive(archivePath, {{u"lfc\\hg.lfc", platform::U16ToUtf16LE(creator, true)},
                                             {u"lfc\\spiel.lfc", platform::U16ToUtf16LE(creator, true)}}));
  auto archive = DataArchive::Open(archivePath);
  ASSERT_TRUE(archive);

  EbenenEigenschaften properties;
  properties.Load(
      ParseBody(
          uR"(<EBENENEIGENSCHAFTEN> <NAME> "MOND" <\NAME> <GRAVITATION> "0" "30" <\GRAVITATION> <\EBENENEIGENSCHAFTEN>)")
          .get());
  auto katalog = Settings(3);
  LevelSources sources{&properties, katalog.get(), archive.get()};
  auto doc = Level(
      uR"(
    <KEY2UNLOCK> "LEVEL_2" <\KEY2UNLOCK>
    <UNLOCKS> "LEVEL_3" <\UNLOCKS>
    <EBENEN_EIGENSCHAFT_NAME> "MOND" <\EBENEN_EIGENSCHAFT_NAME>
    <EBENEN_EIGENSCHAFT> <NAME> "IGNORED" <\NAME> <\EBENEN_EIGENSCHAFT>
    <SETTING_NAME> "S1" <\SETTING_NAME>
    <RANDOM_SEED> "ab" <\RANDOM_SEED>
    <ZOOM_EXTREMA> "2" "1" "1" "0.5" <\ZOOM_EXTREMA>
    <WORLD_RECT_MIN> "-600.7" "-300" "600" "300" <\WORLD_RECT_MIN>
    <WORLD_RECT_MAX> "-700" "-400" "700" "400.9" <\WORLD_RECT_MAX>
    <QUALITY> "74.5" <\QUALITY>
    <ANZ_HG_EBENEN> "3" <\ANZ_HG_EBENEN>
    <HG_SCROLL_OFFSET> "0.8" "0.7" <\HG_SCROLL_OFFSET>
    <HG_SCROLL_CHANGE> "-0.1" <\HG_SCROLL_CHANGE>
    <HG_FORM_CREATOR_FILE> "lfc\hg.lfc" "lfc\fehlt.lfc" "LFC\HG.LFC" <\HG_FORM_CREATOR_FILE>
    <ANZ_SPIEL_EBENEN> "2" <\ANZ_SPIEL_EBENEN>
    <SPIEL_SCROLL_CHANGE> "-0.01" "-0.02" <\SPIEL_SCROLL_CHANGE>
    <SPIEL_COLOR_MULTIPLY> "0xFF8090A0" <\SPIEL_COLOR_MULTIPLY>
    <SPIEL_FORM_CREATOR_FILE> "lfc\spiel.lfc" <\SPIEL_FORM_CREATOR_FILE>
    <ANZ_VG_EBENEN> "1" <\ANZ_VG_EBENEN>
    <VG_SCROLL_OFFSET> "1.2" "1.3" <\VG_SCROLL_OFFSET>
    <VG_SCROLL_CHANGE> "0.1" "0.2" <\VG_SCROLL_CHANGE>
    <VG_FORM_CREATOR_FILE> "lfc\fehlt.lfc" <\VG_FORM_CREATOR_FILE>
    <DEFAULT_TEAMS> <ANZ_TEAMS> "3" <\ANZ_TEAMS> <TEAM> <ANZ_WORMS> "4" <\ANZ_WORMS> <\TEAM> <\DEFAULT_TEAMS>
    <BONUS> "WENIG" "VIEL" "KEINE" <\BONUS>
    <BONUS_PROP> "2" <\BONUS_PROP>
  )");
  LevelInfo level(doc.get(), sources);
  EXPECT_EQ(level.keyToUnlock, u"LEVEL_2");
  EXPECT_EQ(level.unlocks, u"LEVEL_3");
  EXPECT_EQ(level.ebenenEigenschaft.name, u"MOND");
  EXPECT_EQ(level.ebenenEigenschaft.gravity.y, 30.0f);
  EXPECT_EQ(level.setting, katalog->GetSetting(1));
  EXPECT_FALSE(level.randomSetting);
  // 'a' + 'b' = 97 + 98 = 195.
  EXPECT_EQ(level.seed, uint32_t(u'a' + u'b'));
  EXPECT_EQ(level.zoomExtrema, (std::array<float, 4>{2.0f, 1.0f, 1.0f, 0.5f}));
  // -600.7 truncates to -600, and in the max rectangle 400.9 truncates to 400.
  EXPECT_EQ(level.worldRectMin, (Rect{-600, -300, 600, 300}));
  EXPECT_EQ(level.worldRectMax, (Rect{-700, -400, 700, 400}));
  EXPECT_TRUE(level.randomRect);
  // The random rectangle's left edge must lie between the min rectangle's -600 and the max
  // rectangle's -700.
  EXPECT_GE(level.worldRect.left, -700);
  EXPECT_LE(level.worldRect.left, -600);
  EXPECT_GT(level.zoom.x, 1.0f - 1e-6f);
  EXPECT_LT(level.zoom.x, 2.0f + 1e-6f);
  EXPECT_EQ(level.quality, 74.5);
  EXPECT_EQ(level.backgroundCount, 3);
  EXPECT_EQ(level.backgroundScrollOffset.y, 0.7f);
  EXPECT_EQ(level.backgroundScrollChange.x, -0.1f);
  EXPECT_EQ(level.backgroundScrollChange.y, -0.05f);  // a missing value keeps its default
  // A file that cannot be loaded leaves an empty entry; archive names ignore letter case.
  ASSERT_EQ(level.backgroundCreators.size(), 3u);
  // The third HG entry, "LFC\HG.LFC", also loads, even though the archive holds it in lower case.
  EXPECT_NE(level.backgroundCreators[0], nullptr);
  EXPECT_EQ(level.backgroundCreators[1], nullptr);
  EXPECT_NE(level.backgroundCreators[2], nullptr);
  EXPECT_EQ(level.gameCount, 2);
  EXPECT_EQ(level.gameScrollChange.y, -0.02f);
  EXPECT_EQ(level.gameColourMultiply, 0xFF8090A0u);
  ASSERT_NE(level.GameCreator(), nullptr);
  EXPECT_NE(level.GameCreator()->GetChild(0, u"LFC_NOISE"), nullptr);
  EXPECT_EQ(level.foregroundCount, 1);
  EXPECT_EQ(level.foregroundScrollOffset.x, 1.2f);
  EXPECT_EQ(level.foregroundScrollChange.y, 0.2f);
  ASSERT_EQ(level.foregroundCreators.size(), 1u);
  EXPECT_EQ(level.foregroundCreators[0], nullptr);
  EXPECT_EQ(level.defaultTeams.teamCount, 3);
  EXPECT_EQ(level.defaultTeams.slots[0].wormCount, 4);
  EXPECT_EQ(level.bonusNames, (std::vector<std::u16string>{u"WENIG", u"VIEL", u"KEINE"}));
  // Each bonus name gets a rising weight that ends at 1.0.
  EXPECT_EQ(level.bonusWeights, (std::vector<double>{0.5, 0.75, 1.0}));
}

// Several game creator files: the seed picks one in turn (a file that cannot be loaded stays
// an empty entry, and its seeds take the random recipe); with one file every seed takes it.
TEST(LevelInfo, TheSeedPicksAmongTheGameCreatorFiles) {
  TempDir dir;
  const std::u16string archivePath = dir.File("level.gob");
  // Each file's single stage tag differs, so the first child's name tells which file GameCreator
  // returned.
  auto file = [](const char16_t* stage) {
    return platform::U16ToUtf16LE(
        u"<>\n \t<\\>\n<LFC>\n<" + std::u16string(stage) + u"><\\" + stage + u">\n<\\LFC>\n", true);
  };
  ASSERT_TRUE(WriteDataArchive(
      archivePath,
      {{u"a.lfc", file(u"LFC_NOISE")}, {u"b.lfc", file(u"LFC_SOBEL")}, {u"c.lfc", file(u"LFC_KACHELN")}}));
  auto archive = DataArchive::Open(archivePath);
  ASSERT_TRUE(archive);
  LevelSources sources{nullptr, nullptr, archive.get()};
  auto firstStage = [](const KVNode* creator) -> std::u16string {
    // "recipe" stands for both a missing creator and one without stages, matching the empty entry
    // left by a file that did not load.
    return creator && !creator->Children().empty() ? creator->Children().front()->Name() : u"recipe";
  };

  auto several =
      Level(uR"(<SPIEL_FORM_CREATOR_FILE> "a.lfc" "b.lfc" "fehlt.lfc" "C.LFC" <\SPIEL_FORM_CREATOR_FILE>)");
  LevelInfo level(several.get(), sources);
  ASSERT_EQ(level.gameCreators.size(), 4u);
  EXPECT_EQ(level.gameCreators[2], nullptr);
  // Seed modulo the file count picks the entry. Seed 100 gives 0 (a.lfc) and seed 102 gives 2, the
  // missing file. The mixed-case "C.LFC" still loads c.lfc.
  const std::u16string inTurn[] = {u"LFC_NOISE", u"LFC_SOBEL", u"recipe", u"LFC_KACHELN"};
  for (uint32_t seed = 100; seed < 108; ++seed) {
    level.Reseed(seed);
    EXPECT_EQ(firstStage(level.GameCreator()), inTurn[seed % 4]) << seed;
  }
  // A typed seed picks as its sum does: "ab" and "ba" alike.
  level.SetSeedFromText(u"ab");
  const std::u16string typed = firstStage(level.GameCreator());
  level.SetSeedFromText(u"ba");
  EXPECT_EQ(firstStage(level.GameCreator()), typed);
  // 195 % 4 = 3, so "ab" picks C.LFC, and so does "ba".
  EXPECT_EQ(typed, inTurn[(u'a' + u'b') % 4]);

  auto one = Level(uR"(<SPIEL_FORM_CREATOR_FILE> "b.lfc" <\SPIEL_FORM_CREATOR_FILE>)");
  LevelInfo single(one.get(), sources);
  for (uint32_t seed : {0u, 1u, 2u, 4711u, 0xFFFFFFFFu}) {
    single.Reseed(seed);
    // With one file the modulo is always 0, including for seed 0xFFFFFFFF.
    EXPECT_EQ(firstStage(single.GameCreator()), u"LFC_SOBEL") << seed;
  }
  LevelInfo none(nullptr, sources);
  // A null level node yields no game creator at all.
  EXPECT_EQ(none.GameCreator(), nullptr);
}

TEST(LevelInfo, WithoutKeysEveryDefault) {
  auto katalog = Settings(2);
  LevelSources sources{nullptr, katalog.get(), nullptr};
  auto empty = Level(u"");
  // The static_casts give both list elements one pointer type, so the initializer list can deduce
  // its type. An empty node and a null node must then produce the same defaults.
  for (const KVNode* node : {static_cast<const KVNode*>(empty.get()), static_cast<const KVNode*>(nullptr)}) {
    LevelInfo level(node, sources);
    EXPECT_EQ(level.ebenenEigenschaft.name, u"DEFAULT");
    EXPECT_EQ(level.ebenenEigenschaft.gravity.y, 100.0f);
    EXPECT_EQ(level.quality, 100.0);
    EXPECT_EQ(level.backgroundCount, 0);
    EXPECT_EQ(level.gameCount, 1);
    EXPECT_EQ(level.foregroundCount, 0);
    EXPECT_EQ(level.gameColourMultiply, 0xFFAFAFAFu);
    EXPECT_EQ(level.gameScrollChange.x, -0.0025f);
    EXPECT_EQ(level.foregroundScrollOffset.x, 1.1f);
    EXPECT_EQ(level.defaultTeams.slots.size(), 2u);
    EXPECT_TRUE(level.bonusNames.empty());
    EXPECT_TRUE(level.randomRect);
    EXPECT_EQ(level.zoom.x, 1.5f);
    EXPECT_EQ(level.zoom.y, 0.75f);
    // The tick-count seed still draws a rectangle between the bounds and a setting.
    const Expected e = ExpectedFor(level.seed, 2);
    EXPECT_EQ(level.worldRect, e.rect);
    EXPECT_EQ(SettingIndex(*katalog, level.setting), e.settingOnFilePath);
    // Even without a SETTING_NAME, a catalogue of two settings still yields a random pick.
    EXPECT_NE(level.setting, nullptr);
  }
  // No catalogue: no setting, and nothing breaks.
  LevelInfo bare(nullptr, LevelSources{});
  EXPECT_EQ(bare.setting, nullptr);
  EXPECT_TRUE(bare.GetPostEffects().empty());
}

TEST(LevelInfo, KeysThatPickOrFallBack) {
  EbenenEigenschaften properties;
  properties.Load(
      ParseBody(
          uR"(<EBENENEIGENSCHAFTEN> <NAME> "EIS" <\NAME> <GRAVITATION> "5" "80" <\GRAVITATION> <\EBENENEIGENSCHAFTEN>)")
          .get());
  auto katalog = Settings(3);
  LevelSources sources{&properties, katalog.get(), nullptr};
  struct Case {
    const char16_t* body;
    const char16_t* propertyName;
    float gravityY;
    bool randomSetting;
  };
  // Cases: an unknown property name falls back to DEFAULT; an inline block alone is used; a known
  // name plus a matching setting name chooses both. Setting names are compared with case, so "s2"
  // does not match S2 and the setting is picked at random.
  const Case cases[] = {
      {uR"(<EBENEN_EIGENSCHAFT_NAME> "NIRGENDS" <\EBENEN_EIGENSCHAFT_NAME>)", u"DEFAULT", 100.0f, true},
      {uR"(<EBENEN_EIGENSCHAFT> <NAME> "EIGEN" <\NAME> <GRAVITATION> "0" "250" <\GRAVITATION> <\EBENEN_EIGENSCHAFT>)",
       u"EIGEN", 250.0f, true},
      {uR"(<EBENEN_EIGENSCHAFT_NAME> "EIS" <\EBENEN_EIGENSCHAFT_NAME> <SETTING_NAME> "S2" <\SETTING_NAME>)",
       u"EIS", 80.0f, false},
      {uR"(<SETTING_NAME> "s2" <\SETTING_NAME>)", u"DEFAULT", 100.0f, true},
  };
  for (const Case& c : cases) {
    auto doc = Level(c.body);
    LevelInfo level(doc.get(), sources);
    EXPECT_EQ(level.ebenenEigenschaft.name, c.propertyName);
    EXPECT_EQ(level.ebenenEigenschaft.gravity.y, c.gravityY);
    EXPECT_EQ(level.randomSetting, c.randomSetting);
    // Whether the setting was named or not, a non-null setting is always chosen while the
    // catalogue has entries.
    EXPECT_NE(level.setting, nullptr);
  }
}

TEST(LevelInfo, ColourAndCountReadingLimits) {
  struct Case {
    const char16_t* body;
    uint32_t colour;
    int32_t background, game, foreground;
  };
  // Hex parsing stops at the first non-hex character, so "80FFzz" reads as 0x80FF. Counts above 8
  // are held at 8, a negative count becomes 0, and an explicit 0 replaces the game count's default
  // of 1.
  const Case cases[] = {
      {uR"(<SPIEL_COLOR_MULTIPLY> "ffafafaf" <\SPIEL_COLOR_MULTIPLY>)", 0xFFAFAFAF, 0, 1, 0},
      {uR"(<SPIEL_COLOR_MULTIPLY> "80FFzz" <\SPIEL_COLOR_MULTIPLY>)", 0x80FF, 0, 1, 0},
      // Huge counts would build layers until memory runs out; they are held to 8.
      {uR"(<ANZ_HG_EBENEN> "100000" <\ANZ_HG_EBENEN> <ANZ_SPIEL_EBENEN> "9" <\ANZ_SPIEL_EBENEN>
          <ANZ_VG_EBENEN> "-3" <\ANZ_VG_EBENEN>)",
       0xFFAFAFAF, 8, 8, 0},
      {uR"(<ANZ_HG_EBENEN> "8" <\ANZ_HG_EBENEN> <ANZ_SPIEL_EBENEN> "0" <\ANZ_SPIEL_EBENEN>)", 0xFFAFAFAF, 8,
       0, 0},
  };
  for (const Case& c : cases) {
    auto doc = Level(c.body);
    LevelInfo level(doc.get(), LevelSources{});
    EXPECT_EQ(level.gameColourMultiply, c.colour);
    EXPECT_EQ(level.backgroundCount, c.background);
    EXPECT_EQ(level.gameCount, c.game);
    EXPECT_EQ(level.foregroundCount, c.foreground);
  }
}

TEST(LevelInfo, BonusPickIsStrictlyGreater) {
  auto doc = Level(uR"(<BONUS> "A" "B" <\BONUS> <BONUS_PROP> "0" "1" "7" <\BONUS_PROP>)");
  LevelInfo level(doc.get(), LevelSources{});
  // The third weight has no bonus name and is dropped. Because A's weight is 0 and a pick needs a
  // weight strictly greater than the drawn value, A can never win.
  ASSERT_EQ(level.bonusWeights, (std::vector<double>{0.0, 1.0}));
  const std::pair<int, const char16_t*> cases[] = {{0, u"B"}, {1, u"B"}, {32766, u"B"}, {32767, nullptr}};
  for (const auto& [k, name] : cases) {
    // Sets the generator so the pick's single draw returns k. B is chosen up to 32766, and at
    // 32767 even B's 1.0 is not strictly greater, so nothing is picked.
    SeedSoNextRandIs(k);
    RandLedger ledger;
    const std::u16string* picked = level.PickBonus();
    // Exactly one draw per pick, whatever the outcome.
    EXPECT_EQ(ledger.Draws(), 1);
    if (name) {
      ASSERT_NE(picked, nullptr) << k;
      EXPECT_EQ(*picked, name);
    } else {
      EXPECT_EQ(picked, nullptr) << k;
    }
  }
  LevelInfo none(nullptr, LevelSources{});
  RandLedger ledger;
  EXPECT_EQ(none.PickBonus(), nullptr);
  // A level without bonuses still makes its draw, so later random calls stay in step with a level
  // that has them.
  EXPECT_EQ(ledger.Draws(), 1);
}

namespace {

// Writes each call into the log it points to. FindByName answers only "MEER" with a non-null
// pointer, so the log shows whether a failed lookup was followed by a second name.
class RecordingWater : public LevelWasserTarget {
 public:
  LevelWasser* FindByName(const std::u16string* name) const override {
    log->push_back(u"find " + *name);
    return *name == u"MEER" ? reinterpret_cast<LevelWasser*>(uintptr_t(0x40)) : nullptr;
  }
  void SetLevelWater(LevelWasser* body) override {
    log->push_back(body ? u"water set" : u"water none");
    set = body;
  }
  // Not owned; it must be set to the test's vector before LevelInfo calls the target.
  std::vector<std::u16string>* log;
  LevelWasser* set = nullptr;
};

class RecordingWind : public WindSelector {
 public:
  // A null name is logged as "-", which the bare-level case below expects.
  void SelectByName(const std::u16string* name) override { log->push_back(u"wind " + (name ? *name : u"-")); }
  std::vector<std::u16string>* log;
};

}  // namespace

TEST(LevelInfo, ApplyToSceneDrawsWaterWindAndBonusInThatOrder) {
  SettingKatalog katalog;
  katalog.Load(ParseBody(uR"(<SETTINGS><SETTING> <NAME_ID> "S" <\NAME_ID>
      <WASSER> "SEE" "MEER" <\WASSER> <WIND> "STILL" "STURM" <\WIND> <\SETTING><\SETTINGS>)")
                   .get());
  auto doc = Level(uR"(<SETTING_NAME> "S" <\SETTING_NAME> <BONUS> "P" "Q" <\BONUS>)");
  LevelInfo level(doc.get(), LevelSources{nullptr, &katalog, nullptr});
  BonusSettings bonus;
  bonus.AddSet({u"P"});
  bonus.AddSet({u"Q"});

  for (uint32_t seed : {2u, 77u, 31337u}) {
    std::vector<std::u16string> log;
    RecordingWater water;
    water.log = &log;
    RecordingWind wind;
    wind.log = &log;
    platform::SRand(seed);
    ReferenceRand r(seed);
    // The draws come in order: water, wind, bonus. Water and wind use <= 0.5, while the bonus uses
    // < 0.5, so a fraction of exactly 0.5 goes different ways.
    const bool waterFirst = r.NextFraction() <= 0.5;
    const bool windFirst = r.NextFraction() <= 0.5;
    const bool bonusFirst = r.NextFraction() < 0.5;
    level.ApplyToScene({&water, &wind, &bonus});
    EXPECT_EQ(platform::RandState(), r.state);
    std::vector<std::u16string> expected;
    // When SEE is drawn its lookup fails and MEER is tried next. When MEER is drawn it is the only
    // lookup, so the log always ends with a water set.
    if (waterFirst) expected.push_back(u"find SEE");
    expected.push_back(u"find MEER");
    expected.push_back(u"water set");
    // Wind is logged by the drawn name alone, with no lookup fallback in between.
    expected.push_back(windFirst ? u"wind STILL" : u"wind STURM");
    EXPECT_EQ(log, expected) << seed;
    EXPECT_EQ(bonus.GetCurrent().name, bonusFirst ? u"P" : u"Q");
  }

  // Without a setting the water and wind picks still draw, so the bonus draw stays third.
  LevelInfo bare(Level(uR"(<BONUS> "P" "Q" <\BONUS>)").get(), LevelSources{});
  std::vector<std::u16string> log;
  RecordingWater water;
  water.log = &log;
  RecordingWind wind;
  wind.log = &log;
  platform::SRand(9);
  ReferenceRand r(9);
  // Skips the water and wind draws, which happen even without a setting, so the bonus is decided
  // by the third fraction.
  r.Next();
  r.Next();
  const bool bonusFirst = r.NextFraction() < 0.5;
  bare.ApplyToScene({&water, &wind, &bonus});
  EXPECT_EQ(log, (std::vector<std::u16string>{u"water none", u"wind -"}));
  EXPECT_EQ(bonus.GetCurrent().name, bonusFirst ? u"P" : u"Q");
  RandLedger ledger;
  bare.ApplyToScene({});
  // Empty targets still cost three draws, so the random sequence after ApplyToScene does not
  // depend on what the scene provides.
  EXPECT_EQ(ledger.Draws(), 3);
}
