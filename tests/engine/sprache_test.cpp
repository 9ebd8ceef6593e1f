/*
 * Tests the language table. A configuration node names the active language and the files to load.
 * Each file adds its language names and a TEXTE table whose entries list texts by language index,
 * and later files override earlier keys. Save writes the section back so that a new table rebuilt
 * from it matches. The fixture writes three small language files to a temporary folder before each
 * test, and one test reads the content archive built with the tests.
 */
#include "engine/data/sprache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "support/temp_dir.h"

namespace {

using Texts = std::vector<std::u16string>;

// Builds a language document: an optional SPRACHEN list of names in index order, and a TEXTE node
// with one child per key whose values are that key's texts by language index.
std::unique_ptr<KVNode> Language(const Texts& names,
                                 const std::vector<std::pair<std::u16string, Texts>>& texts) {
  auto root = std::make_unique<KVNode>(u"SPRACHDATEI");
  if (!names.empty()) {
    KVNode* languages = root->AddChild(u"SPRACHEN");
    for (const auto& n : names) languages->InsertValue(std::make_unique<KVValue>(n));
  }
  KVNode* table = root->AddChild(u"TEXTE");
  for (const auto& [key, values] : texts) {
    KVNode* entry = table->AddChild(key);
    for (const auto& v : values) entry->InsertValue(std::make_unique<KVValue>(v));
  }
  return root;
}

// Builds a Config root with a Sprache section; Aktive_Sprache is added only when a name is given,
// and Loaded_Files gets one value per path.
std::unique_ptr<KVNode> Config(const char16_t* active, const std::vector<std::u16string>& files) {
  auto root = std::make_unique<KVNode>(u"Config");
  KVNode* section = root->AddChild(u"Sprache");
  if (active) section->AddChildWith(u"Aktive_Sprache", active);
  KVNode* loaded = section->AddChild(u"Loaded_Files");
  for (const auto& f : files) loaded->InsertValue(std::make_unique<KVValue>(f));
  return root;
}

// Turns a null text into a marker, so a failing EXPECT_EQ shows a missing key instead of
// dereferencing null.
std::u16string Text(const Sprache& s, std::u16string_view key) {
  const std::u16string* t = s.GetText(key);
  return t ? *t : u"<null>";
}

// The names in base.lng in index order, so index 0 is German and index 2 Russian.
const Texts kFour = {u"DEUTSCH", u"ENGLISCH", u"RUSSISCH", u"FRANZ\u00D6SISCH"};

class SpracheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // base.lng has all four languages and NUR_DE with only its index 0 text; patch.lng has no
    // names and replaces NEIN; extra.lng appends two names and gives JA only two texts.
    ASSERT_TRUE(
        SaveKVFile(m_base, *Language(kFour, {{u"JA", {u"Ja", u"Yes", u"\u0414\u0430", u"Oui"}},
                                             {u"NEIN", {u"Nein", u"No", u"\u041D\u0435\u0442", u"Non"}},
                                             {u"NUR_DE", {u"Nur deutsch"}}})));
    ASSERT_TRUE(SaveKVFile(
        m_patch,
        *Language({}, {{u"NEIN",
                        {u"Niemals", u"Never", u"\u041D\u0438\u043A\u043E\u0433\u0434\u0430", u"Jamais"}}})));
    ASSERT_TRUE(SaveKVFile(m_extra, *Language({u"PIRATISCH", u"RUSSISCH"}, {{u"JA", {u"Arr", u"Da!"}}})));
  }

  // Declared before the paths so that it is built first, because members are initialised in
  // declaration order.
  TempDir m_dir;
  std::u16string m_base = m_dir.File("base.lng");
  std::u16string m_patch = m_dir.File("patch.lng");
  std::u16string m_extra = m_dir.File("extra.lng");
};

}  // namespace

TEST_F(SpracheTest, ConfigurationSelectsTheLanguageOfItsFiles) {
  auto config = Config(u"RUSSISCH", {m_base});
  Sprache s(config.get());
  EXPECT_EQ(s.ActiveCode(), Sprache::kRussian);
  // RUSSISCH is the third name in base.lng.
  EXPECT_EQ(s.ActiveIndex(), 2);
  EXPECT_EQ(Text(s, u"JA"), u"\u0414\u0430");
  EXPECT_EQ(Text(s, u"NEIN"), u"\u041D\u0435\u0442");
  // A missing key, a key in another case, and an entry without a Russian text.
  EXPECT_EQ(s.GetText(u"VIELLEICHT"), nullptr);
  EXPECT_EQ(s.GetText(u"ja"), nullptr);
  // NUR_DE has a single value, so index 2 finds nothing.
  EXPECT_EQ(s.GetText(u"NUR_DE"), nullptr);
  s.SetLanguage(u"FRANZ\u00D6SISCH");
  EXPECT_EQ(s.ActiveCode(), Sprache::kFrench);
  EXPECT_EQ(Text(s, u"JA"), u"Oui");
  s.SetLanguageIndex(0);
  EXPECT_EQ(Text(s, u"NUR_DE"), u"Nur deutsch");
  // Out of range and unknown names change nothing.
  s.SetLanguageIndex(4);
  s.SetLanguageIndex(-1);
  s.SetLanguage(u"KLINGONISCH");
  EXPECT_EQ(s.ActiveCode(), Sprache::kGerman);
}

