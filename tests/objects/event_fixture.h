// The event tests' host: a particle simulation (particle_fixture.h) with its world and
// list, an event and an explosion table, worms as recording persons, and a record of every
// sound, camera job and ammunition request the events made.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/data/searchpath.h"
#include "engine/sound/soundset.h"
#include "objects/base/distanceramp.h"
#include "objects/events/eventhost.h"
#include "objects/events/eventtable.h"
#include "objects/events/explosiontable.h"
#include "objects/particle_fixture.h"
#include "objects/persons/person.h"

namespace event_test {

// A person that records what events and explosions ask of it.
class SpyWorm final : public Person {
 public:
  // Places the worm by writing through the pointer GetPosition returns. The three other Person
  // arguments are passed as null.
  SpyWorm(const PartikelInfo* type, Vector2 at) : Person(type, nullptr, nullptr, nullptr) {
    *GetPosition() = at;
  }

  // A copy of each ramp is taken when the call is recorded, so later changes to the caller's ramps
  // leave the record as it was.
  struct Explosion {
    Vector2 centre;
    DistanceRamp impulse;
    DistanceRamp damage;
  };
  struct Poison {
    Vector2 centre;
    DistanceRamp ramp;
    int32_t rounds;
  };
  struct Healing {
    double amount;
    bool cures;
    int32_t rounds;
    bool immediate;
  };
  struct Effects {
    Vector2 centre;
    std::vector<std::u16string> names;
    DistanceRamp ramp;
  };

  // All three pointers are dereferenced without a check, so callers must pass non-null values.
  void ApplyExplosion(const Vector2* centre, const DistanceRamp* impulse,
                      const DistanceRamp* damage) override {
    explosions.push_back({*centre, *impulse, *damage});
  }
  void ApplyPoison(const Vector2& centre, const DistanceRamp* ramp, int32_t rounds) override {
    poisons.push_back({centre, *ramp, rounds});
  }
  void Heal(double amount, bool cures, int32_t rounds, bool immediate) override {
    heals.push_back({amount, cures, rounds, immediate});
  }
  void ApplyPostEffectRamp(const Vector2& centre, const std::vector<std::u16string>& names,
                           const DistanceRamp& ramp) override {
    effects.push_back({centre, names, ramp});
  }

  // Each vector gains one entry per call, in call order. Tests read the count and the entries by
  // index.
  std::vector<Explosion> explosions;
  std::vector<Poison> poisons;
  std::vector<Healing> heals;
  std::vector<Effects> effects;
};

// Serves the event table from a particle_test::Sim (its list and world) and from the public fields
// below. Every sound lookup, play, camera follow, held turn and ammunition request is recorded so
// tests can compare it afterwards.
class Host final : public EventHost {
 public:
  explicit Host(particle_test::Sim& sim) : m_sim(sim) {}

  // The lookup is recorded as the search path's first folder joined to the file by a backslash, or
  // as the bare file when that folder is empty: folder "sounds\knall" and file "a.wav" give
  // "sounds\knall\a.wav". Each call makes a new set, even for a name seen before. m_sounds owns
  // it, so the returned pointer lives as long as the host.
  SoundSet* FindSound(const std::u16string& file, const SearchPath& path) override {
    soundLookups.push_back(path.GetFolder(0).empty() ? file : path.GetFolder(0) + u"\\" + file);
    // Sets without a sound manager: nothing plays, but they are told apart by name.
    m_sounds.push_back(std::make_unique<SoundSet>(nullptr, 1, SoundKey{&file, nullptr, nullptr}));
    return m_sounds.back().get();
  }
  // The manager wins when set. Otherwise a clone of the mapped animation is returned, and an
  // unknown name gives nullptr.
  std::unique_ptr<Animation> CreateAnimation(const std::u16string& name) override {
    if (manager) return manager->CreateAnimation(name);
    auto it = animations.find(name);
    return it != animations.end() ? it->second->Clone() : nullptr;
  }
  // Records the set's file name with the volume. The sound is dereferenced, so it must not be
  // null.
  void PlaySound(SoundSet* sound, int volume) override { played.emplace_back(sound->FileName(), volume); }
  EventTable* GetEventTable() override { return &events; }
  ExplosionTable* GetExplosionTable() override { return &explosions; }
  PartikelListe* GetPartikelListe() override { return &m_sim.list; }
  Welt* GetWelt() override { return m_sim.world.get(); }
  int32_t GetEarthStep() override { return earthStep; }
  // The sim's particles come first and the worms after them, in the order they were added.
  void CollectObjects(std::vector<Objekt*>& out) override {
    m_sim.list.CollectAll(out);
    CollectWorms(out);
  }
  void CollectWorms(std::vector<Objekt*>& out) override {
    for (const auto& worm : worms) out.push_back(worm.get());
  }
  // Strictly inside a circle of wormRadius around the worm. A worm at (52,1) holds the point
  // (50,1), at distance 2 < 10; one at (150,1) does not. The const_cast is there because
  // GetPosition is not const.
  bool ContainsPoint(const Objekt& worm, const Vector2& point) override {
    const Vector2 d = point - *const_cast<Objekt&>(worm).GetPosition();
    return d.Length() < wormRadius;
  }
  void FollowWithCamera(uint32_t id) override { followed.push_back(id); }
  void HoldTurnFor(uint32_t id) override { held.push_back(id); }
  // Every request is recorded, even for an unknown weapon. The result is true only for names in
  // weapons, which is read at call time, so tests may fill it after loading.
  bool AddAmmo(const std::u16string& weapon, Objekt& worm, int32_t rounds) override {
    ammo.emplace_back(weapon, worm.GetId(), rounds);
    return weapons.count(weapon) > 0;
  }

  // Loads the sections (a body without its syntax header) into the event table.
  void Load(std::u16string_view body) { events.Load(ParseBody(body).get(), *this); }
  // Looks the name up by pointer in the event table.
  Event* Find(const std::u16string& name) { return events.Find(&name); }
  // Each worm uses the sim's type for the empty key string. Worms are held by unique_ptr, so the
  // returned reference stays valid as more worms are added.
  SpyWorm& AddWorm(Vector2 at) {
    worms.push_back(std::make_unique<SpyWorm>(&m_sim.Type(u""), at));
    return *worms.back();
  }
  // The file names of played sounds in play order, with the volumes dropped.
  std::vector<std::u16string> PlayedNames() const {
    std::vector<std::u16string> out;
    for (const auto& p : played) out.push_back(p.first);
    return out;
  }

  EventTable events;
  ExplosionTable explosions;
  // Returned as is by GetEarthStep.
  int32_t earthStep = 10;
  // Radius used by ContainsPoint.
  float wormRadius = 10.0f;
  std::vector<std::unique_ptr<SpyWorm>> worms;
  std::map<std::u16string, std::unique_ptr<Animation>> animations;
  // Asked instead of the map when set.
  const AnimationManager* manager = nullptr;
  // Weapon names for which AddAmmo reports success.
  std::set<std::u16string> weapons;
  std::vector<std::u16string> soundLookups;
  std::vector<std::pair<std::u16string, int>> played;
  std::vector<uint32_t> followed;
  std::vector<uint32_t> held;
  std::vector<std::tuple<std::u16string, uint32_t, int32_t>> ammo;

 private:
  // Held by reference, so the Sim must outlive the host.
  particle_test::Sim& m_sim;
  std::vector<std::unique_ptr<SoundSet>> m_sounds;
};

}  // namespace event_test
