/*
 * Fills a level description from a parsed key-value document and derives its random parts from the
 * seed. The constructor first sets the tick count as the seed, lets Read override fields from the
 * document, then calls DrawRandomParts. That call reseeds the shared generator, so the rectangle,
 * zoom and setting follow from the seed alone; Reseed repeats these draws without the second
 * reseed. Recipe files named in the document are loaded into owned nodes. ApplyToScene later hands
 * the setting's water and wind and a drawn bonus to whichever scene managers are present.
 */
#include "world/level/levelinfo.h"

#include <algorithm>

#include "engine/data/kvnode.h"
#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "world/setting/settingkatalog.h"

namespace {

// Reads the key's values 0 and 1 into x and y.
void ReadVector(const KVNode& node, std::u16string_view key, Vector2& out) {
  node.Read(key, out.x, 0);
  node.Read(key, out.y, 1);
}

// Four numbers, each truncated toward zero; missing values keep what was there.
void ReadRect(const KVNode& node, std::u16string_view key, Rect& out) {
  int32_t* fields[4] = {&out.left, &out.top, &out.right, &out.bottom};
  for (unsigned i = 0; i < 4; ++i)
    if (const KVValue* v = node.Find(key, i)) *fields[i] = platform::TruncToInt(v->AsDouble());
}

void ReadCount(const KVNode& node, std::u16string_view key, int32_t& out) {
  // Clamps only when Read reports a value; 12 becomes 8 and -1 becomes 0.
  if (node.Read(key, out)) out = std::clamp(out, 0, LevelInfo::kMaxLayerCount);
}

std::unique_ptr<KVNode> LoadCreator(const KVValue& name, const DataArchive* archive) {
  return LoadKVFromArchive(name.Text(), archive);
}

void ReadCreators(const KVNode& node, std::u16string_view key, const DataArchive* archive,
                  std::vector<std::unique_ptr<KVNode>>& out) {
  const KVNode* files = node.GetChild(0, key);
  if (!files) return;
  // Every named file gets an entry, even one that fails to load, so positions keep the document's
  // order.
  for (unsigned i = 0; i < files->GetValueCount(); ++i)
    out.push_back(LoadCreator(*files->GetValue(i), archive));
}

// min + (max - min) * r, the difference in integers (64 bits, so it cannot overflow).
int32_t Between(int32_t min, int32_t max, double r) {
  // Max may lie below min: with the defaults left = -512 and -2048 and r = 0.5, the result is -512
  // + (-1536) * 0.5 = -1280.
  return platform::TruncToInt(min + double(int64_t(max) - min) * r);
}

}  // namespace

LevelInfo::LevelInfo(const KVNode* node, const LevelSources& sources) : m_sources(sources) {
  // Set before Read, so a RANDOM_SEED entry replaces the tick count.
  seed = platform::TickCount();
  if (node) Read(*node);
  DrawRandomParts(true);
}

LevelInfo::~LevelInfo() = default;

void LevelInfo::Read(const KVNode& node) {
  node.Read(u"KEY2UNLOCK", keyToUnlock);
  node.Read(u"UNLOCKS", unlocks);
  // A named property takes precedence over an inline EBENEN_EIGENSCHAFT. Without a properties
  // source the field keeps its default.
  if (const KVNode* named = node.GetChild(0, u"EBENEN_EIGENSCHAFT_NAME")) {
    const KVValue* name = named->GetValue(0);
    std::u16string text = name ? name->Text() : std::u16string();
    if (m_sources.properties) ebenenEigenschaft = m_sources.properties->Find(name ? &text : nullptr);
  } else if (const KVNode* own = node.GetChild(0, u"EBENEN_EIGENSCHAFT")) {
    ebenenEigenschaft = EbenenEigenschaft(own);
  }
  if (const KVValue* name = node.Find(u"SETTING_NAME")) {
    if (m_sources.katalog) setting = m_sources.katalog->FindSetting(&name->Text());
    // A name the catalogue does not know, or a missing catalogue, leaves the setting to the random
    // draw.
    randomSetting = setting == nullptr;
  }
  if (const KVNode* seedNode = node.GetChild(0, u"RANDOM_SEED")) {
    const KVValue* text = seedNode->GetValue(0);
    seed = SeedFromText(text ? std::u16string_view(text->Text()) : std::u16string_view());
  }
  for (unsigned i = 0; i < 4; ++i) node.Read(u"ZOOM_EXTREMA", zoomExtrema[i], i);
  // The zoom starts at the smallest extrema (indices 2 and 3), which is also what a fixed
  // rectangle keeps.
  zoom = Vector2{zoomExtrema[2], zoomExtrema[3]};
  ReadRect(node, u"WORLD_RECT_MIN", worldRectMin);
  ReadRect(node, u"WORLD_RECT_MAX", worldRectMax);
  // Read after both bounds, so a fixed WORLD_RECT overrides them. Collapsing both bounds onto it
  // and clearing randomRect stops the rectangle draw.
  if (node.GetChild(0, u"WORLD_RECT")) {
    ReadRect(node, u"WORLD_RECT", worldRect);
    worldRectMax = worldRect;
    worldRectMin = worldRect;
    randomRect = false;
  }
  node.Read(u"QUALITY", quality);
  ReadCount(node, u"ANZ_HG_EBENEN", backgroundCount);
  ReadVector(node, u"HG_SCROLL_OFFSET", backgroundScrollOffset);
  ReadVector(node, u"HG_SCROLL_CHANGE", backgroundScrollChange);
  ReadCreators(node, u"HG_FORM_CREATOR_FILE", m_sources.archive, backgroundCreators);
  ReadCount(node, u"ANZ_SPIEL_EBENEN", gameCount);
  ReadVector(node, u"SPIEL_SCROLL_CHANGE", gameScrollChange);
  if (const KVValue* colour = node.Find(u"SPIEL_COLOR_MULTIPLY"))
    gameColourMultiply = platform::WToUL16(colour->Text());
  ReadCreators(node, u"SPIEL_FORM_CREATOR_FILE", m_sources.archive, gameCreators);
  ReadCount(node, u"ANZ_VG_EBENEN", foregroundCount);
  ReadVector(node, u"VG_SCROLL_OFFSET", foregroundScrollOffset);
  ReadVector(node, u"VG_SCROLL_CHANGE", foregroundScrollChange);
  ReadCreators(node, u"VG_FORM_CREATOR_FILE", m_sources.archive, foregroundCreators);
  if (const KVNode* teams = node.GetChild(0, u"DEFAULT_TEAMS")) defaultTeams.Read(teams);
  if (const KVNode* names = node.GetChild(0, u"BONUS"))
    for (unsigned i = 0; i < names->GetValueCount(); ++i) bonusNames.push_back(names->GetValue(i)->Text());
  // Sized to bonusNames, so PickBonus can index both lists in step.
  bonusWeights = ReadCumulativeWeights(&node, u"BONUS_PROP", bonusNames.size());
}

