/*
 * Builds a catalogue setting from its entry and answers picks made by layer kind. Object and
 * pattern names are resolved through the catalogue once, while loading, into weighted lists of
 * pointers. A name the catalogue lacks at that moment is dropped, or kept as a null entry. A
 * setting without a background or foreground block copies its game block. Each picker draws one
 * weighted entry from the block for the kind, and each count helper draws one number from a range.
 */
#include "world/setting/levelsetting.h"

#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/setting/settingkatalog.h"

namespace {

// Names of one key resolved through `find`. Names that resolve to nothing are left out,
// so the weights pair with the names found, in order.
template <class T, class Find>
WeightedList<T*> ReadResolved(const KVNode& block, std::u16string_view key, std::u16string_view weightKey,
                              Find find, bool keepMissing) {
  // The weights are read for as many entries as were kept. With keepMissing, an unknown name holds
  // a null entry, so it keeps its place and its weight. Without it, the name and its place both
  // vanish.
  WeightedList<T*> list;
  if (const KVNode* names = block.GetChild(0, key)) {
    for (unsigned i = 0; i < names->GetValueCount(); ++i) {
      // Every value is taken as a name. Duplicates stay as separate entries, each with its own
      // weight.
      std::u16string name = names->GetValue(i)->Text();
      T* entry = find(name);
      if (entry || keepMissing) list.entries.push_back(entry);
    }
  }
  // Also runs when the key is absent, asking for zero weights.
  list.weights = ReadCumulativeWeights(&block, weightKey, list.entries.size());
  return list;
}

// Index 0 gives the minimum and index 1 the maximum. Neither is checked against the other.
void ReadRange(const KVNode& node, std::u16string_view key, int32_t& min, int32_t& max) {
  node.Read(key, min, 0);
  node.Read(key, max, 1);
}

// A range of counts of things a layer places, each end held to the limit.
void ReadCountRange(const KVNode& node, std::u16string_view key, int32_t& min, int32_t& max) {
  // Each end may lie anywhere from minus to plus the layer-object limit, so a negative end is
  // kept.
  content::ReadCount(node, key, min, -content::kMaxLayerObjects, content::kMaxLayerObjects, 0);
  content::ReadCount(node, key, max, -content::kMaxLayerObjects, content::kMaxLayerObjects, 1);
}

template <class T>
T* PickPointer(const WeightedList<T*>& list) {
  // A failed pick and a null entry kept for a missing name both come out as null.
  T* const* picked = list.Pick();
  return picked ? *picked : nullptr;
}

}  // namespace

