// The event kinds besides the explosions.
#include "objects/events/events.h"

#include <algorithm>
#include <cmath>

#include "engine/data/kvnode.h"
#include "objects/base/objekt.h"
#include "objects/events/eventhost.h"
#include "objects/events/eventkeys.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/person.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Particles one creation event makes, and weapons one ammunition event picks, at most: a
// count from the file in the millions would stall the game in one frame.
constexpr int32_t kMaxPerRun = 1000;

// Kills without a parameter record; the unkill event and every KILL_SRC option go through here.
void KillWithEvent(Objekt& target) { target.Kill(nullptr, 0); }

// Objects collected by the host, from the last to the first.
template <class Action>
void ForEachObjectFromBack(EventHost& host, Action action) {
  // Collected afresh on each call. The `i-- > 0` loop walks from the back and does nothing when
  // the list is empty.
  std::vector<Objekt*> objects;
  host.CollectObjects(objects);
  for (size_t i = objects.size(); i-- > 0;)
    if (objects[i]) action(*objects[i]);
}

Vector2 ReadVector(const KVNode* section, std::u16string_view key, Vector2 fallback,
                   const std::u16string& event) {
  double x = fallback.x, y = fallback.y;
  // If either value is missing or unusable, the whole fallback vector is kept, never half of it.
  if (!eventkeys::ReadTwo(section, key, x, y, event)) return fallback;
  return Vector2(float(x), float(y));
}

// The keys both crate kinds share; the search radius is kept squared.
void ReadCrateKeys(const KVNode* section, bool& killSource, double& searchRadiusSquared) {
  eventkeys::Read(section, u"KILL_SRC", killSource);
  double radius = 40.0;
  // The radius is squared only when the key is read; the default 40 matches the fields' preset
  // 1600.
  if (eventkeys::Read(section, u"RADIUS_SUCHE", radius)) searchRadiusSquared = radius * radius;
}

}  // namespace

Objekt* FindWormAt(EventHost& host, const Vector2& point) {
  std::vector<Objekt*> worms;
  host.CollectWorms(worms);
  // Worms are tried in the host's order, so where worms overlap the first one collected wins; null
  // entries are skipped.
  for (Objekt* worm : worms)
    if (worm && host.ContainsPoint(*worm, point)) return worm;
  return nullptr;
}

EntersWaterEvent::EntersWaterEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"MAX_DITSCH_WINKEL", maxSkipAngle);
  eventkeys::Read(section, u"MIN_DITSCH_SPEED", minSkipSpeed);
  eventkeys::Read(section, u"SPEED_CHANGE", speedChange);
  bool off = false;
  // An absent key leaves spawning on.
  if (eventkeys::Read(section, u"TURN_SPAWNING_OFF", off)) spawning = !off;
  eventkeys::Read(section, u"MAX_SPEED", maxSpeed);
  eventkeys::Read(section, u"REIBUNG", friction);
}

// Never calls the base Execute, so this event plays no sound and runs no follow-up. A target
// without a speed vector is left alone.
void EntersWaterEvent::Execute(Objekt& target) {
  Vector2* speed = target.GetSpeed();
  if (!speed) return;
  const double s = speed->Length();
  // The angle from the +x direction, 0 .. 180 degrees: only objects moving rightwards can
  // meet the water flat enough to skip. A standing object has no angle and never skips.
  const bool skips =
      s > 0.0 && s >= minSkipSpeed &&
      maxSkipAngle > std::acos(std::clamp(double(speed->x) / s, -1.0, 1.0)) * Partikel::kRadToDeg;
  // Example: speed (100, 50) has length 111.8 and an angle of acos(0.894), about 26.6 degrees.
  // That is under 45 and 111.8 ≥ 100, so with the defaults it skips: y becomes -50 and the vector
  // is scaled by speedChange. Speed (-100, 10) has an angle near 174 degrees and does not skip.
  if (skips) {
    speed->y = -speed->y;
    *speed *= float(speedChange);
  } else if (auto* particle = dynamic_cast<Partikel*>(&target)) {
    particle->SetMaxSpeed(maxSpeed);
    particle->SetAirFriction(friction);
    particle->SetSpawning(spawning);
  } else {
    // An object that is not a particle and does not skip only loses its horizontal speed.
    speed->x = 0.0f;
  }
}

KillEvent::KillEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"DO_KILL_EVENTS", doKillEvents);
}

void KillEvent::Execute(Objekt& target) {
  CommandParam fire;
  fire.flag = 1;
  // A parameter record with flag 1 and a count of 1, unlike the record-less kill of the unkill
  // event.
  target.Kill(&fire, 1);
  Event::Execute(target);
}

void UnKillEvent::Execute(Objekt& target) {
  KillWithEvent(target);
  Event::Execute(target);
}

