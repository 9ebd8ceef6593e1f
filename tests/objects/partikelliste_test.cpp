// The particle list: the frame's pass, thinning above the maximum, lookups by id and earth
// thrown from craters.
#include "objects/particles/partikelliste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "objects/base/distanceramp.h"
#include "objects/particle_fixture.h"
#include "platform/random.h"
#include "support/frame_animations.h"

using particle_test::Sim;

namespace {

const std::vector<std::string> kAir(8, std::string(20, '.'));

// Ground from row 100 over a store reaching left of and above 0, with a thin pillar, a step
// and a pit holding water (its surface at 115) on the right.
std::unique_ptr<Landschaft> FlightStore() {
  auto land = std::make_unique<Landschaft>(Rect{-40, -24, 216, 140});
  land->SetGraphics(nullptr);
  land->CreateTiles();
  for (int32_t x = -40; x < 216; ++x) {
    const int32_t top = x >= 150 && x < 200 ? 132 : x >= 100 && x < 120 ? 90 : 100;
    for (int32_t y = top; y < 140; ++y) *land->LockedPixel(x, y) = terrain_test::kEarth;
  }
  for (int32_t y = 40; y < 100; ++y)
    for (int32_t x = 60; x < 62; ++x) *land->LockedPixel(x, y) = terrain_test::kEarth;
  land->UnlockAll();
  return land;
}

// What a particle's step leaves, field by field: the first that differs, or nothing.
std::string FirstDifference(const Partikel& a, const Partikel& b) {
  std::ostringstream out;
  auto same = [](const Vector2& u, const Vector2& v) { return u.x == v.x && u.y == v.y; };
  Partikel& x = const_cast<Partikel&>(a);
  Partikel& y = const_cast<Partikel&>(b);
  if (!same(*x.GetPosition(), *y.GetPosition())) out << "position ";
  if (!same(*x.GetSpeed(), *y.GetSpeed())) out << "speed ";
  if (!same(*x.GetSize(), *y.GetSize())) out << "size ";
  if (!same(a.GetPreviousPosition(), b.GetPreviousPosition())) out << "previous position ";
  if (!same(a.GetContact(), b.GetContact())) out << "contact ";
  if (!same(a.GetImpactSpeed(), b.GetImpactSpeed())) out << "impact speed ";
  if (a.GetAge() != b.GetAge()) out << "age ";
  if (a.GetAngle() != b.GetAngle()) out << "angle ";
  if (a.GetSpin() != b.GetSpin()) out << "spin ";
  if (a.GetLifetimeLeft() != b.GetLifetimeLeft()) out << "lifetime ";
  if (a.GetState() != b.GetState()) out << "state ";
  if (a.HasCollided() != b.HasCollided()) out << "collided ";
  if (a.GetCurrentColour() != b.GetCurrentColour()) out << "colour ";
  if (a.IsDead() != b.IsDead()) out << "death ";
  return out.str();
}

}  // namespace