uint32_t LevelInfo::SeedFromText(std::u16string_view text) {
  uint32_t sum = 0;
  // The sum wraps modulo 2^32; "12" gives 49 + 50 = 99.
  for (char16_t unit : text) sum += unit;
  return sum;
}

void LevelInfo::DrawRandomParts(bool reseedBeforeSetting) {
  platform::SRand(seed);
  // The first value after seeding is discarded, so every draw below starts one step into the
  // sequence.
  platform::Rand();
  if (randomRect) {
    const double r1 = platform::RandFraction();
    const double r2 = platform::RandFraction();
    const double r3 = platform::RandFraction();
    const double r4 = platform::RandFraction();
    worldRect.left = Between(worldRectMin.left, worldRectMax.left, r1);
    worldRect.right = Between(worldRectMin.right, worldRectMax.right, r2);
    worldRect.top = Between(worldRectMin.top, worldRectMax.top, r3);
    worldRect.bottom = Between(worldRectMin.bottom, worldRectMax.bottom, r4);
    // The zoom reuses the rectangle's draws: the mean of r1 and r2 for x, of r3 and r4 for y.
    // Draws of 0 give the largest zoom and draws of 1 the smallest.
    zoom.x = float(zoomExtrema[0] + (zoomExtrema[2] - zoomExtrema[0]) * (r1 + r2) / 2);
    zoom.y = float(zoomExtrema[1] + (zoomExtrema[3] - zoomExtrema[1]) * (r3 + r4) / 2);
  } else {
    zoom = Vector2{zoomExtrema[2], zoomExtrema[3]};
  }
  // Restarting the sequence gives the setting draw the same generator state whether or not the
  // rectangle drew four fractions.
  if (reseedBeforeSetting) {
    platform::SRand(seed);
    platform::Rand();
  }
  if (randomSetting) setting = m_sources.katalog ? m_sources.katalog->PickRandomSetting() : nullptr;
}

size_t LevelInfo::CreatorIndex(uint32_t seed, size_t count) {
  // Neighbouring seeds (typed seeds are sums of characters) take the files in turn, so any
  // run of seeds shows every kind alike often.
  return count < 2 ? 0 : size_t(seed % uint32_t(count));
}

const KVNode* LevelInfo::GameCreator() const {
  // A chosen entry may itself be null, which means the file did not load.
  if (gameCreators.empty()) return nullptr;
  return gameCreators[CreatorIndex(seed, gameCreators.size())].get();
}

void LevelInfo::SetGameCreator(std::unique_ptr<KVNode> file) {
  gameCreators.clear();
  gameCreators.push_back(std::move(file));
}

void LevelInfo::Reseed(uint32_t newSeed) {
  seed = newSeed;
  // Passing false skips the second reseed, so the setting draw follows straight on from the
  // rectangle draws.
  DrawRandomParts(false);
}

void LevelInfo::SetSeedFromText(std::u16string_view text) { Reseed(SeedFromText(text)); }

const std::u16string* LevelInfo::PickBonus() const {
  const double u = platform::RandFraction();
  for (size_t i = 0; i < bonusNames.size(); ++i)
    if (bonusWeights[i] > u) return &bonusNames[i];
  return nullptr;
}

void LevelInfo::ApplyToScene(const SceneManagers& managers) const {
  // Each pick is made even when its manager is null, so the generator advances by the same number
  // of draws either way.
  const LevelSetting& s = GetSettingOrEmpty();
  LevelWasser* water = s.PickWasser(managers.water);
  if (managers.water) managers.water->SetLevelWater(water);
  const std::u16string* wind = s.PickWind();
  if (managers.wind) managers.wind->SelectByName(wind);
  const std::u16string* bonus = PickBonus();
  if (managers.bonus) managers.bonus->Select(bonus);
}
