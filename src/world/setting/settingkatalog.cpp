/*
 * Reads the five sections of the setting catalogue into lists the catalogue owns, and answers
 * lookups by name, by index or at random. Load fills the sections one after another, and each
 * LevelSetting is built with a reference to the catalogue, so the lists it may look into are
 * already filled when it is built. Every finder uses the same backwards search, so with duplicate
 * names the entry read last wins. PromoteToHintergrundObjekt adds to the same list that
 * FindHintergrundObjekt searches. The destructor empties the settings before the other lists.
 */
#include "world/setting/settingkatalog.h"

#include "engine/data/kvnode.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// nameOf reads the name, because the types give it differently: patterns and objects as a field, a
// backdrop through GetName and a setting through GetNameId.
template <class T, class Name>
T* FindLastByName(const std::vector<std::unique_ptr<T>>& list, const std::u16string* name, Name nameOf) {
  if (!name) return nullptr;
  for (size_t i = list.size(); i-- > 0;)
    if (nameOf(*list[i]) == *name) return list[i].get();
  return nullptr;
}

// The children named `entry` of the root's first child named `section`, in order.
template <class Each>
void ForEachEntry(const KVNode& root, std::u16string_view section, std::u16string_view entry, Each each) {
  // Only the first section of that name counts. Children with other names inside it are skipped.
  const KVNode* list = root.GetChild(0, section);
  if (!list) return;
  for (const auto& child : list->Children())
    if (child->Name() == entry) each(*child);
}

}  // namespace

SettingKatalog::~SettingKatalog() {
  // Settings go first: they point into every other list.
  m_settings.clear();
  m_muster.clear();
  m_objekte.clear();
  m_hintergrundObjekte.clear();
  m_hintergruende.clear();
}

void SettingKatalog::Load(const KVNode* root, CatalogueAssets* assets, APIGraphics* graphics) {
  if (!root) return;
  ForEachEntry(*root, u"OBJEKTE", u"OBJEKT",
               [&](const KVNode& n) { m_objekte.push_back(std::make_unique<SettingObjekt>(&n, assets)); });
  ForEachEntry(*root, u"MUSTER", u"MUSTER",
               [&](const KVNode& n) { m_muster.push_back(std::make_unique<SettingMuster>(&n, assets)); });
  ForEachEntry(*root, u"HINTERGRUNDOBJEKTE", u"HINTERGRUNDOBJEKT", [&](const KVNode& n) {
    m_hintergrundObjekte.push_back(std::make_unique<HintergrundObjekt>(&n, assets));
  });
  ForEachEntry(*root, u"HINTERGR\u00DCNDE", u"HINTERGRUND", [&](const KVNode& n) {
    // Backdrops are the only entries that receive the graphics pointer.
    m_hintergruende.push_back(std::make_unique<EbenenHintergrund>(&n, assets, graphics));
  });
  ForEachEntry(*root, u"SETTINGS", u"SETTING",
               [&](const KVNode& n) { m_settings.push_back(std::make_unique<LevelSetting>(&n, *this)); });
}

SettingMuster* SettingKatalog::FindMuster(const std::u16string* name) const {
  return FindLastByName(m_muster, name,
                        [](const SettingMuster& m) -> const std::u16string& { return m.name; });
}

SettingObjekt* SettingKatalog::FindObjekt(const std::u16string* name) const {
  return FindLastByName(m_objekte, name,
                        [](const SettingObjekt& o) -> const std::u16string& { return o.name; });
}

HintergrundObjekt* SettingKatalog::FindHintergrundObjekt(const std::u16string* name) const {
  return FindLastByName(m_hintergrundObjekte, name,
                        [](const HintergrundObjekt& o) -> const std::u16string& { return o.name; });
}

EbenenHintergrund* SettingKatalog::FindHintergrund(const std::u16string* name) const {
  return FindLastByName(m_hintergruende, name,
                        [](const EbenenHintergrund& h) -> const std::u16string& { return h.GetName(); });
}

LevelSetting* SettingKatalog::FindSetting(const std::u16string* name) const {
  return FindLastByName(m_settings, name,
                        [](const LevelSetting& s) -> const std::u16string& { return s.GetNameId(); });
}

HintergrundObjekt* SettingKatalog::PromoteToHintergrundObjekt(const SettingObjekt& object) {
  // Because the copy goes last in the list, the backwards search now finds it before any earlier
  // background object with the same name.
  m_hintergrundObjekte.push_back(std::make_unique<HintergrundObjekt>(object));
  return m_hintergrundObjekte.back().get();
}

LevelSetting* SettingKatalog::GetSetting(int32_t index) const {
  // This bound check covers negative indices as well as indices at or past the count.
  if (index < 0 || index >= GetSettingCount()) return nullptr;
  return m_settings[size_t(index)].get();
}

LevelSetting* SettingKatalog::PickRandomSetting() const {
  const int32_t count = GetSettingCount();
  if (count == 0) return nullptr;
  if (count == 1) return m_settings.front().get();
  // r * (count - 1) lies between 0 and count - 1 and is truncated: with count 4 and r 0.9 it gives
  // trunc(2.7) = 2, so index 3 comes only when r is exactly 1.
  return GetSetting(platform::TruncToInt(platform::RandFraction() * (count - 1)));
}
