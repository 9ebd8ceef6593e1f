// The particle list: registration, lookups, the frame's pass with thinning, earth from
// craters and drawing by layer.
#include "objects/particles/partikelliste.h"

#include <cmath>
#include <cstdio>

#include "objects/base/distanceramp.h"
#include "platform/random.h"
#include "world/terrain/landschaft.h"

PartikelListe::PartikelListe() = default;

PartikelListe::~PartikelListe() {
  Clear();
  m_types.clear();
}

void PartikelListe::SetSettings(const int32_t* earthStep, const int32_t* maximum) {
  m_earthStep = earthStep;
  m_maximum = maximum;
}

int32_t PartikelListe::GetEarthStep() const { return m_earthStep ? *m_earthStep : kDefaultEarthStep; }
int32_t PartikelListe::GetMaximum() const { return m_maximum ? *m_maximum : kDefaultMaximum; }

void PartikelListe::Add(std::unique_ptr<Partikel> particle) {
  if (!particle) return;
  particle->SetOwner(this);
  m_byId[particle->GetId()] = particle.get();
  (particle->IsLook() ? m_looks : particle->CanBeDeleted() ? m_main : m_kept).push_back(std::move(particle));
}

void PartikelListe::Add(const PartikelInfo& type, const Vector2& position) {
  AddOf(type, [&] {
    return std::make_unique<Partikel>(&type, &position, nullptr, 0xFFFFFFFF, 0, Partikel::kTypeLayer);
  });
}

void PartikelListe::Spawn(const std::vector<std::u16string>& types, const std::function<void()>& spawn) {
  bool looks = true;
  for (const std::u16string& name : types)
    if (const PartikelInfo* type = FindInfo(name); type && !type->lookOnly) looks = false;
  if (looks)
    MakeLooks(spawn);
  else
    spawn();
}

void PartikelListe::AddInfo(std::unique_ptr<PartikelInfo> type) {
  if (!type) return;
  type->SetServices(m_services);
  m_types.push_back(std::move(type));
}

void PartikelListe::SetServices(SimServices* services) {
  m_services = services;
  for (const auto& type : m_types) type->SetServices(services);
}

const PartikelInfo* PartikelListe::FindInfo(const std::u16string& name) const {
  if (name.empty()) return nullptr;
  for (size_t i = m_types.size(); i-- > 0;)
    if (m_types[i]->name == name) return m_types[i].get();
  return nullptr;
}

void PartikelListe::SetEarthTypes(std::vector<const PartikelInfo*> types,
                                  std::vector<double> cumulativeWeights) {
  m_earthTypes = std::move(types);
  m_earthWeights = std::move(cumulativeWeights);
}

Partikel* PartikelListe::FindById(uint32_t id) const {
  auto it = m_byId.find(id);
  return it != m_byId.end() ? it->second : nullptr;
}

void PartikelListe::Rekey(Partikel& particle, uint32_t oldId) {
  auto it = m_byId.find(oldId);
  if (it != m_byId.end() && it->second == &particle) m_byId.erase(it);
  m_byId[particle.GetId()] = &particle;
}

void PartikelListe::Forget(const Partikel& particle) {
  auto it = m_byId.find(particle.GetId());
  if (it != m_byId.end() && it->second == &particle) m_byId.erase(it);
}

void PartikelListe::CollectAll(std::vector<Objekt*>& out) const {
  // An event run during the frame's pass (an explosion gathering its victims) may collect
  // while the pass has deleted particles whose places are not yet closed.
  for (size_t i = m_looks.size(); i-- > 0;)
    if (m_looks[i]) out.push_back(m_looks[i].get());
  for (size_t i = m_kept.size(); i-- > 0;)
    if (m_kept[i]) out.push_back(m_kept[i].get());
  for (size_t i = m_main.size(); i-- > 0;)
    if (m_main[i]) out.push_back(m_main[i].get());
}

namespace {

constexpr size_t kPrefetchAhead = 4;

void PrefetchParticle(const Partikel* p) {
  const char* bytes = reinterpret_cast<const char*>(p);
  for (size_t at = 0; at < sizeof(Partikel); at += 64) __builtin_prefetch(bytes + at);
}

void PrefetchAnimation(const Partikel* p) {
  if (const Animation* animation = p->GetAnimation()) __builtin_prefetch(animation);
}

}  // namespace

void PartikelListe::UpdateList(List& list) {
  // Dead particles leave holes that are closed after the pass, keeping the order; a
  // particle added during the pass lands behind them and is first updated next frame.
  bool holes = false;
  // What a step through open air reads is the same for the whole pass: no event a particle
  // fires changes the frame step, the gravity, the water level or which layer is the game's.
  const Partikel::AirStep air = m_services ? Partikel::AirStep::Of(*m_services) : Partikel::AirStep();
  for (size_t i = list.size(); i-- > 0;) {
    Partikel* p = list[i].get();
    // The particles lie spread over the heap, each its own block with its animation in
    // another: the pass would wait on memory for every one. Those a few places on are asked
    // for while this one steps.
    if (i >= kPrefetchAhead) PrefetchParticle(list[i - kPrefetchAhead].get());
    if (i >= kPrefetchAhead / 2) PrefetchAnimation(list[i - kPrefetchAhead / 2].get());
    if (!p->UpdateInOpenAir(air)) p->Update(true);
    if (!p->IsDead()) continue;
    p->OnDeath();
    Forget(*p);
    list[i].reset();
    holes = true;
  }
  if (holes) std::erase_if(list, [](const std::unique_ptr<Partikel>& p) { return !p; });
}

