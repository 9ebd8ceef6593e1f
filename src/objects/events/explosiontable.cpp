// Explosion definitions and the blast particle.
#include "objects/events/explosiontable.h"

#include <algorithm>
#include <cstdio>

#include "engine/data/kvnode.h"
#include "objects/base/distanceramp.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelliste.h"
#include "platform/random.h"
#include "platform/text.h"

ExplosionDef::ExplosionDef(const KVNode* block, PartikelListe* particles) : m_particles(particles) {
  // A null block keeps the default name "UNNAMED_EXPLOSION" and no types, so SpawnRandomPartikel
  // does nothing for it.
  if (!block) return;
  // A "NAME" key without values also keeps the default name.
  if (const KVNode* name = block->GetChild(0, u"NAME"); name && name->GetValueCount() > 0)
    m_name = name->GetValue(0)->Text();
  if (const KVNode* names = block->GetChild(0, u"PARTIKEL_NAMEN"))
    for (unsigned i = 0; i < names->GetValueCount(); ++i) {
      const std::u16string& typeName = names->GetValue(i)->Text();
      // Without a particle list, every listed name is reported as missing.
      if (const PartikelInfo* type = particles ? particles->FindInfo(typeName) : nullptr)
        m_types.push_back(type);
      else
        std::fprintf(stderr, "explosionen.exp: explosion \"%s\": no particle type \"%s\"\n",
                     platform::U16ToUtf8(m_name).c_str(), platform::U16ToUtf8(typeName).c_str());
    }
}

void ExplosionDef::SpawnRandomPartikel(const Vector2& position, const DistanceRamp& damage,
                                       const DistanceRamp&, const DistanceRamp&) const {
  if (m_types.empty() || !m_particles) return;
  auto spawn = [&] {
    // Every type equally likely: rand / 32768 stays below 1.
    const size_t index = size_t(platform::Rand()) * m_types.size() / size_t(platform::kRandMax + 1);
    m_particles->AddOf(*m_types[index], [&] {
      const Vector2 still(0.0f, 0.0f);
      auto blast =
          std::make_unique<Partikel>(m_types[index], &position, &still, 0xFFFFFFFF, 0, Partikel::kTypeLayer);
      // The particle's size is multiplied by the same far distance that sets the crater's radius,
      // so larger craters get larger blasts.
      blast->ScaleSize(damage.farDistance);
      return blast;
    });
  };
  // A blast that is only ever looked at draws its pick from the looks' draws as well.
  if (std::all_of(m_types.begin(), m_types.end(), [](const PartikelInfo* t) { return t->lookOnly; }))
    m_particles->MakeLooks(spawn);
  else
    spawn();
}

ExplosionTable::ExplosionTable() = default;
ExplosionTable::~ExplosionTable() = default;

void ExplosionTable::Load(const KVNode* root, PartikelListe* particles) {
  if (!root) return;
  // Load appends without clearing, so the blocks of a second load come after the first; because
  // Find searches from the back, their names win.
  for (unsigned i = 0, n = root->CountChildren(u"EXPLOSION"); i < n; ++i)
    m_defs.push_back(std::make_unique<ExplosionDef>(root->GetChild(i, u"EXPLOSION"), particles));
}

const ExplosionDef* ExplosionTable::Find(const std::u16string* name) const {
  if (!name) return nullptr;
  for (size_t i = m_defs.size(); i-- > 0;)
    if (m_defs[i]->GetName() == *name) return m_defs[i].get();
  return nullptr;
}

void ExplosionTable::Clear() { m_defs.clear(); }