TEST_F(SpracheTest, LaterFilesOverrideEarlierOnes) {
  Sprache s(nullptr);
  s.LoadFile(m_base);
  s.LoadFile(m_patch);
  // With no configuration the active index is 1, English, so NEIN comes from patch.lng and JA is
  // still the text from base.lng.
  EXPECT_EQ(Text(s, u"NEIN"), u"Never");
  EXPECT_EQ(Text(s, u"JA"), u"Yes");
  EXPECT_EQ(s.LoadedFiles(), (Texts{m_base, m_patch}));
  // Loading a name again adds nothing.
  s.LoadFile(m_base);
  EXPECT_EQ(Text(s, u"NEIN"), u"Never");
  // patch.lng brings no SPRACHEN, so the names are still those of base.lng.
  EXPECT_EQ(s.LanguageNames(), kFour);
  EXPECT_EQ(s.LoadedFiles().size(), 2u);
  // A missing file is skipped without a trace.
  s.LoadFile(m_dir.File("missing.lng"));
  EXPECT_EQ(s.LoadedFiles().size(), 2u);
}

TEST_F(SpracheTest, LanguageNamesOfLaterFilesAppend) {
  auto config = Config(u"RUSSISCH", {m_base, m_extra});
  Sprache s(config.get());
  // extra.lng's names are appended after base.lng's even when one repeats, giving six.
  EXPECT_EQ(s.LanguageNames(),
            (Texts{u"DEUTSCH", u"ENGLISCH", u"RUSSISCH", u"FRANZ\u00D6SISCH", u"PIRATISCH", u"RUSSISCH"}));
  // The later of two equal names wins; every name not specially known has code 1.
  EXPECT_EQ(s.ActiveIndex(), 5);
  EXPECT_EQ(s.ActiveCode(), Sprache::kRussian);
  // base.lng's NEIN has only four values, so index 5 has no text.
  EXPECT_EQ(s.GetText(u"NEIN"), nullptr);
  s.SetLanguage(u"PIRATISCH");
  // PIRATISCH is the fifth of the six names.
  EXPECT_EQ(s.ActiveIndex(), 4);
  EXPECT_EQ(s.ActiveCode(), Sprache::kEnglish);
}

TEST_F(SpracheTest, DefaultsToIndexOneAndSavesItsSection) {
  struct Case {
    const char* what;
    std::unique_ptr<KVNode> config;
    std::u16string savedName;
  };
  Case cases[] = {{"no configuration", nullptr, u"ENGLISCH"},
                  {"unknown language", Config(u"KLINGONISCH", {}), u"ENGLISCH"},
                  {"German", Config(u"DEUTSCH", {}), u"DEUTSCH"}};
  for (Case& c : cases) {
    Sprache s(c.config.get());
    // Even with DEUTSCH configured the index stays 1 here, because no file has yet given a name
    // list to find it in.
    EXPECT_EQ(s.ActiveIndex(), 1) << c.what;
    // Before any file is loaded there is no name at the active index.
    EXPECT_EQ(s.GetActiveLanguageName(), u"") << c.what;
    s.LoadFile(m_base);
    EXPECT_EQ(s.GetActiveLanguageName(), c.savedName) << c.what;

    KVNode root(u"Config");
    // Save writes Aktive_Sprache before Loaded_Files, which is the order the next two checks read
    // by index.
    s.Save(&root);
    const KVNode* section = root.GetChild(0, u"Sprache");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetChild(0, u"")->Name(), u"Aktive_Sprache");
    EXPECT_EQ(section->GetChild(1, u"")->Name(), u"Loaded_Files");
    EXPECT_EQ(section->Find(u"Aktive_Sprache")->Text(), c.savedName);
    // The saved section brings the same table back.
    Sprache again(&root);
    EXPECT_EQ(again.GetActiveLanguageName(), c.savedName) << c.what;
    EXPECT_EQ(again.LoadedFiles(), Texts{m_base});
  }
}

TEST_F(SpracheTest, ReadsFromTheArchive) {
  auto doc = Language(kFour, {{u"JA", {u"Ja", u"Yes", u"\u0414\u0430", u"Oui"}}});
  std::u16string text = WriteKVText(*doc);
  // The archive entry holds the KV text converted to UTF-16LE.
  ASSERT_TRUE(WriteDataArchive(m_dir.File("l.gob"), {{u"sprache.lng", platform::U16ToUtf16LE(text, true)}}));
  auto archive = DataArchive::Open(m_dir.File("l.gob"));
  auto config = Config(u"FRANZ\u00D6SISCH", {});
  Sprache s(config.get());
  s.LoadArchiveFile(u"sprache.lng", archive.get());
  EXPECT_TRUE(s.IsFileLoaded(u"sprache.lng"));
  EXPECT_EQ(s.ActiveCode(), Sprache::kFrench);
  EXPECT_EQ(Text(s, u"JA"), u"Oui");
  // A name that the archive does not hold is not recorded as loaded.
  s.LoadArchiveFile(u"missing.lng", archive.get());
  EXPECT_FALSE(s.IsFileLoaded(u"missing.lng"));
}

