// The shipped world data: the catalogue, the layer properties, the render extras and every
// level file read from the built archive, with every name they use resolving.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/animation/animationmanager.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "world/level/levelinfo.h"
#include "world/setting/renderextra.h"
#include "world/setting/settingkatalog.h"

namespace {

// The bodies of water and winds the catalogue names; their own files must define them.
const std::set<std::u16string> kWaters = {u"SEE", u"OASE", u"EISWASSER", u"LAVASEE", u"SUMPF"};
const std::set<std::u16string> kWinds = {u"BRISE",      u"WIND",          u"STURM",
                                         u"HERBSTWIND", u"SCHNEETREIBEN", u"ASCHEREGEN"};
// The only control names a default team slot may carry; EveryLevelFile checks each slot's control
// against this set.
const std::set<std::u16string> kControls = {u"DEFAULT", u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"};

// Zero fails on the first operand. v & (v - 1) clears the lowest set bit, so the result is zero
// only when exactly one bit is set: 64 & 63 is 0, but 96 & 95 is 64.
bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Finds whole images in the archive through the search path and checks their PNG header.
class ArchiveImages : public CatalogueAssets {
 public:
  explicit ArchiveImages(const DataArchive& archive) : m_archive(archive) {}
  // Tries the search path's folders in order and takes the first that holds the file. Each found
  // image gets one TextureRect in m_records, keyed by its full path, so asking twice for one image
  // returns the same pointer. The backdrop test relies on that when it compares landscapes by
  // pointer. Faults are recorded in problems rather than failing at once.
  const TextureRect* GetTexture(const std::u16string& file, const SearchPath& searchPath,
                                const std::u16string* partName) override {
    if (partName) {
      problems.push_back(u"sprite parts are not used by the shipped catalogue: " + *partName);
      return nullptr;
    }
    for (int i = 0; i < searchPath.GetCount(); ++i) {
      std::u16string name = JoinPath(searchPath.GetFolder(i), file);
      auto bytes = m_archive.ReadEntry(name);
      if (!bytes) continue;
      const auto& b = *bytes;
      // A PNG keeps width and height as big-endian 32-bit numbers in bytes 16 to 19 and 20 to 23.
      // Bytes 00 00 02 00 give 512. A file shorter than 24 bytes reads as 0 by 0 and so fails the
      // power-of-two check.
      const uint32_t w = b.size() >= 24 ? uint32_t(b[16]) << 24 | b[17] << 16 | b[18] << 8 | b[19] : 0;
      const uint32_t h = b.size() >= 24 ? uint32_t(b[20]) << 24 | b[21] << 16 | b[22] << 8 | b[23] : 0;
      // A badly sized image is only noted; it is still returned, so the catalogue goes on loading.
      if (!PowerOfTwo(w) || !PowerOfTwo(h)) problems.push_back(name + u" is not sized in powers of two");
      return &m_records[name];
    }
    problems.push_back(u"no image " + file);
    return nullptr;
  }
  // Records every name the catalogue asks for and builds nothing. EverySettingResolvesItsNames
  // later looks up each recorded name in the fixture's AnimationManager.
  std::unique_ptr<BewegteAnimation> CreateBewegteAnimation(std::u16string_view name) override {
    animationNames.emplace(name);
    return nullptr;
  }

  // Filled while the catalogue loads in SetUp; the first test turns each entry into a failure.
  std::vector<std::u16string> problems;
  std::set<std::u16string> animationNames;

 private:
  const DataArchive& m_archive;
  std::map<std::u16string, TextureRect> m_records;
};

// Gives the text of every value of the first child named key. A null parent or a missing key gives
// an empty list, so optional blocks such as WOLKEN need no check before the call.
std::vector<std::u16string> Names(const KVNode* parent, std::u16string_view key) {
  std::vector<std::u16string> names;
  if (const KVNode* n = parent ? parent->GetChild(0, key) : nullptr)
    for (unsigned i = 0; i < n->GetValueCount(); ++i) names.push_back(n->GetValue(i)->Text());
  return names;
}

std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

// SetUp loads the catalogue with images as its asset source, so image problems and animation names
// are gathered during Load, before any test reads them.
class WorldContent : public ::testing::Test {
 protected:
  void SetUp() override {
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive) << "the content archive is built with the tests";
    images = std::make_unique<ArchiveImages>(*archive);
    // Kept as a member: the tests walk its SETTINGS block again to compare the file's names with
    // what the catalogue resolved.
    document = LoadKVFromArchive(u"WorldSetting.wst", archive.get());
    ASSERT_TRUE(document);
    katalog.Load(document.get(), images.get());
    properties.Load(LoadKVFromArchive(u"eigenschaften.egs", archive.get()).get());
    // Both animation files load into one manager, so a name the catalogue uses may come from
    // either file.
    for (const char16_t* file : {u"animationen.ani", u"ebenen_animationen.ani"})
      animations.LoadFile(LoadKVFromArchive(file, archive.get()).get(), archive.get());
  }

  std::unique_ptr<DataArchive> archive;
  std::unique_ptr<ArchiveImages> images;
  std::unique_ptr<KVNode> document;
  SettingKatalog katalog;
  EbenenEigenschaften properties;
  // The moving animations the catalogue may name.
  AnimationManager animations{nullptr};
};

}  // namespace

