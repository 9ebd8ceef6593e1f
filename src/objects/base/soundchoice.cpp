// Weighted sound lists of gates and force fields.
#include "objects/base/soundchoice.h"

#include <string>

#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/sound/apisound.h"
#include "engine/sound/soundset.h"
#include "objects/particles/partikelinfo.h"
#include "platform/random.h"

void SoundChoice::Read(const KVNode& node, std::u16string_view soundsKey, std::u16string_view weightsKey,
                       const SearchPath& searchPath, const LoadSources& sources) {
  // Without a sound manager no name is read, m_sounds stays empty, and the weight loop below then
  // reads nothing either.
  if (const KVNode* names = node.GetChild(0, soundsKey); names && sources.sound) {
    for (unsigned i = 0; i < names->GetValueCount(); ++i) {
      const std::u16string name = names->GetValue(i)->Text();
      // A name the cache neither finds nor makes is dropped, so the i-th weight pairs with the
      // i-th sound kept, not the i-th name.
      if (SoundSet* set = sources.sound->Cache().FindOrCreate({&name, &searchPath, sources.archive}))
        m_sounds.push_back(set);
    }
  }
  std::vector<double> weights;
  // The loop stops at the number of sounds, so extra weights in the file are ignored.
  if (const KVNode* props = node.GetChild(0, weightsKey))
    for (unsigned i = 0; i < props->GetValueCount() && i < m_sounds.size(); ++i)
      weights.push_back(props->GetValue(i)->AsDouble());
  m_weights = CumulativeWeights(std::move(weights), m_sounds.size());
}

SoundSet* SoundChoice::Pick() const {
  if (m_sounds.empty()) return nullptr;
  const int32_t i = PickCumulative(m_weights, platform::RandFraction());
  // An index outside the list gives null rather than reading past the end.
  return i >= 0 && size_t(i) < m_sounds.size() ? m_sounds[size_t(i)] : nullptr;
}

void SoundChoice::Play(APISound* sound) const {
  if (!sound) return;
  // Each call draws anew, so two plays may sound different.
  if (SoundSet* set = Pick()) sound->Play(set, 100);
}
