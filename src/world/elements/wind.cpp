// Winds, their draws each turn, the particles they blow in, and the manager of the one in
// force.
#include "world/elements/wind.h"

#include "engine/data/kvnode.h"
#include "platform/random.h"
#include "world/battleworld/worldbounds.h"
#include "world/elements/windparticles.h"
#include "world/generator/weightedlist.h"

Wind::Wind(const KVNode* node, const WindSources& sources) : m_sources(sources) {
  // The first draw happens before any key is read, with the default spread and range.
  NewRound(1.0);
  m_name = u"DEFAULT";
  // Value and target are both put back to 0, so a new wind's display rests at 0 until the next
  // NewRound, while m_signedTarget keeps the first draw.
  m_shownStrength.SetValue(0.0);
  m_shownStrength.Set(0.0);
  m_shownStrength.SetSpeed(kGlideSeconds);
  m_windFactor = 1.0;
  if (!node) return;
  WeightedList<std::u16string> types = ReadWeightedNames(node, u"PARTIKEL_INFOS", u"PARTIKEL_INFOS_PROP");
  m_particleTypes = std::move(types.entries);
  m_particleWeights = std::move(types.weights);
  // Index 0 is the minimum strength and index 1 the maximum.
  node->Read(u"WINDSPEED", m_strengthRange.x, 0);
  node->Read(u"WINDSPEED", m_strengthRange.y, 1);
  node->Read(u"WINDSPEED_CONSTRAINTS", m_spread.x, 0);
  node->Read(u"WINDSPEED_CONSTRAINTS", m_spread.y, 1);
  // The spawn rate is in particles per unit of the dt passed to Update.
  node->Read(u"PARTIKEL_SPEED", m_spawnRate);
  node->Read(u"NAME", m_name);
}

Wind::~Wind() = default;

// Example: with the range (0, 400), factor 1 and a strength draw of 0.25, the strength is 100; a
// direction with negative x makes the signed target −100, and an x of exactly 0 counts as
// rightward.
void Wind::NewRound(double factor) {
  Vector2 direction;
  // The draw order is fixed (x, then y, then strength), so the sequence of the shared generator
  // stays reproducible.
  direction.x = float((platform::RandFraction() - 0.5) * m_spread.x);
  direction.y = float((platform::RandFraction() - 0.5) * m_spread.y);
  m_direction = platform::Normalize(direction);
  const float range = m_strengthRange.y - m_strengthRange.x;
  const double strength = factor * (platform::RandFraction() * range + m_strengthRange.x);
  m_strength = strength;
  m_signedTarget = m_direction.x < 0.0f ? -strength : strength;
  // Back to 0, whatever the display showed before: each new wind rises from nothing.
  m_shownStrength.SetValue(0.0);
  m_shownStrength.Set(m_signedTarget);
}

void Wind::Update(double dt) {
  // A rate of 0, a negative rate or NaN spawns nothing, yet the shown strength still steps.
  if (m_spawnRate > 0.0) {
    m_spawnClock += dt;
    const double interval = 1.0 / m_spawnRate;
    int attempts = 0;
    // Strict comparison: a clock exactly at the interval waits a frame. Example: rate 2 gives an
    // interval of 0.5; a clock of 1.2 spawns twice and keeps 0.2.
    while (m_spawnClock > interval) {
      // After kMaxSpawnsPerUpdate spawns, the next pass clears the whole remaining wait instead of
      // spawning.
      if (attempts++ == kMaxSpawnsPerUpdate) {
        m_spawnClock = 0.0;
        break;
      }
      m_spawnClock -= interval;
      if (m_sources.particles)
        m_sources.particles->Spawn(m_particleTypes, [this] { SpawnOne(); });
      else
        SpawnOne();
    }
  }
  m_shownStrength.Step(dt);
}

void Wind::SpawnOne() {
  // The random draw is taken even when no type is chosen or no list exists.
  const int index = FirstIndexAtLeast(m_particleWeights, platform::RandFraction());
  if (index < 0 || !m_sources.particles) return;
  const PartikelInfo* type = m_sources.particles->FindInfo(m_particleTypes[size_t(index)]);
  if (!type) return;
  const Rect world = m_sources.world ? m_sources.world->GetWorldRect() : Rect{0, 0, 0, 0};
  // The width is formed in 64 bits so a wide rectangle cannot overflow the subtraction; x is then
  // uniform between the left and right edges, on the top edge.
  const double width = double(int64_t(world.right) - world.left);
  const float x = float(world.left + platform::RandFraction() * width);
  m_sources.particles->Add(*type, Vector2(x, float(world.top)));
}

// The position is ignored: the force is the same everywhere.
Vector2 Wind::ForceOnParticle(const Vector2&) const {
  return m_direction * float(m_strength) * float(m_windFactor);
}

double Wind::GetStrengthRatio() const {
  const double maximum = m_strengthRange.y;
  // The display value, not m_strength, is divided by the maximum alone. Example: maximum 400 and
  // shown −200 give −0.5.
  return maximum == 0.0 ? 0.0 : m_shownStrength.GetValue() / maximum;
}

// The base Wind is default-built first, so the manager's own wind takes its three draws here.
WindManager::WindManager() : m_current(this) {}

WindManager::~WindManager() = default;

void WindManager::SetSources(const WindSources& sources) {
  Wind::SetSources(sources);
  // Winds loaded later get the sources through GetSources in Load.
  for (const auto& wind : m_winds) wind->SetSources(sources);
}

void WindManager::Load(const KVNode* root) {
  if (!root) return;
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"WIND"); ++i)
    m_winds.push_back(std::make_unique<Wind>(node, GetSources()));
}

void WindManager::SelectByName(const std::u16string* name) {
  // The default is restored first, so an unknown or null name leaves the manager's own wind in
  // force; the loop does not stop, so the last match wins.
  m_current = this;
  if (!name) return;
  for (const auto& wind : m_winds)
    if (wind->GetName() == *name) m_current = wind.get();
}

// The qualified call runs Wind's version on the wind in force; when that is the manager itself, it
// acts on its own base wind rather than re-entering this method.
void WindManager::NewRound(double factor) { m_current->Wind::NewRound(factor); }

void WindManager::Update(double dt) { m_current->Wind::Update(dt); }