TEST_F(WorldContent, EverySettingResolvesItsNames) {
  for (const auto& problem : images->problems) ADD_FAILURE() << U8(problem);
  EXPECT_GE(katalog.GetSettingCount(), 4);
  for (const auto& o : katalog.Objekte()) EXPECT_NE(o->texture, nullptr) << U8(o->name);
  for (const auto& m : katalog.Muster()) EXPECT_NE(m->texture, nullptr) << U8(m->name);
  for (const auto& h : katalog.HintergrundObjekte()) EXPECT_NE(h->texture, nullptr) << U8(h->name);
  for (const auto& h : katalog.Hintergruende()) {
    // Every layer of a stack was found, the sky first and fixed.
    ASSERT_GE(h->GetBackground().size(), 2u) << U8(h->GetName());
    EXPECT_EQ(h->GetBackground()[0].parallax, 0.0) << U8(h->GetName());
  }
  EXPECT_FALSE(images->animationNames.empty());
  for (const auto& name : images->animationNames)
    EXPECT_NE(animations.FindBewegteAnimation(name), nullptr) << U8(name);

  auto language = LoadKVFromArchive(u"sprache.lng", archive.get());
  ASSERT_TRUE(language);
  const KVNode* texts = language->GetChild(0, u"TEXTE");
  ASSERT_NE(texts, nullptr);

  const KVNode* settings = document->GetChild(0, u"SETTINGS");
  ASSERT_NE(settings, nullptr);
  std::set<std::u16string> ids;
  // Each NAME_ID must occur once; ids.insert returns false for a repeat. Each must also be found
  // by FindSetting and have a display text under TEXTE.
  for (const auto& node : settings->Children()) {
    std::u16string id;
    node->Read(u"NAME_ID", id);
    const std::string where = U8(id);
    EXPECT_TRUE(ids.insert(id).second) << "two settings named " << where;
    LevelSetting* setting = katalog.FindSetting(&id);
    ASSERT_NE(setting, nullptr) << where;
    EXPECT_NE(texts->GetChild(0, setting->GetNameTextId()), nullptr) << where << " has no display name";

    // Each of these blocks is optional. In every present block, each object, background object,
    // pattern and cloud name must resolve.
    for (const char16_t* blockKey : {u"SPIELEBENE", u"HINTERGRUND", u"VORDERGRUND"}) {
      const KVNode* block = node->GetChild(0, blockKey);
      if (!block) continue;
      for (const char16_t* key : {u"OBJEKTE", u"OBJEKTE_LUFT", u"OBJEKTE_ERDE"})
        for (const auto& name : Names(block, key))
          EXPECT_NE(katalog.FindObjekt(&name), nullptr) << where << U8(name);
      for (const auto& name : Names(block, u"OBJEKTE_HG"))
        EXPECT_NE(katalog.FindHintergrundObjekt(&name), nullptr) << where << U8(name);
      for (const char16_t* key : {u"F\u00DCLLUNGEN", u"BEDECKUNGEN"})
        for (const auto& name : Names(block, key))
          EXPECT_NE(katalog.FindMuster(&name), nullptr) << where << U8(name);
      for (const auto& name : Names(block->GetChild(0, u"WOLKEN"), u"WOLKEN_NAMEN"))
        EXPECT_NE(animations.FindBewegteAnimation(name), nullptr) << where << U8(name);
    }
    // The game block has everything the random recipe draws from.
    const LayerKindBlock& game = setting->GetBlock(0);
    EXPECT_FALSE(game.objects.empty()) << where;
    EXPECT_FALSE(game.groundObjects.empty()) << where;
    EXPECT_FALSE(game.backgroundObjects.empty()) << where;
    EXPECT_FALSE(game.fills.empty()) << where;
    EXPECT_FALSE(game.covers.empty()) << where;
    // Kinds -1, 0 and 1 are each asked for. Each must have fills, and the fill weight list must
    // end at exactly 1.0.
    for (int32_t kind : {-1, 0, 1}) {
      EXPECT_FALSE(setting->GetBlock(kind).fills.empty()) << where << kind;
      EXPECT_DOUBLE_EQ(setting->GetBlock(kind).fills.weights.back(), 1.0) << where << kind;
    }

    ASSERT_FALSE(setting->GetBackdrops().empty()) << where;
    for (EbenenHintergrund* backdrop : setting->GetBackdrops().entries) EXPECT_NE(backdrop, nullptr) << where;
    ASSERT_FALSE(setting->GetWaters().empty()) << where;
    // Waters and winds are kept as names, not pointers, so they are checked against the fixed sets
    // above.
    for (const auto& name : setting->GetWaters().entries)
      EXPECT_TRUE(kWaters.count(name)) << where << U8(name);
    ASSERT_FALSE(setting->GetWinds().empty()) << where;
    for (const auto& name : setting->GetWinds().entries) EXPECT_TRUE(kWinds.count(name)) << where << U8(name);
  }
}