LayerKindBlock::LayerKindBlock(const KVNode* node, SettingKatalog& katalog) {
  // A null node leaves every list empty and every number at its default.
  if (!node) return;
  if (const KVNode* wolken = node->GetChild(0, u"WOLKEN")) {
    clouds = ReadWeightedNames(wolken, u"WOLKEN_NAMEN", u"WOLKEN_PROP");
    ReadCountRange(*wolken, u"ANZ_WOLKEN", cloudCountMin, cloudCountMax);
    // The four WOLKEN_SPACE values are left, top, right and bottom. Any value the entry lacks
    // stays 0.
    for (unsigned i = 0; i < 4; ++i) wolken->Read(u"WOLKEN_SPACE", cloudSpace[i], i);
  }
  if (const KVNode* a = node->GetChild(0, u"ANIMS")) {
    anims = ReadWeightedNames(a, u"ANIMS_NAMEN", u"ANIMS_PROP");
    ReadCountRange(*a, u"ANZ_ANIMS", animCountMin, animCountMax);
  }
  if (const KVNode* a = node->GetChild(0, u"RANDOM_POS_ANIMS")) {
    randomPosAnims = ReadWeightedNames(a, u"RANDOM_POS_ANIMS_NAMEN", u"RANDOM_POS_ANIMS_PROP");
    ReadCountRange(*a, u"RANDOM_POS_ANZ_ANIMS", randomPosAnimCountMin, randomPosAnimCountMax);
  }
  if (const KVNode* noise = node->GetChild(0, u"PERLIN_NOISE")) {
    noise->Read(u"USE_PERLIN_NOISE", useNoise);
    noise->Read(u"SCALING", noiseScaling);
    // The octave count sizes the noise's tables and the work per pixel; none (0 or less)
    // leaves the grey out, as it always has.
    content::ReadCount(*noise, u"ITERATION", noiseIterations, 0, content::kMaxNoiseOctaves);
    ReadRange(*noise, u"MIN_MAX", noiseMin, noiseMax);
  }
  // The object lists hold pointers into the catalogue, found once here.
  auto findObjekt = [&](const std::u16string& name) { return katalog.FindObjekt(&name); };
  // An unknown object name is dropped together with its place, for plain, air and ground objects
  // alike.
  objects = ReadResolved<SettingObjekt>(*node, u"OBJEKTE", u"OBJEKTE_PROP", findObjekt, false);
  airObjects = ReadResolved<SettingObjekt>(*node, u"OBJEKTE_LUFT", u"OBJEKTE_LUFT_PROP", findObjekt, false);
  groundObjects =
      ReadResolved<SettingObjekt>(*node, u"OBJEKTE_ERDE", u"OBJEKTE_ERDE_PROP", findObjekt, false);
  backgroundObjects = ReadResolved<HintergrundObjekt>(
      *node, u"OBJEKTE_HG", u"OBJEKTE_HG_PROP",
      [&](const std::u16string& name) -> HintergrundObjekt* {
        if (HintergrundObjekt* found = katalog.FindHintergrundObjekt(&name)) return found;
        // A plain object named here becomes a background object at its first mention;
        // later mentions, in any setting, find that one.
        if (SettingObjekt* plain = katalog.FindObjekt(&name))
          return katalog.PromoteToHintergrundObjekt(*plain);
        return nullptr;
      },
      false);
  auto findMuster = [&](const std::u16string& name) { return katalog.FindMuster(&name); };
  // An unknown pattern name keeps a null entry, so a fill or cover draw can come out empty.
  fills = ReadResolved<SettingMuster>(*node, u"F\u00DCLLUNGEN", u"F\u00DCLLUNGEN_PROP", findMuster, true);
  covers = ReadResolved<SettingMuster>(*node, u"BEDECKUNGEN", u"BEDECKUNGEN_PROP", findMuster, true);
}

LevelSetting::LevelSetting(const KVNode* node, SettingKatalog& katalog) {
  if (!node) return;
  node->Read(u"NAME_ID", m_nameId);
  node->Read(u"NAME_TEXT_ID", m_nameTextId);
  node->Read(u"SHOW", m_show);
  if (const KVNode* effects = node->GetChild(0, u"POST_EFFECTS"))
    for (const auto& child : effects->Children())
      if (child->Name() == u"POST_EFFECT") m_postEffects.emplace_back(child.get());
  // The game block is read first so that a missing background or foreground block can copy it.
  m_game = LayerKindBlock(node->GetChild(0, u"SPIELEBENE"), katalog);
  const KVNode* background = node->GetChild(0, u"HINTERGRUND");
  // A missing block copies the game block's lists and numbers, so picks for that kind draw from
  // the same entries.
  m_background = background ? LayerKindBlock(background, katalog) : m_game;
  const KVNode* foreground = node->GetChild(0, u"VORDERGRUND");
  m_foreground = foreground ? LayerKindBlock(foreground, katalog) : m_game;
  // Unknown backdrop names keep null entries, so the weighted draw may give no backdrop.
  m_backdrops = ReadResolved<EbenenHintergrund>(
      *node, u"HINTERGR\u00DCNDE", u"HINTERGR\u00DCNDE_PROP",
      [&](const std::u16string& name) { return katalog.FindHintergrund(&name); }, true);
  // Waters and winds stay names. PickWasser resolves a water only when it is picked.
  m_waters = ReadWeightedNames(node, u"WASSER", u"WASSER_PROP");
  m_winds = ReadWeightedNames(node, u"WIND", u"WIND_PROP");
}