void PartikelListe::Thin(List& list, List& spare, size_t maximum) {
  const size_t n = list.size();
  if (n <= maximum) return;
  const size_t excess = n - maximum;
  // Every k-th particle from the oldest goes, k = n / excess. Where that stride would take
  // more than the excess (above twice the maximum it takes every one), the excess is
  // spread evenly instead.
  const size_t k = n / excess;
  const bool strideFits = (n + k - 1) / k == excess;
  spare.clear();
  spare.reserve(maximum);
  size_t nextGone = 0, gone = 0;
  for (size_t i = 0; i < n; ++i) {
    bool remove;
    if (strideFits) {
      remove = i % k == 0;
    } else {
      remove = gone < excess && i == nextGone;
      if (remove) nextGone = (gone + 1) * n / excess;
    }
    std::unique_ptr<Partikel>& p = list[i];
    if (remove) {
      ++gone;
      Forget(*p);
      p.reset();
    } else {
      spare.push_back(std::move(p));
    }
  }
  list.clear();
  list.swap(spare);
}

void PartikelListe::Update() {
  // The looks first, so that those the game's particles make in their pass are first updated
  // next frame, as every particle made during a pass is.
  if (!m_looks.empty()) {
    Partikel::MakingLooks looks(m_lookDraws);
    UpdateList(m_looks);
  }
  UpdateList(m_main);
  const size_t maximum = size_t(std::max(GetMaximum(), 0));
  Thin(m_main, m_spare, maximum);
  UpdateList(m_kept);
  // The looks take what room the game's particles leave.
  Thin(m_looks, m_spare, maximum - std::min(maximum, m_main.size()));
}

void PartikelListe::Clear() {
  m_kept.clear();
  m_main.clear();
  m_looks.clear();
  m_spare.clear();
  m_byId.clear();
}

void PartikelListe::SetLooksSimulated(bool simulated) {
  m_looksSimulated = simulated;
  if (!simulated) {
    for (const auto& p : m_looks) Forget(*p);
    m_looks.clear();
  }
}

void PartikelListe::SpawnErdePartikel(const std::vector<RemovedPixel>& pixels, const Vector2& point,
                                      const DistanceRamp& ramp, const double* scale, int32_t step) {
  if (scale && *scale == 0.0) return;
  if (step == 0) step = GetEarthStep();
  // A stride below one would never advance through the pixels.
  if (step < 1) step = 1;
  for (int64_t i = int64_t(pixels.size()) - 1; i >= 0; i -= step) {
    const RemovedPixel& pixel = pixels[size_t(i)];
    Vector2 dir = point - Vector2(pixel.x, pixel.y);
    const float len = dir.Length();
    // A pixel at the point itself has no direction to fly in.
    if (len > 0.0f && ramp.nearDistance < len && len <= ramp.farDistance) {
      dir = dir / len;
      const int32_t pick = PickCumulative(m_earthWeights, platform::RandFraction());
      const PartikelInfo* type =
          pick >= 0 && size_t(pick) < m_earthTypes.size() ? m_earthTypes[size_t(pick)] : nullptr;
      if (type) {
        const double t = (len - ramp.nearDistance) / (ramp.farDistance - ramp.nearDistance);
        const double v = ramp.nearValue + t * (ramp.farValue - ramp.nearValue);
        const Vector2 speed = dir * float(v);
        const Vector2 at(pixel.x, pixel.y);
        const Argb colour =
            (Argb(pixel.alpha) << 24) | (Argb(pixel.red) << 16) | (Argb(pixel.green) << 8) | pixel.blue;
        AddOf(*type, [&] {
          auto particle = std::make_unique<Partikel>(type, &at, &speed, colour, 0, Partikel::kTypeLayer);
          if (scale) particle->ScaleSize(*scale);
          return particle;
        });
      }
    }
  }
}

void PartikelListe::Render(const Vector2& offset, const Vector2& scale, Argb colour, int32_t layer) {
  for (size_t i = m_looks.size(); i-- > 0;) m_looks[i]->Render(offset, scale, colour, layer, 0.5f);
  for (size_t i = m_main.size(); i-- > 0;) m_main[i]->Render(offset, scale, colour, layer, 0.5f);
  for (size_t i = m_kept.size(); i-- > 0;) m_kept[i]->Render(offset, scale, colour, layer, 0.5f);
}

bool PartikelListe::RenderExtra(const Vector2& offset, const Vector2& scale, int32_t layer) {
  // A list's particles share the services installed while the game runs, and so one
  // render-extra list: when its current entry draws no particles (the sun's silhouette,
  // drawn every frame), none of the thousands is asked.
  const Partikel* any = !m_main.empty()    ? m_main.front().get()
                        : !m_looks.empty() ? m_looks.front().get()
                        : !m_kept.empty()  ? m_kept.front().get()
                                           : nullptr;
  if (!any || !any->ExtraTakesParticles()) return false;
  bool drew = false;
  for (size_t i = m_looks.size(); i-- > 0;) drew |= m_looks[i]->RenderExtra(offset, scale, layer);
  for (size_t i = m_main.size(); i-- > 0;) drew |= m_main[i]->RenderExtra(offset, scale, layer);
  for (size_t i = m_kept.size(); i-- > 0;) drew |= m_kept[i]->RenderExtra(offset, scale, layer);
  return drew;
}