// Behind every setting, in every light it may pick, stands a landscape of its own: the
// nearest picture of each of its backdrops belongs to no other setting (the desert and the
// autumn valley once took the meadow's mountains for their evenings).
TEST_F(WorldContent, EverySettingsBackdropsShowALandscapeOfItsOwn) {
  const KVNode* settings = document->GetChild(0, u"SETTINGS");
  ASSERT_NE(settings, nullptr);
  // Maps each landscape texture pointer to the first setting that showed it. Comparing pointers
  // works because ArchiveImages hands out one TextureRect per archive path.
  std::map<const TextureRect*, std::u16string> owner;
  for (const auto& node : settings->Children()) {
    std::u16string id;
    node->Read(u"NAME_ID", id);
    const LevelSetting* setting = katalog.FindSetting(&id);
    ASSERT_NE(setting, nullptr) << U8(id);
    for (const EbenenHintergrund* backdrop : setting->GetBackdrops().entries) {
      ASSERT_NE(backdrop, nullptr) << U8(id);
      ASSERT_GE(backdrop->GetBackground().size(), 2u) << U8(backdrop->GetName());
      const TextureRect* landscape = backdrop->GetBackground().back().texture;
      ASSERT_NE(landscape, nullptr) << U8(backdrop->GetName());
      // emplace leaves an existing key untouched and returns its entry. So one setting may reuse
      // its own landscape across backdrops, but a second setting with the same texture fails,
      // naming the first.
      const auto [at, added] = owner.emplace(landscape, id);
      EXPECT_TRUE(added || at->second == id)
          << U8(id) << " shows the landscape of " << U8(at->second) << " behind " << U8(backdrop->GetName());
    }
  }
}

TEST_F(WorldContent, LayerPropertiesAndRenderExtras) {
  for (const char16_t* name : {u"ERDE", u"MOND", u"SCHWER"}) EXPECT_EQ(properties.Find(name).name, name);
  EXPECT_GE(properties.GetCount(), 4u);
  EXPECT_EQ(properties.Find(u"ERDE").gravity.y, 100.0f);

  auto root = LoadKVFromArchive(u"RenderExtra.ree", archive.get());
  ASSERT_TRUE(root);
  RenderExtraListe list;
  list.Load(root.get());
  EXPECT_GE(list.GetCount(), 3u);
  // Every RENDERABLE keyword, and the first keyword of each COLORKEYS child, must map to a kind of
  // zero or above.
  for (const auto& entry : root->Children()) {
    const KVNode* renderable = entry->GetChild(0, u"RENDERABLE");
    ASSERT_NE(renderable, nullptr);
    for (unsigned i = 0; i < renderable->GetValueCount(); ++i)
      EXPECT_GE(RenderExtra::KindFromKeyword(renderable->GetValue(i)->Text()), 0);
    for (const auto& keys : entry->Children()) {
      if (keys->Name() != u"COLORKEYS") continue;
      EXPECT_GE(RenderExtra::KindFromKeyword(keys->GetValue(0)->Text()), 0);
      for (const auto& key : keys->Children()) {
        // Each colour key needs an index plus at least one more value. The index must lie in 0 to
        // kColourCount - 1.
        ASSERT_GE(key->GetValueCount(), 2u);
        const int32_t index = key->GetValue(0)->AsInt();
        EXPECT_TRUE(index >= 0 && index < RenderExtra::kColourCount);
      }
    }
  }
}