// Built on first use by the private default constructor: every list is empty and every number is
// at its default.
const LevelSetting& LevelSetting::Empty() {
  static const LevelSetting empty;
  return empty;
}

// Example: kind -3 gives the background block, 2 the foreground block and 0 the game block.
const LayerKindBlock& LevelSetting::GetBlock(int32_t kind) const {
  if (kind == 0) return m_game;
  return kind > 0 ? m_foreground : m_background;
}

SettingObjekt* LevelSetting::PickObjekt(int32_t kind) const { return PickPointer(GetBlock(kind).objects); }
SettingObjekt* LevelSetting::PickObjektLuft(int32_t kind) const {
  return PickPointer(GetBlock(kind).airObjects);
}
SettingObjekt* LevelSetting::PickObjektErde(int32_t kind) const {
  return PickPointer(GetBlock(kind).groundObjects);
}
HintergrundObjekt* LevelSetting::PickObjektHG(int32_t kind) const {
  return PickPointer(GetBlock(kind).backgroundObjects);
}
SettingMuster* LevelSetting::PickFuellung(int32_t kind) const { return PickPointer(GetBlock(kind).fills); }
SettingMuster* LevelSetting::PickBedeckung(int32_t kind) const { return PickPointer(GetBlock(kind).covers); }
const std::u16string* LevelSetting::PickWolke(int32_t kind) const { return GetBlock(kind).clouds.Pick(); }
const std::u16string* LevelSetting::PickAnim(int32_t kind) const { return GetBlock(kind).anims.Pick(); }
const std::u16string* LevelSetting::PickRandomPosAnim(int32_t kind) const {
  return GetBlock(kind).randomPosAnims.Pick();
}
EbenenHintergrund* LevelSetting::PickHintergrund() const { return PickPointer(m_backdrops); }
const std::u16string* LevelSetting::PickWind() const { return m_winds.Pick(); }

// The weighted draw comes before the null check, so it happens even without a lookup. Example: for
// names A, B and C with a draw of 1, a water that knows only A and C returns C. If it knew only A,
// the result would be null.
LevelWasser* LevelSetting::PickWasser(const LevelWasserLookup* water) const {
  const int first = PickWeightedIndex(m_waters.weights);
  if (first < 0 || !water) return nullptr;
  for (size_t i = size_t(first); i < m_waters.size(); ++i)
    if (LevelWasser* body = water->FindByName(&m_waters.entries[i])) return body;
  return nullptr;
}

// Example: min 2, max 4 and r 0.3 give 0.3 * 2 + 2 + 0.5 = 3.1, so 3. r 0.8 gives 4.1, so 4.
int32_t RandomCount(int32_t min, int32_t max) {
  // The difference is taken in 64 bits so that extreme ranges cannot overflow.
  return platform::TruncToInt(platform::RandFraction() * double(int64_t(max) - min) + min + 0.5);
}

// One draw from the cloud range of the kind's block.
int32_t LevelSetting::RandomWolkenCount(int32_t kind) const {
  const LayerKindBlock& b = GetBlock(kind);
  return RandomCount(b.cloudCountMin, b.cloudCountMax);
}

int32_t LevelSetting::RandomAnimCount(int32_t kind) const {
  const LayerKindBlock& b = GetBlock(kind);
  return RandomCount(b.animCountMin, b.animCountMax);
}

int32_t LevelSetting::RandomRandomPosAnimCount(int32_t kind) const {
  const LayerKindBlock& b = GetBlock(kind);
  return RandomCount(b.randomPosAnimCountMin, b.randomPosAnimCountMax);
}

// Copies the four noise values of the kind's block. Whether noise is used at all is asked
// separately, through UsesPerlinNoise.
void LevelSetting::GetPerlinNoise(int32_t kind, double& scaling, int32_t& iterations, int32_t& min,
                                  int32_t& max) const {
  const LayerKindBlock& b = GetBlock(kind);
  scaling = b.noiseScaling;
  iterations = b.noiseIterations;
  min = b.noiseMin;
  max = b.noiseMax;
}