TEST(SpracheContent, EveryTextInFourLanguages) {
  std::u16string path = ShippedArchivePath();
  auto archive = DataArchive::Open(path);
  ASSERT_TRUE(archive) << "the content archive is built with the tests";
  Sprache s(nullptr);
  s.LoadArchiveFile(u"sprache.lng", archive.get());
  // The shipped file must list the same four names in the same order as kFour.
  ASSERT_EQ(s.LanguageNames(), kFour);

  auto doc = LoadKVFromArchive(u"sprache.lng", archive.get());
  ASSERT_TRUE(doc);
  const KVNode* texts = doc->GetChild(0, u"TEXTE");
  ASSERT_NE(texts, nullptr);
  ASSERT_GT(texts->CountChildren(u""), 0u);
  std::set<std::u16string> keys;
  for (const auto& entry : texts->Children()) {
    std::string key = platform::U16ToUtf8(entry->Name());
    // The second member of insert's result is false for a key already seen.
    EXPECT_TRUE(keys.insert(entry->Name()).second) << "duplicate " << key;
    ASSERT_EQ(entry->GetValueCount(), 4u) << key;
    for (unsigned i = 0; i < 4; ++i) EXPECT_FALSE(entry->GetValue(i)->Text().empty()) << key;
    // The Russian text is written in Cyrillic.
    const std::u16string& russian = entry->GetValue(2)->Text();
    EXPECT_TRUE(std::any_of(russian.begin(), russian.end(), [](char16_t c) {
      // 0x0400 to 0x04FF is the Unicode Cyrillic block.
      return c >= 0x0400 && c <= 0x04FF;
    })) << key;
  }
  for (int language = 0; language < 4; ++language) {
    s.SetLanguageIndex(language);
    // For the shipped file each language's code equals its index, 0 to 3.
    EXPECT_EQ(s.ActiveCode(), language);
    for (const char16_t* key : {u"MAINMENU", u"__ZUR\u00DCCK_BUTTON__", u"__EXIT_BUTTON__"})
      EXPECT_NE(s.GetText(key), nullptr) << language << " " << platform::U16ToUtf8(key);
  }
  s.SetLanguage(u"DEUTSCH");
  EXPECT_EQ(Text(s, u"__ZUR\u00DCCK_BUTTON__"), u"Zur\u00FCck");
}

TEST_F(SpracheTest, ADamagedLanguageFileKeepsTheSavedChoice) {
  const std::u16string damaged = m_dir.File("damaged.lng");
  // Five bytes that do not read as a language file.
  ASSERT_TRUE(platform::WriteFileAtomic(damaged, {0x13, 0x9a, 0xfe, 0x00, 0x7f}));
  // Whether the file is damaged or absent, the configured name cannot be resolved, yet Save must
  // still write DEUTSCH and not the name at the default index.
  for (const std::u16string& file : {damaged, m_dir.File("missing.lng")}) {
    auto config = Config(u"DEUTSCH", {file});
    Sprache s(config.get());
    KVNode root(u"Config");
    s.Save(&root);
    EXPECT_EQ(root.GetChild(0, u"Sprache")->Find(u"Aktive_Sprache")->Text(), u"DEUTSCH");
    // Once a good file is there again, the choice applies.
    Sprache again(&root);
    // A good file resolves the saved DEUTSCH to index 0.
    again.LoadFile(m_base);
    EXPECT_EQ(again.ActiveCode(), Sprache::kGerman);
  }
}

// A run that ends before any language file is loaded (a quit during the intro, or before
// the menus load theirs) writes back the files it was told of, not an empty list; a run
// that loads files writes what it loaded.
TEST_F(SpracheTest, ARunThatLoadedNoFileKeepsTheListItRead) {
  // A relative name and a path that does not exist; neither is loaded by this test.
  auto config = Config(u"DEUTSCH", {u"sprache.lng", m_dir.File("missing.lng")});
  // Returns the Loaded_Files values of a saved Config root, in order.
  auto filesOf = [](const KVNode& root) {
    Texts out;
    const KVNode* files = root.GetChild(0, u"Sprache")->GetChild(0, u"Loaded_Files");
    for (unsigned i = 0; i < files->GetValueCount(); ++i) out.push_back(files->GetValue(i)->Text());
    return out;
  };
  Sprache early(config.get());
  KVNode quit(u"Config");
  early.Save(&quit);
  EXPECT_EQ(filesOf(quit), (Texts{u"sprache.lng", m_dir.File("missing.lng")}));

  Sprache played(config.get());
  // Once any file loads, the saved list holds only what was loaded, and both configured entries
  // are dropped.
  played.LoadFile(m_base);
  KVNode ended(u"Config");
  played.Save(&ended);
  EXPECT_EQ(filesOf(ended), (Texts{m_base}));
}