TEST_F(WorldContent, EveryLevelFile) {
  // Listed in play order: the unlock chain checked at the end of the loop depends on it.
  const std::u16string campaign[] = {u"kampagne\\level01.lvl", u"kampagne\\level02.lvl",
                                     u"kampagne\\level03.lvl", u"kampagne\\level04.lvl",
                                     u"kampagne\\level05.lvl"};
  const LevelSources sources{&properties, &katalog, archive.get()};
  std::vector<std::u16string> files = {u"mainmenu.lvl", u"rand_level.lvl"};
  files.insert(files.end(), std::begin(campaign), std::end(campaign));
  // Starts empty, so the first campaign level must need no key. After that, each level's key must
  // equal what the level before it unlocks. The two non-campaign files come first and do not touch
  // it.
  std::u16string previousUnlock;
  for (const auto& file : files) {
    const std::string where = U8(file);
    auto document = LoadKVFromArchive(file, archive.get());
    ASSERT_TRUE(document) << where;
    LevelInfo level(document.get(), sources);
    // A level that names its setting must not also draw one at random. Either way, a setting must
    // result.
    if (document->GetChild(0, u"SETTING_NAME")) {
      EXPECT_FALSE(level.randomSetting) << where;
    }
    EXPECT_NE(level.setting, nullptr) << where;
    // When the file names its layer properties, the loaded entry must carry that name.
    if (const KVValue* name = document->Find(u"EBENEN_EIGENSCHAFT_NAME")) {
      EXPECT_EQ(level.ebenenEigenschaft.name, name->Text()) << where;
    }
    for (const auto& creator : level.backgroundCreators) EXPECT_NE(creator, nullptr) << where;
    for (const auto& creator : level.foregroundCreators) EXPECT_NE(creator, nullptr) << where;
    // Creator lists may be empty. Only a level naming a game creator file must yield at least one,
    // and none may be null.
    if (document->GetChild(0, u"SPIEL_FORM_CREATOR_FILE")) {
      EXPECT_FALSE(level.gameCreators.empty()) << where;
      for (const auto& creator : level.gameCreators) EXPECT_NE(creator, nullptr) << where;
    }
    EXPECT_GE(level.gameCount, 1) << where;
    EXPECT_GT(level.worldRect.Width(), 0) << where;
    EXPECT_GT(level.worldRect.Height(), 0) << where;
    for (const auto& slot : level.defaultTeams.slots) {
      EXPECT_TRUE(kControls.count(slot.control)) << where << U8(slot.control);
      // A slot with one position whose third field is negative gives no positions and skips the
      // rest. Otherwise each worm needs one position inside the half-open world rectangle: x from
      // left up to but not including right, and likewise for y.
      if (slot.positions.size() == 1 && slot.positions[0].third < 0) continue;  // no positions given
      EXPECT_EQ(slot.positions.size(), size_t(slot.wormCount)) << where;
      for (const TeamPosition& p : slot.positions)
        EXPECT_TRUE(p.x >= level.worldRect.left && p.x < level.worldRect.right &&
                    p.y >= level.worldRect.top && p.y < level.worldRect.bottom)
            << where;
    }
    // Bonus weights and names pair one to one, and a non-empty weight list must end at 1.0.
    EXPECT_EQ(level.bonusWeights.size(), level.bonusNames.size()) << where;
    if (!level.bonusWeights.empty()) {
      EXPECT_DOUBLE_EQ(level.bonusWeights.back(), 1.0) << where;
    }
    // The campaign opens level by level.
    if (file.starts_with(u"kampagne")) {
      // keyToUnlock of level02 must equal unlocks of level01, and so on down the list.
      EXPECT_EQ(level.keyToUnlock, previousUnlock) << where;
      previousUnlock = level.unlocks;
    }
  }
}