PartikelCreateEvent::PartikelCreateEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"MAX_PARTIKEL", maxParticles);
  eventkeys::Read(section, u"CENTER_CAMERA", centerCamera);
  eventkeys::Read(section, u"PAUSE_OBJEKT", pauseObject);
  PartikelListe* list = host.GetPartikelListe();
  for (const std::u16string& name : eventkeys::ReadTexts(section, u"PARTIKEL_INFOS")) {
    // Names that resolve to no type are reported and left out, so `types` can be shorter than the
    // name list.
    if (const PartikelInfo* type = list ? list->FindInfo(name) : nullptr)
      types.push_back(type);
    else
      eventkeys::Report(GetName(), u"names no particle type", name);
  }
  std::vector<double> props = eventkeys::ReadWeights(section, u"PARTIKEL_PROP", SIZE_MAX);
  // The weight count is the larger of the two sizes. For example, 3 types with 2 weights still
  // gives 3 entries.
  const size_t count = std::max(props.size(), types.size());
  weights = CumulativeWeights(std::move(props), count);
}

const PartikelInfo* PartikelCreateEvent::PickInfo() const {
  const int32_t i = PickCumulative(weights, platform::RandFraction());
  // A negative index, or one past the resolved types, gives null, and that draw makes no particle.
  return i >= 0 && size_t(i) < types.size() ? types[size_t(i)] : nullptr;
}

bool PartikelCreateEvent::MakesLooksOnly() const {
  if (centerCamera || pauseObject) return false;
  // With no resolved types and neither flag set, the loop has nothing to check and the answer is
  // true.
  for (const PartikelInfo* type : types)
    if (!type->lookOnly) return false;
  return true;
}

bool PartikelCreateEvent::KeepsToLooks(const EventTable& table, int depth) const {
  return MakesLooksOnly() && FollowUpsKeepToLooks(table, depth);
}

void PartikelCreateEvent::Make(PartikelListe& list, Objekt& target) {
  // A zero or negative MAX_PARTIKEL makes nothing. A null pick is skipped, not redrawn, so fewer
  // particles than the count can appear.
  const int32_t count = std::min(maxParticles, kMaxPerRun);
  for (int32_t i = 0; i < count; ++i) {
    const PartikelInfo* type = PickInfo();
    if (!type) continue;
    // Read afresh each time: a particle made here may have run events on the target.
    const Vector2* at = target.GetPosition();
    auto make = [&] {
      return std::make_unique<Partikel>(type, at, nullptr, 0xFFFFFFFF, 0, Partikel::kTypeLayer);
    };
    // With neither option set, the list decides through the factory how the particle is added.
    if (!centerCamera && !pauseObject) {
      list.AddOf(*type, make);
      continue;
    }
    auto particle = make();
    // The id is read before the particle is moved into the list, since the pointer is empty after
    // the move.
    const uint32_t id = particle->GetId();
    list.Add(std::move(particle));
    if (centerCamera) Host().FollowWithCamera(id);
    if (pauseObject) Host().HoldTurnFor(id);
  }
}

void PartikelCreateEvent::Execute(Objekt& target) {
  // Without a particle list nothing is made, but the sound and the follow-up still run.
  if (PartikelListe* list = Host().GetPartikelListe()) {
    if (MakesLooksOnly())
      list->MakeLooks([&] { Make(*list, target); });
    else
      Make(*list, target);
  }
  Event::Execute(target);
}

void CreateNewIDEvent::Execute(Objekt& target) {
  target.AssignNewId();
  Event::Execute(target);
}

VergiftungsEvent::VergiftungsEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"KILL_SRC", killSource);
  poison = eventkeys::ReadRamp(section, u"GIFT_SCHADEN");
  eventkeys::Read(section, u"DAUER", rounds);
}

void VergiftungsEvent::Execute(Objekt& target) {
  // A target without a position poisons around the origin. The centre is copied first, so killing
  // the source afterwards does not affect it.
  const Vector2 centre = target.GetPosition() ? *target.GetPosition() : Vector2(0.0f, 0.0f);
  ForEachObjectFromBack(Host(), [&](Objekt& object) {
    // Only persons among the collected objects are poisoned; each one applies the ramp by its own
    // distance.
    if (auto* person = dynamic_cast<Person*>(&object)) person->ApplyPoison(centre, &poison, rounds);
  });
  if (killSource) KillWithEvent(target);
  Event::Execute(target);
}

RenderEffectEvent::RenderEffectEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"KILL_SRC", killSource);
  radius = eventkeys::ReadRamp(section, u"RADIUS");
  // The key is spelled so in the files.
  instances = eventkeys::ReadTexts(section, u"REDNEREFFECT_ISTANZEN");
}

void RenderEffectEvent::Execute(Objekt& target) {
  const Vector2 centre = target.GetPosition() ? *target.GetPosition() : Vector2(0.0f, 0.0f);
  ForEachObjectFromBack(Host(), [&](Objekt& object) {
    if (auto* person = dynamic_cast<Person*>(&object)) person->ApplyPostEffectRamp(centre, instances, radius);
  });
  if (killSource) KillWithEvent(target);
  Event::Execute(target);
}