TEST(PartikelListe, ThinsExactlyTheExcessEvenlyWithoutEvents) {
  const struct {
    int count, maximum, kept;
    std::vector<int> firstGone;  // indices (oldest first) of the first particles removed
  } cases[] = {
      {2100, 2000, 100, {0, 21, 42}},  // the stride n / (n - max) = 21
      {2001, 2000, 0, {0}},
      {4001, 2000, 0, {0, 1, 3, 5}},  // evenly: floor(j * 4001 / 2001)
      {1500, 0, 0, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Sim sim(kAir);
    int32_t earthStep = 10, maximum = c.maximum;
    sim.list.SetSettings(&earthStep, &maximum);
    const PartikelInfo& thin =
        sim.Type(u"<GRAVITATION> \"0\" <\\GRAVITATION><EVENT_DELETE> \"Gone\" <\\EVENT_DELETE>");
    const PartikelInfo& kept =
        sim.Type(u"<GRAVITATION> \"0\" <\\GRAVITATION><CAN_BE_DELETED> \"0\" <\\CAN_BE_DELETED>");
    std::vector<uint32_t> ids;
    for (int i = 0; i < c.count; ++i) ids.push_back(sim.Add(thin, {5, 5})->GetId());
    for (int i = 0; i < 3; ++i) sim.Add(kept, {5, 5});
    sim.list.Update();
    EXPECT_EQ(sim.list.MainList().size(), size_t(c.maximum));
    EXPECT_EQ(sim.list.KeptList().size(), 3u) << "the never-thinned list is never thinned";
    EXPECT_TRUE(sim.events.runs.empty()) << "thinned particles fire no event";
    for (int gone : c.firstGone) EXPECT_EQ(sim.list.FindById(ids[size_t(gone)]), nullptr) << gone;
    // The survivors keep their order.
    uint32_t previous = 0;
    for (const auto& p : sim.list.MainList()) {
      EXPECT_GT(p->GetId(), previous);
      previous = p->GetId();
      EXPECT_EQ(sim.list.FindById(p->GetId()), p.get());
    }
  }
}

TEST(PartikelListe, LooksTakeTheRoomTheGamesParticlesLeaveUnderTheMaximum) {
  const struct {
    int game, looks, maximum;
    size_t gameLeft, looksLeft;
  } cases[] = {
      {3, 4, 10, 3, 4},
      {8, 6, 10, 8, 2},
      {12, 3, 10, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game * 100 + c.looks);
    Sim sim(kAir);
    int32_t earthStep = 10, maximum = c.maximum;
    sim.list.SetSettings(&earthStep, &maximum);
    PartikelInfo& still = const_cast<PartikelInfo&>(sim.Type(u"<GRAVITATION> \"0\" <\\GRAVITATION>"));
    still.lookOnly = true;
    for (int i = 0; i < c.game; ++i) sim.Add(still, {5, 5});
    sim.list.MakeLooks([&] {
      for (int i = 0; i < c.looks; ++i) sim.Add(still, {5, 5});
    });
    ASSERT_EQ(sim.list.LookList().size(), size_t(c.looks));
    sim.list.Update();
    EXPECT_EQ(sim.list.MainList().size(), c.gameLeft);
    EXPECT_EQ(sim.list.LookList().size(), c.looksLeft);
    EXPECT_EQ(sim.list.GetCount(), c.gameLeft + c.looksLeft);
  }
}

TEST(PartikelListe, AShellLeavesTheSameTrailOfDrawsWhetherOrNotItsSmokeIsMade) {
  struct Flight {
    Vector2 position;
    int32_t spawned;
    uint32_t state, draws;
    size_t smoke;
    bool operator==(const Flight&) const = default;
  };
  auto fly = [](bool looks) {
    Sim sim(kAir);
    PartikelInfo& smoke = const_cast<PartikelInfo&>(
        sim.Type(u"<NAME> \"Rauch\" <\\NAME><GRAVITATION> \"-0.3\" \"0.1\" <\\GRAVITATION><LEBENSDAUER> "
                 u"\"0.3\" \"0.2\" "
                 u"<\\LEBENSDAUER><INIT_SPEED> \"0\" \"-20\" \"30\" \"15\" <\\INIT_SPEED>"));
    PartikelInfo& shell = const_cast<PartikelInfo&>(sim.Type(
        u"<NAME> \"Shell\" <\\NAME><PARTIKEL_INFOS> \"Rauch\" <\\PARTIKEL_INFOS><SPAWNSPEED> \"25\" "
        u"<\\SPAWNSPEED><MAXPARTIKEL> \"7\" \"0\" <\\MAXPARTIKEL><REKURSION> \"0\" \"0\" <\\REKURSION>"));
    smoke.lookOnly = shell.lookOnlyChildren = true;
    sim.list.SetLooksSimulated(looks);
    platform::SRand(3);
    Partikel* p = sim.Add(shell, {10, 10}, {40, -30});
    size_t most = 0;
    for (int i = 0; i < 50; ++i) {
      sim.list.Update();
      most = std::max(most, sim.list.LookList().size());
    }
    return Flight{*p->GetPosition(), p->GetChildrenSpawned(), p->GetState(), platform::RandState(), most};
  };
  Flight seen = fly(true), unseen = fly(false);
  EXPECT_GT(seen.smoke, 0u);
  EXPECT_EQ(unseen.smoke, 0u);
  EXPECT_EQ(seen.spawned, 7);
  seen.smoke = unseen.smoke = 0;
  EXPECT_EQ(seen, unseen);
}

TEST(PartikelListe, UpdatesFromTheBackAndHandlesTheDeadBeforeDeletingThem) {
  Sim sim(kAir);
  const PartikelInfo& mortal = sim.Type(
      u"<GRAVITATION> \"0\" <\\GRAVITATION><LEBENSDAUER> \"0.015\" <\\LEBENSDAUER>"
      u"<DEATH_PARAM><TYP> \"ALTER\" <\\TYP><\\DEATH_PARAM><EVENT_DELETE> \"Gone\" <\\EVENT_DELETE>");
  const PartikelInfo& steady = sim.Type(u"<GRAVITATION> \"0\" <\\GRAVITATION>");
  Partikel* a = sim.Add(mortal, {1, 1});
  Partikel* b = sim.Add(steady, {2, 2});
  Partikel* c = sim.Add(mortal, {3, 3});
  const uint32_t idA = a->GetId(), idC = c->GetId();
  sim.list.Update();
  EXPECT_EQ(sim.list.GetCount(), 3u);
  sim.list.Update();
  ASSERT_EQ(sim.list.GetCount(), 1u);
  EXPECT_EQ(sim.list.MainList()[0].get(), b);
  EXPECT_EQ(sim.events.runs,
            (std::vector<std::pair<std::u16string, uint32_t>>{{u"Gone", idC}, {u"Gone", idA}}));
  EXPECT_EQ(sim.list.FindById(idA), nullptr);

  // A killed particle without a kill event still runs its delete event.
  sim.events.runs.clear();
  Partikel* d = sim.Add(mortal, {4, 4});
  const uint32_t idD = d->GetId();
  CommandParam silent;
  d->Kill(&silent, 1);
  sim.list.Update();
  EXPECT_EQ(sim.events.runs, (std::vector<std::pair<std::u16string, uint32_t>>{{u"Gone", idD}}));
}

TEST(PartikelListe, AnEventDuringThePassCollectsOnlyLivingParticles) {
  Sim sim(kAir);
  const PartikelInfo& mortal = sim.Type(
      u"<GRAVITATION> \"0\" <\\GRAVITATION><LEBENSDAUER> \"0.005\" <\\LEBENSDAUER>"
      u"<DEATH_PARAM><TYP> \"ALTER\" <\\TYP><\\DEATH_PARAM><EVENT_DELETE> \"Gone\" <\\EVENT_DELETE>");
  const PartikelInfo& steady = sim.Type(u"<GRAVITATION> \"0\" <\\GRAVITATION>");
  Partikel* keep = sim.Add(steady, {1, 1});
  sim.Add(mortal, {2, 2});
  sim.Add(mortal, {3, 3});
  std::vector<size_t> seen;
  sim.events.action = [&](const std::u16string&, Objekt&) {
    // As an explosion does: every object, each asked for its position.
    std::vector<Objekt*> all;
    sim.list.CollectAll(all);
    for (Objekt* o : all) {
      ASSERT_NE(o, nullptr);
      o->GetPosition();
    }
    seen.push_back(all.size());
  };
  sim.list.Update();
  // The last dies first and is still there for its own event; the first's event finds it
  // gone.
  EXPECT_EQ(seen, (std::vector<size_t>{3, 2}));
  ASSERT_EQ(sim.list.GetCount(), 1u);
  EXPECT_EQ(sim.list.MainList()[0].get(), keep);
}

TEST(PartikelListe, FindsByIdAfterANewIdAndCollectsKeptFirst) {
  Sim sim(kAir);
  const PartikelInfo& thin = sim.Type(u"");
  const PartikelInfo& kept = sim.Type(u"<CAN_BE_DELETED> \"0\" <\\CAN_BE_DELETED>");
  Partikel* a = sim.Add(thin, {1, 1});
  Partikel* b = sim.Add(kept, {1, 1});
  Partikel* c = sim.Add(thin, {1, 1});
  const uint32_t old = a->GetId();
  const uint32_t renewed = a->AssignNewId();
  EXPECT_EQ(sim.list.FindById(old), nullptr);
  EXPECT_EQ(sim.list.FindById(renewed), a);
  EXPECT_EQ(sim.list.FindById(b->GetId()), b);
  std::vector<Objekt*> all;
  sim.list.CollectAll(all);
  EXPECT_EQ(all, (std::vector<Objekt*>{b, c, a}));
  sim.list.Clear();
  EXPECT_EQ(sim.list.FindById(renewed), nullptr);
  EXPECT_EQ(sim.list.GetCount(), 0u);
  EXPECT_EQ(sim.list.GetInfos().size(), 2u) << "the types stay";
}

TEST(PartikelListe, EarthFliesFromCraterPixelsTowardsTheCentre) {
  Sim sim(terrain_test::FlatStore({0, 0, 100, 100}, 50));
  int32_t earthStep = 3, maximum = 100000;
  sim.list.SetSettings(&earthStep, &maximum);
  auto root = ParseBody(
      u"<PARTIKEL_INFO><NAME> \"Erde\" <\\NAME><GRAVITATION> \"0\" <\\GRAVITATION><\\PARTIKEL_INFO>"
      u"<ERDE_PARTIKEL> \"Erde\" <\\ERDE_PARTIKEL>");
  PartikelInfo::LoadAll(root.get(), sim.list, nullptr);
  std::vector<RemovedPixel> removed;
  const Vector2 centre(50.0f, 50.0f);
  sim.world->CarveCrater(centre, 10.0, &removed, -1, false);
  ASSERT_GT(removed.size(), 100u);

  const DistanceRamp ramp{300.0, 100.0, 2.0, 8.0};
  sim.list.SpawnErdePartikel(removed, centre, ramp);
  size_t expected = 0;
  for (int64_t i = int64_t(removed.size()) - 1; i >= 0; i -= earthStep) {
    const float d = (centre - Vector2(removed[size_t(i)].x, removed[size_t(i)].y)).Length();
    if (d > 2.0f && d <= 8.0f) ++expected;
  }
  EXPECT_EQ(sim.list.GetCount(), expected);
  for (const auto& p : sim.list.MainList()) {
    const Vector2 from = *p->GetPosition();
    const Vector2 towards = centre - from;
    const Vector2 v = *p->GetSpeed();
    // Parallel to the way to the centre and as fast as the ramp says at that distance.
    EXPECT_NEAR(v.x * towards.y - v.y * towards.x, 0.0f, 1e-2f);
    EXPECT_GT(v.x * towards.x + v.y * towards.y, 0.0f);
    const double t = (towards.Length() - 2.0) / 6.0;
    EXPECT_NEAR(v.Length(), 300.0 - 200.0 * t, 1e-2);
    EXPECT_EQ(p->GetColour(), terrain_test::kEarth) << "the pixel's colour";
  }

  // Scale 0 spawns nothing; pixels exactly at the near distance or at the centre neither.
  sim.list.Clear();
  const double none = 0.0;
  sim.list.SpawnErdePartikel(removed, centre, ramp, &none);
  const std::vector<RemovedPixel> edge = {{52.0f, 50.0f, 255, 1, 2, 3}, {50.0f, 50.0f, 255, 1, 2, 3}};
  sim.list.SpawnErdePartikel(edge, centre, ramp, nullptr, 1);
  EXPECT_EQ(sim.list.GetCount(), 0u);
  // A step of 0 in the settings takes every pixel instead of never advancing.
  earthStep = 0;
  const std::vector<RemovedPixel> two = {{55.0f, 50.0f, 255, 1, 2, 3}, {45.0f, 50.0f, 255, 1, 2, 3}};
  const double half = 0.5;
  sim.list.SpawnErdePartikel(two, centre, ramp, &half);
  ASSERT_EQ(sim.list.GetCount(), 2u);
  EXPECT_EQ(sim.list.MainList()[0]->GetColour(), 0xFF010203u);
  EXPECT_EQ(sim.list.MainList()[0]->GetSizeScale(), 0.5);
}

// The list steps a particle flying through open air without the general step's lookups: it
// must leave every particle as the general step leaves it, frame for frame, through bounces,
// settling into the ground (which changes the ground for the others), the water surface,
// the store's edges, air friction, fading, a lifetime and ground dug away or added under
// their flight.
TEST(PartikelListe, OpenAirStepsLeaveEveryParticleAsTheGeneralStep) {
  auto clod = std::make_shared<platform::Texture>(3, 3);
  for (int i = 0; i < 9; ++i) clod->MutablePixels()[i] = terrain_test::kEarth;
  FrameAnimations animations;
  animations.Add(u"KLUMPEN", clod);
  const std::u16string types[] = {
      // Earth as the content throws it: it settles where it comes to rest.
      u"<DEATH_PARAM> <TYP> \"SPEED\" \"WORLD\" <\\TYP> <\\DEATH_PARAM><ANIMATIONEN> \"KLUMPEN\" "
      u"<\\ANIMATIONEN>"
      u"<COLLISION_EBENE> \"1\" <\\COLLISION_EBENE><CHANGES_EBENE> \"1\" <\\CHANGES_EBENE>"
      u"<REIBUNG_COLLISION> \"0.55\" \"0.2\" <\\REIBUNG_COLLISION><MAXSPEED> \"220\" <\\MAXSPEED>"
      u"<REIBUNG_LUFT> \"1\" <\\REIBUNG_LUFT><SIZE> \"2\" \"2\" \"1\" \"1\" <\\SIZE>"
      u"<INIT_ROATION_SPEED> \"90\" \"60\" <\\INIT_ROATION_SPEED><EVENT_ENTER_WASSSER> \"Splash\" "
      u"<\\EVENT_ENTER_WASSSER>",
      // A point that fades in, lives half a second and leaves the world.
      u"<DEATH_PARAM> <TYP> \"ALTER\" \"WORLD\" <\\TYP> <\\DEATH_PARAM><COLLISION_EBENE> \"1\" "
      u"<\\COLLISION_EBENE>"
      u"<LEBENSDAUER> \"0.5\" \"1\" <\\LEBENSDAUER><FADE_IN_TIME> \"0.05\" <\\FADE_IN_TIME><FADING> \"1\" "
      u"\"1\" <\\FADING>"
      u"<GRAVITATION> \"0.5\" \"1\" <\\GRAVITATION>",
      // Kinds the open-air step leaves to the general one: a box, a wind-blown point.
      u"<DEATH_PARAM> <TYP> \"SPEED\" \"WORLD\" <\\TYP> <\\DEATH_PARAM><COLLISION_EBENE> \"2\" "
      u"<\\COLLISION_EBENE>"
      u"<SIZE> \"4\" \"4\" \"0\" \"0\" <\\SIZE>",
      u"<DEATH_PARAM> <TYP> \"WORLD\" <\\TYP> <\\DEATH_PARAM><COLLISION_EBENE> \"1\" <\\COLLISION_EBENE>"
      u"<ABHÄNGIGKEIT_WIND> \"1\" <\\ABHÄNGIGKEIT_WIND>",
  };
  // The list's game and a second one whose particles are stepped one by one by Update, in
  // the list's order; both draw the same start values.
  Sim listed(FlightStore()), stepped(FlightStore());
  std::vector<const PartikelInfo*> listedTypes, steppedTypes;
  for (Sim* sim : {&listed, &stepped}) {
    sim->water.y = 115.0;
    for (const auto& keys : types) {
      auto root = ParseBody(u"<T>" + keys + u"<\\T>");
      sim->list.AddInfo(std::make_unique<PartikelInfo>(root->GetChild(0, u"T"), animations.Manager()));
      (sim == &listed ? listedTypes : steppedTypes).push_back(sim->list.GetInfos().back().get());
    }
  }
  std::vector<std::unique_ptr<Partikel>> own;
  std::vector<size_t> index;  // of each listed particle, by its place in the list as made
  platform::SRand(7);
  for (int k = 0; k < 80; ++k) {
    const Vector2 at(float(-36 + (k * 37) % 248), float(-20 + (k * 23) % 100));
    const Vector2 v(float((k * 53) % 500 - 250), float((k * 29) % 300 - 220));
    listed.Add(*listedTypes[size_t(k) % 4], at, v);
  }
  platform::SRand(7);
  for (int k = 0; k < 80; ++k) {
    const Vector2 at(float(-36 + (k * 37) % 248), float(-20 + (k * 23) % 100));
    const Vector2 v(float((k * 53) % 500 - 250), float((k * 29) % 300 - 220));
    own.push_back(stepped.Make(*steppedTypes[size_t(k) % 4], at, v));
  }
  std::vector<Partikel*> listedBy(own.size());
  for (size_t i = 0; i < own.size(); ++i) listedBy[i] = listed.list.MainList()[i].get();
  std::vector<bool> alive(own.size(), true);
  int openAirSteps = 0, settled = 0;
  for (int frame = 0; frame < 700; ++frame) {
    SCOPED_TRACE(frame);
    // The ground changes under the flights: a hole dug through the ground and the pillar, a
    // pixel set into the air.
    if (frame == 40 || frame == 90)
      for (Sim* sim : {&listed, &stepped}) {
        Landschaft& land = *sim->world->GetGameLandschaft();
        if (frame == 40)
          for (int32_t y = 60; y < 110; ++y)
            for (int32_t x = 40; x < 70; ++x) *land.LockedPixel(x, y) = 0;
        else
          *land.LockedPixel(20, 30) = terrain_test::kEarth;
        land.UnlockAll();
      }
    const Partikel::AirStep air = Partikel::AirStep::Of(listed.services);
    for (const auto& p : listed.list.MainList()) {
      Partikel copy(*p);
      openAirSteps += copy.UpdateInOpenAir(air);
    }
    listed.list.Update();
    for (size_t i = own.size(); i-- > 0;) {
      if (!alive[i]) continue;
      own[i]->Update(true);
      if (!own[i]->IsDead()) continue;
      settled += own[i]->HasCollided();
      own[i]->OnDeath();
      alive[i] = false;
    }
    std::set<const Partikel*> present;
    for (const auto& p : listed.list.MainList()) present.insert(p.get());
    for (size_t i = 0; i < own.size(); ++i) {
      if (!alive[i]) {
        ASSERT_FALSE(listedBy[i] && present.count(listedBy[i]))
            << "particle " << i << " lives on in the list";
        listedBy[i] = nullptr;
        continue;
      }
      ASSERT_TRUE(present.count(listedBy[i])) << "particle " << i << " is gone from the list";
      ASSERT_EQ(FirstDifference(*listedBy[i], *own[i]), "") << "particle " << i;
    }
  }
  EXPECT_EQ(terrain_test::PixelHash(*listed.world->GetGameLandschaft()),
            terrain_test::PixelHash(*stepped.world->GetGameLandschaft()));
  EXPECT_EQ(listed.events.Names(), stepped.events.Names());
  // Most steps were flown through open air, and earth settled into the ground.
  EXPECT_GT(openAirSteps, 2000);
  EXPECT_GT(settled, 5);
}

// A step the open-air step does not take is left whole to the general step.
TEST(PartikelListe, OpenAirStepsLeaveTheRestUntouched) {
  Sim sim(FlightStore());
  sim.water.y = 115.0;
  const PartikelInfo& point = sim.Type(u"<COLLISION_EBENE> \"1\" <\\COLLISION_EBENE>");
  const PartikelInfo& box = sim.Type(u"<COLLISION_EBENE> \"2\" <\\COLLISION_EBENE>");
  const PartikelInfo& windy =
      sim.Type(u"<COLLISION_EBENE> \"1\" <\\COLLISION_EBENE><ABHÄNGIGKEIT_WIND> \"1\" <\\ABHÄNGIGKEIT_WIND>");
  const PartikelInfo& spawning =
      sim.Type(u"<COLLISION_EBENE> \"1\" <\\COLLISION_EBENE><SPAWNSPEED> \"5\" <\\SPAWNSPEED>");
  const PartikelInfo& fading =
      sim.Type(u"<COLLISION_EBENE> \"1\" <\\COLLISION_EBENE><FADE_IN_TIME> \"0.1\" <\\FADE_IN_TIME>");
  const struct {
    const char* what;
    const PartikelInfo& type;
    Vector2 at, speed;
    bool ignoring, open;
  } cases[] = {
      {"open air", point, {20, 20}, {100, -50}, false, true},
      {"above the store", point, {20, -60}, {0, 0}, false, true},
      {"beside the pillar, clear of it", point, {57, 50}, {0, 0}, false, true},
      {"onto the ground", point, {20, 98.5f}, {0, 200}, false, false},
      {"into the pillar", point, {58, 50}, {200, 0}, false, false},
      {"through the water's surface", point, {170, 114.5f}, {0, 100}, false, false},
      {"a box", box, {20, 20}, {0, 0}, false, false},
      {"blown by the wind", windy, {20, 20}, {0, 0}, false, false},
      {"spawning", spawning, {20, 20}, {0, 0}, false, false},
      {"fading in", fading, {20, 20}, {0, 0}, false, false},
      {"ignoring a worm", point, {20, 20}, {0, 0}, true, false},
  };
  auto worm = sim.Make(point, {0, 0});
  const Partikel::AirStep air = Partikel::AirStep::Of(sim.services);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = sim.Make(c.type, c.at, c.speed);
    if (c.ignoring) p->AddCollisionIgnore(Partikel::MakeCollisionIgnore(worm.get(), 1.0));
    Partikel before(*p);
    Partikel general(*p);
    ASSERT_EQ(p->UpdateInOpenAir(air), c.open);
    if (!c.open) {
      EXPECT_EQ(FirstDifference(*p, before), "");
      continue;
    }
    general.Update(true);
    EXPECT_EQ(FirstDifference(*p, general), "");
  }
}
