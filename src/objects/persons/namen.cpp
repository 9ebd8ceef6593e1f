// Name lists and random picks.
#include "objects/persons/namen.h"

#include <algorithm>
#include <utility>

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Every child with that key contributes all its values as text, in file order, after what the list
// already holds.
void AppendValues(const KVNode& block, std::u16string_view key, std::vector<std::u16string>& list) {
  for (unsigned i = 0, n = block.CountChildren(key); i < n; ++i) {
    const KVNode* child = block.GetChild(i, key);
    for (unsigned v = 0; v < child->GetValueCount(); ++v) list.push_back(child->GetValue(v)->Text());
  }
}

// count entries of the list taken in turn, then shuffled: each place from the second on
// swaps with a place drawn from those before it and itself.
std::vector<std::u16string> Pick(const std::vector<std::u16string>& list, int count) {
  std::vector<std::u16string> result;
  if (list.empty()) return result;
  // A count of 0 gives an empty result and a negative count gives one entry per list element. A
  // larger count cycles through the list: [A,B] with a count of 5 gives A,B,A,B,A before the
  // shuffle.
  size_t n = count < 0 ? list.size() : size_t(count);
  result.reserve(n);
  for (size_t i = 0; i < n; ++i) result.push_back(list[i % list.size()]);
  // Every draw comes from the game's generator, so a fixed seed gives the same order.
  for (size_t i = 1; i < n; ++i) std::swap(result[i], result[size_t(platform::Rand()) % (i + 1)]);
  return result;
}

}  // namespace

// Loading again appends, so names read twice appear twice.
void Namen::Load(const KVNode* block) {
  if (!block) return;
  AppendValues(*block, u"TEAMNAMEN", m_teamNames);
  AppendValues(*block, u"TEAMNAMEN_ENG", m_teamNamesEnglish);
  AppendValues(*block, u"NAMEN", m_names);
}

std::vector<std::u16string> Namen::PickTeamNames(int count, const Sprache* language) const {
  if (!language) language = APIContext::Get()->language.get();
  // If there is no process-wide table either, the German list is used.
  bool english = language && language->GetActiveLanguageName() == u"ENGLISCH";
  return Pick(english ? m_teamNamesEnglish : m_teamNames, count);
}

std::vector<std::u16string> Namen::PickNames(int count) const { return Pick(m_names, count); }

std::u16string Namen::FirstUnused(const std::vector<std::u16string>& shuffled,
                                  const std::vector<std::u16string>& taken) {
  if (shuffled.empty()) return {};
  for (const std::u16string& name : shuffled)
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  // When every name is taken, a name is drawn at random from the whole list.
  return shuffled[size_t(platform::Rand()) % shuffled.size()];
}

std::u16string Namen::RandomName(const std::vector<std::u16string>& list) {
  if (list.empty()) return u"Typ";
  size_t index = size_t(platform::TruncToInt(platform::RandFraction() * double(list.size())));
  // This keeps the index in range should the fraction reach 1.0: with 3 names, 1.0 × 3 gives 3,
  // clamped to 2.
  if (index > list.size() - 1) index = list.size() - 1;
  return list[index];
}