SetSpeedToEvent::SetSpeedToEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"NORMALIZE", normalize);
  eventkeys::Read(section, u"USESRCSPEED", useSourceSpeed);
  speed0 = ReadVector(section, u"SPEED_0", speed0, GetName());
  speed1 = ReadVector(section, u"SPEED_1", speed1, GetName());
}

void SetSpeedToEvent::Execute(Objekt& target) {
  const double r = platform::RandFraction();
  // One draw serves both axes, so the result lies on the segment between the two vectors. For
  // example, (0, -100) and (100, -200) with r = 0.5 give (50, -150).
  Vector2 v(float(speed0.x + (double(speed1.x) - speed0.x) * r),
            float(speed0.y + (double(speed1.y) - speed0.y) * r));
  // A zero vector has no direction and stays zero.
  if (normalize && v.Length() > 0.0f) v = v / v.Length();
  if (Vector2* speed = target.GetSpeed()) {
    // Without NORMALIZE this scales the raw interpolated vector rather than a direction.
    if (useSourceSpeed) v *= speed->Length();
    *speed = v;
  }
  Event::Execute(target);
}

AddMunEvent::AddMunEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  ReadCrateKeys(section, killSource, searchRadiusSquared);
  eventkeys::ReadTwo(section, u"ANZAHL", countMin, countMax, GetName());
  double sum = 0.0;
  // Each MUNI child is one entry; a missing PROP weighs 1.0 and a missing ANZAHL_MUN keeps 1..2.
  for (unsigned i = 0, n = section ? section->CountChildren(u"MUNI") : 0; i < n; ++i) {
    const KVNode* block = section->GetChild(i, u"MUNI");
    MuniEntry entry;
    eventkeys::Read(block, u"NAME_WAFFE", entry.weapon);
    eventkeys::ReadTwo(block, u"ANZAHL_MUN", entry.minimum, entry.maximum, GetName());
    eventkeys::Read(block, u"PROP", entry.weight);
    sum += entry.weight;
    entries.push_back(std::move(entry));
  }
  double running = 0.0;
  for (MuniEntry& entry : entries) {
    // Normalised by the total, so the last entry ends near 1. For example, weights 1 and 3 become
    // 0.25 and 1.0.
    running += entry.weight / sum;
    entry.weight = running;
  }
}

const AddMunEvent::MuniEntry* AddMunEvent::PickMuni() const {
  const double r = platform::RandFraction();
  // An empty entry list always gives null.
  for (const MuniEntry& entry : entries)
    if (entry.weight > r) return &entry;
  return nullptr;
}

void AddMunEvent::Execute(Objekt& target) {
  const Vector2 at = target.GetPosition() ? *target.GetPosition() : Vector2(0.0f, 0.0f);
  Objekt* worm = FindWormAt(Host(), at);
  // With no worm at the target, nothing happens at all: no ammunition, no kill, no sound and no
  // follow-up.
  if (!worm) return;
  const double r = platform::RandFraction();
  // For example, ANZAHL 1 3 with r = 0.6 gives 1 + 2·0.6 = 2.2, which truncates to 2 picks.
  const int32_t picks = platform::TruncToInt(countMin + (double(countMax) - countMin) * r);
  for (int32_t i = 0; i < std::min(picks, kMaxPerRun); ++i) {
    const MuniEntry* entry = PickMuni();
    if (!entry) continue;
    const double s = platform::RandFraction();
    const int32_t rounds =
        platform::TruncToInt(entry->minimum + (double(entry->maximum) - entry->minimum) * s);
    // A failed name is reported only the first time for this event, however often it is drawn.
    if (!Host().AddAmmo(entry->weapon, *worm, rounds) && m_reportedWeapons.insert(entry->weapon).second)
      eventkeys::Report(GetName(), u"names no weapon", entry->weapon);
  }
  if (killSource) KillWithEvent(target);
  Event::Execute(target);
}

AddMedikitEvent::AddMedikitEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  ReadCrateKeys(section, killSource, searchRadiusSquared);
  eventkeys::ReadTwo(section, u"HEALTH", healthMin, healthMax, GetName());
  eventkeys::Read(section, u"ANZ_RUNDEN", rounds);
  eventkeys::Read(section, u"HEALS_GIFT", curesPoison);
  eventkeys::Read(section, u"HEALS_SOFORT", immediate);
}

void AddMedikitEvent::Execute(Objekt& target) {
  const Vector2 at = target.GetPosition() ? *target.GetPosition() : Vector2(0.0f, 0.0f);
  Objekt* worm = FindWormAt(Host(), at);
  // As with ammunition, a missing worm stops everything, including the kill and the follow-up.
  if (!worm) return;
  // Not truncated. For example, the defaults 40..50 with r = 0.5 heal 45.
  const double amount = healthMin + (healthMax - healthMin) * platform::RandFraction();
  // A worm that is not a person is not healed, but the source is still killed and the chain runs.
  if (auto* person = dynamic_cast<Person*>(worm)) person->Heal(amount, curesPoison, rounds, immediate);
  if (killSource) KillWithEvent(target);
  Event::Execute(target);
}
