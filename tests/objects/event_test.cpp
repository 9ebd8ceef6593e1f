// Events: the shared keys with their weighted picks, sounds and chains with the nesting
// limit, the table's loading order and lookups, and every kind besides the explosions on
// its target, with what it asked of a recording host.
#include "objects/events/event.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects/event_fixture.h"
#include "objects/events/events.h"
#include "objects/events/explosionsevent.h"
#include "platform/random.h"
#include "platform/text.h"

using event_test::Host;
using event_test::SpyWorm;
using particle_test::Sim;

namespace {

// The world is two rows of 200 '.' characters. The host is built on sim, so sim is declared before
// it.
struct Events : testing::Test {
  Events() : sim({std::string(200, '.'), std::string(200, '.')}), host(sim) {
    // Particles run their events through the table under test.
    sim.services.events = &host.events;
  }
  // The last event of that name, as its class.
  template <class T>
  T* Get(const std::u16string& name) {
    // dynamic_cast gives nullptr when the last event of that name is of another kind. Tests use
    // this to see which kind won a name.
    return dynamic_cast<T*>(host.Find(name));
  }
  // A new particle of the type made from keys, at rest at (50,1) unless told otherwise.
  std::unique_ptr<Partikel> Target(Vector2 at = {50.0f, 1.0f}, Vector2 speed = {0.0f, 0.0f},
                                   std::u16string_view keys = u"") {
    return sim.Make(sim.Type(keys), at, speed);
  }

  Sim sim;
  Host host;
};

}  // namespace

// The ramp runs from value 100 at distance 0 to value 10 at distance 50. At 25 it is halfway: 100
// + (10 - 100) * 0.5 = 55. Outside [0, 50] At gives no value.
TEST(DistanceRamp, ValueByDistance) {
  const DistanceRamp ramp{100.0, 10.0, 0.0, 50.0};
  const struct {
    double d;
    bool applies;
    double value;
  } cases[] = {
      {0.0, true, 100.0}, {25.0, true, 55.0}, {50.0, true, 10.0}, {60.0, false, 0.0}, {-1.0, false, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    const std::optional<double> v = ramp.At(c.d);
    ASSERT_EQ(v.has_value(), c.applies);
    if (c.applies) {
      EXPECT_DOUBLE_EQ(*v, c.value);
    }
  }
  // Values from small to large and the other way round are both kept between the two.
  EXPECT_DOUBLE_EQ(*DistanceRamp({10.0, 100.0, 0.0, 50.0}).At(25.0), 55.0);
  // With near and far distance both 20, the near value is returned instead of dividing by a zero
  // span.
  EXPECT_DOUBLE_EQ(*DistanceRamp({100.0, 10.0, 20.0, 20.0}).At(20.0), 100.0)
      << "equal distances divide by nothing";
  // Interpolate with a zero span also gives the near value, even beyond the distance.
  EXPECT_DOUBLE_EQ(DistanceRamp({100.0, 10.0, 20.0, 20.0}).Interpolate(30.0), 100.0);
  // Interpolate does not clamp: at 100 the fraction is 100 / 50 = 2, so 100 + (10 - 100) * 2 =
  // -80.
  EXPECT_DOUBLE_EQ(DistanceRamp({100.0, 10.0, 0.0, 50.0}).Interpolate(100.0), -80.0) << "no bound";
  // An absent ramp applies only at distance 0, with the value 0.
  EXPECT_EQ(DistanceRamp().At(0.0), std::optional<double>(0.0));
  EXPECT_FALSE(DistanceRamp().At(0.5));
}

// Values fill, in order, nearValue, farValue, nearDistance and farDistance.
TEST(DistanceRamp, ReadsUpToFourFiniteValues) {
  auto root = ParseBody(u"<A> \"1\" \"2\" <\\A> <B> \"1\" \"nan\" \"3\" \"4\" \"5\" <\\B> <C> <\\C>");
  const DistanceRamp a = DistanceRamp::Read(root->GetChild(0, u"A"));
  // Two values leave both distances at 0.
  EXPECT_EQ(std::make_tuple(a.nearValue, a.farValue, a.nearDistance, a.farDistance),
            std::make_tuple(1.0, 2.0, 0.0, 0.0));
  // "nan" takes farValue's slot but leaves it 0, "3" and "4" become the distances, and the fifth
  // value is dropped.
  const DistanceRamp b = DistanceRamp::Read(root->GetChild(0, u"B"));
  EXPECT_EQ(std::make_tuple(b.nearValue, b.farValue, b.nearDistance, b.farDistance),
            std::make_tuple(1.0, 0.0, 3.0, 4.0));
  // A null node gives the default ramp.
  const DistanceRamp none = DistanceRamp::Read(nullptr);
  EXPECT_EQ(none.farDistance, 0.0);
}

// Weights are stored as running sums divided by the total. Sounds 1 and 3, with the third weight
// dropped, give 1/4 = 0.25 and 1.0. Events 2, 1, 1, the missing two counting 1, give 2/4 = 0.5,
// 3/4 = 0.75 and 1.0.
TEST_F(Events, SharedKeysAndTheirWeights) {
  host.Load(
      u"<KILL_EVENT> <NAME> \"A\" <\\NAME> <SEARCHPATH> \"sounds\\knall\" <\\SEARCHPATH>"
      u" <SOUNDS> \"a.wav\" \"b.wav\" <\\SOUNDS> <SOUND_PROP> \"1\" \"3\" \"7\" <\\SOUND_PROP>"
      u" <EVENTS> \"X\" \"Y\" \"Z\" <\\EVENTS> <EVENT_PROP> \"2\" <\\EVENT_PROP> <\\KILL_EVENT>"
      u"<KILL_EVENT> <EVENTS> \"P\" \"Q\" <\\EVENTS> <EVENT_PROP> \"0\" \"0\" <\\EVENT_PROP> <\\KILL_EVENT>"
      u"<KILL_EVENT> <NAME> \"X\" <\\NAME> <\\KILL_EVENT> <KILL_EVENT> <NAME> \"Y\" <\\NAME> <\\KILL_EVENT>"
      u"<KILL_EVENT> <NAME> \"Z\" <\\NAME> <\\KILL_EVENT>");
  const Event& a = *host.Find(u"A");
  // Each sound is looked up under the section's SEARCHPATH folder.
  EXPECT_EQ(host.soundLookups,
            (std::vector<std::u16string>{u"sounds\\knall\\a.wav", u"sounds\\knall\\b.wav"}));
  // The third weight has no sound and is left out.
  EXPECT_EQ(a.GetSoundWeights(), (std::vector<double>{0.25, 1.0}));
  // Missing weights count 1.
  ASSERT_EQ(a.GetEventWeights().size(), 3u);
  EXPECT_DOUBLE_EQ(a.GetEventWeights()[0], 0.5);
  EXPECT_DOUBLE_EQ(a.GetEventWeights()[1], 0.75);
  EXPECT_DOUBLE_EQ(a.GetEventWeights()[2], 1.0);

  // A section without a name keeps the default; all-zero weights never pick.
  const Event& unnamed = *host.Find(u"UNNAMED_EVENT");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(unnamed.PickEventName(), u"");
  // Weighted picks follow the weights.
  platform::SRand(7);
  int first = 0;
  for (int i = 0; i < 4000; ++i) first += a.PickSound()->FileName() == u"a.wav" ? 1 : 0;
  EXPECT_NEAR(first / 4000.0, 0.25, 0.03);
}

// Eins chains to Zwei, which names a missing Drei. Loading reports that once, on stderr. Schleife
// names itself.
TEST_F(Events, ChainsPlayEachSoundAndStopAtTheNestingLimit) {
  testing::internal::CaptureStderr();
  host.Load(
      u"<CREATE_NEW_ID_EVENT> <NAME> \"Eins\" <\\NAME> <SOUNDS> \"1.wav\" <\\SOUNDS> <EVENTS> \"Zwei\" "
      u"<\\EVENTS> "
      u"<\\CREATE_NEW_ID_EVENT>"
      u"<CREATE_NEW_ID_EVENT> <NAME> \"Zwei\" <\\NAME> <SOUNDS> \"2.wav\" <\\SOUNDS> <EVENTS> \"Drei\" "
      u"<\\EVENTS> "
      u"<\\CREATE_NEW_ID_EVENT>"
      u"<CREATE_NEW_ID_EVENT> <NAME> \"Schleife\" <\\NAME> <SOUNDS> \"s.wav\" <\\SOUNDS> <EVENTS> "
      u"\"Schleife\" "
      u"<\\EVENTS> <\\CREATE_NEW_ID_EVENT>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "events.evt: event \"Zwei\": follows with no event \"Drei\"\n");
  auto target = Target();
  const uint32_t id = target->GetId();
  // Each link plays its own sound at volume 100, and each CREATE_NEW_ID link gives the target a
  // new id, two in all.
  host.events.Run(u"Eins", *target);
  EXPECT_EQ(host.played, (std::vector<std::pair<std::u16string, int>>{{u"1.wav", 100}, {u"2.wav", 100}}));
  EXPECT_EQ(target->GetId(), id + 2) << "each link did its own work on the same target";

  // A chain that names itself runs to the limit, and says so once.
  host.played.clear();
  testing::internal::CaptureStderr();
  // Each run stops after kMaxDepth levels with one sound per level. The message is expected once
  // across both runs.
  host.events.Run(u"Schleife", *target);
  host.events.Run(u"Schleife", *target);
  EXPECT_EQ(host.played.size(), 2u * EventTable::kMaxDepth);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "events: \"Schleife\" runs 32 events deep; the chain stops here\n");
  // The limit counts runs in progress, so a new chain has its whole depth again.
  host.played.clear();
  host.events.Run(u"Eins", *target);
  EXPECT_EQ(host.played.size(), 2u);
}

// The expected name list groups sections by kind rather than by file order: explosion, kill,
// set-speed, then add-medikit. Find returns the last entry of a name, which is why the add-medikit
// "Doppelt" wins. The unknown UNBEKANNT section is not loaded.
TEST_F(Events, TheTableTakesKindsInOrderAndFindsTheLastOfAName) {
  host.Load(
      u"<ADDMEDIKIT_EVENT> <NAME> \"Doppelt\" <\\NAME> <\\ADDMEDIKIT_EVENT>"
      u"<KILL_EVENT> <NAME> \"Doppelt\" <\\NAME> <\\KILL_EVENT>"
      u"<SETSPEED_EVENT> <NAME> \"S\" <\\NAME> <\\SETSPEED_EVENT>"
      u"<EXPLOSION_EVENT> <NAME> \"Doppelt\" <\\NAME> <\\EXPLOSION_EVENT>"
      u"<KILL_EVENT> <NAME> \"K\" <\\NAME> <\\KILL_EVENT> <KILL_EVENT> <NAME> \"K\" <\\NAME> "
      u"<DO_KILL_EVENTS> \"0\" <\\DO_KILL_EVENTS> <\\KILL_EVENT>"
      u"<UNBEKANNT> <NAME> \"U\" <\\NAME> <\\UNBEKANNT>");
  std::vector<std::u16string> names;
  for (const auto& e : host.events.Events()) names.push_back(e->GetName());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Doppelt", u"Doppelt", u"K", u"K", u"S", u"Doppelt"}));
  EXPECT_NE(Get<AddMedikitEvent>(u"Doppelt"), nullptr) << "the later kind hides the earlier";
  ASSERT_NE(Get<KillEvent>(u"K"), nullptr);
  // Within one kind, the section later in the file comes later in the table, so its DO_KILL_EVENTS
  // of 0 is the one found.
  EXPECT_FALSE(Get<KillEvent>(u"K")->doKillEvents) << "the later one in the file";
  EXPECT_EQ(host.events.Find(nullptr), nullptr);
  EXPECT_EQ(host.Find(u"k"), nullptr) << "names are compared exactly";
  EXPECT_EQ(host.Find(u"U"), nullptr);

  // Every kind by its section name.
  for (int kind = 0; kind < 12; ++kind) EXPECT_NE(EventTable::Create(kind, nullptr, host), nullptr) << kind;
  EXPECT_EQ(EventTable::Create(12, nullptr, host), nullptr);
  host.events.Clear();
  EXPECT_EQ(host.Find(u"K"), nullptr);
  // Loading a null root adds nothing.
  host.events.Load(nullptr, host);
  EXPECT_EQ(host.events.Size(), 0u);
}

// Enter water makes a skip only for a fast rightward, downward entry. The expected speed keeps x
// halved and turns y up, halved by SPEED_CHANGE. Otherwise the speed is kept and MAX_SPEED of 30
// replaces the type's 500. In neither case do the sound or the chained Id event run.
TEST_F(Events, EnteringWaterSkipsOrSlowsWithoutSoundOrChain) {
  host.Load(
      u"<ENTER_WASSER_EVENT> <NAME> \"W\" <\\NAME> <SOUNDS> \"w.wav\" <\\SOUNDS> <EVENTS> \"Id\" <\\EVENTS>"
      u" <SPEED_CHANGE> \"0.5\" <\\SPEED_CHANGE> <TURN_SPAWNING_OFF> \"1\" <\\TURN_SPAWNING_OFF>"
      u" <MAX_SPEED> \"30\" <\\MAX_SPEED> <REIBUNG> \"7\" <\\REIBUNG> <\\ENTER_WASSER_EVENT>"
      u"<CREATE_NEW_ID_EVENT> <NAME> \"Id\" <\\NAME> <\\CREATE_NEW_ID_EVENT>");
  // 0.5235988 radians is 30 degrees. The entry speed is 200 along that direction.
  const float c30 = std::cos(0.5235988f) * 200.0f, s30 = std::sin(0.5235988f) * 200.0f;
  const struct {
    Vector2 speed;
    bool skips;
  } cases[] = {
      {{c30, s30}, true},           // rightwards and down at 30 degrees, fast enough
      {{-c30, s30}, false},         // leftwards: 150 degrees
      {{c30 / 4, s30 / 4}, false},  // too slow
      {{0.0f, 0.0f}, false},        // standing: no angle at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed.x << ", " << c.speed.y);
    auto target = Target({50.0f, 1.0f}, c.speed, u"<MAXSPEED> \"500\" <\\MAXSPEED>");
    const uint32_t id = target->GetId();
    host.events.Run(u"W", *target);
    if (c.skips) {
      EXPECT_FLOAT_EQ(target->GetSpeed()->x, c.speed.x * 0.5f);
      EXPECT_FLOAT_EQ(target->GetSpeed()->y, -c.speed.y * 0.5f);
      EXPECT_EQ(target->GetMaxSpeed(), 500.0);
    } else {
      EXPECT_EQ(*target->GetSpeed(), c.speed);
      EXPECT_EQ(target->GetMaxSpeed(), 30.0);
    }
    EXPECT_EQ(target->GetId(), id) << "nothing is chained";
  }
  EXPECT_TRUE(host.played.empty());

  // What is not a particle stops sideways.
  struct Plain final : Objekt {
    Vector2 p{0.0f, 0.0f}, s{-5.0f, 9.0f};
    Vector2* GetPosition() override { return &p; }
    Vector2* GetSize() override { return &p; }
    Vector2* GetSpeed() override { return &s; }
  } plain;
  host.events.Run(u"W", plain);
  EXPECT_EQ(plain.s, Vector2(0.0f, 9.0f));
}

// The target's type names "Sterben" as its kill event. Kill and Unkill both run it before their
// own sound, so tot.wav is heard first.
TEST_F(Events, KillAndUnkillBothFireTheTargetsKillEvent) {
  host.Load(
      u"<KILL_EVENT> <NAME> \"Kill\" <\\NAME> <SOUNDS> \"kill.wav\" <\\SOUNDS> <\\KILL_EVENT>"
      u"<UNKILL_EVENT> <NAME> \"Unkill\" <\\NAME> <SOUNDS> \"unkill.wav\" <\\SOUNDS> <\\UNKILL_EVENT>"
      u"<CREATE_NEW_ID_EVENT> <NAME> \"Sterben\" <\\NAME> <SOUNDS> \"tot.wav\" <\\SOUNDS> "
      u"<\\CREATE_NEW_ID_EVENT>");
  for (const char16_t* name : {u"Kill", u"Unkill"}) {
    host.played.clear();
    auto target = Target({50.0f, 1.0f}, {0.0f, 0.0f}, u"<EVENT_KILL> \"Sterben\" <\\EVENT_KILL>");
    host.events.Run(name, *target);
    EXPECT_TRUE(target->IsDead());
    ASSERT_EQ(host.PlayedNames().size(), 2u) << "the kill event runs inside, then the event's own sound";
    EXPECT_EQ(host.PlayedNames()[0], u"tot.wav");
    // A dead target fires nothing more; the event's own sound still plays.
    host.played.clear();
    host.events.Run(name, *target);
    EXPECT_EQ(host.PlayedNames().size(), 1u);
  }
}

// "Nebel" is no loaded type. It is reported and dropped, and PARTIKEL_PROP 3 and 1 pair with Rauch
// and Funke: 3/4 = 0.75, then 1.0.
TEST_F(Events, ParticleCreationMakesWeightedTypesAtTheTarget) {
  sim.Type(u"<NAME> \"Rauch\" <\\NAME> <GRAVITATION> \"0\" <\\GRAVITATION>");
  sim.Type(u"<NAME> \"Funke\" <\\NAME> <GRAVITATION> \"0\" <\\GRAVITATION>");
  testing::internal::CaptureStderr();
  host.Load(
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"P\" <\\NAME> <MAX_PARTIKEL> \"40\" <\\MAX_PARTIKEL>"
      u" <CENTER_CAMERA> \"1\" <\\CENTER_CAMERA> <PAUSE_OBJEKT> \"1\" <\\PAUSE_OBJEKT>"
      u" <PARTIKEL_INFOS> \"Nebel\" \"Rauch\" \"Funke\" <\\PARTIKEL_INFOS> <PARTIKEL_PROP> \"3\" \"1\" "
      u"<\\PARTIKEL_PROP> <\\PARTIKEL_CREATE_EVENT>"
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"Leer\" <\\NAME> <SOUNDS> \"leer.wav\" <\\SOUNDS> "
      u"<PARTIKEL_INFOS> \"Rauch\" <\\PARTIKEL_INFOS> <\\PARTIKEL_CREATE_EVENT>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "events.evt: event \"P\": names no particle type \"Nebel\"\n");
  auto* p = Get<PartikelCreateEvent>(u"P");
  ASSERT_NE(p, nullptr);
  // The unknown name is dropped and the first weight belongs to the first type found.
  ASSERT_EQ(p->types.size(), 2u);
  EXPECT_EQ(p->types[0]->name, u"Rauch");
  EXPECT_EQ(p->weights, (std::vector<double>{0.75, 1.0}));

  // MAX_PARTIKEL 40 gives exactly 40 particles, all at the target's position. With a 3:1
  // weighting, Rauch is expected strictly between 20 and 40.
  auto target = Target({30.0f, 1.0f});
  host.events.Run(u"P", *target);
  ASSERT_EQ(sim.list.GetCount(), 40u);
  size_t smoke = 0;
  std::vector<uint32_t> ids;
  for (const auto& made : sim.list.MainList()) {
    EXPECT_EQ(*made->GetPosition(), Vector2(30.0f, 1.0f));
    smoke += made->GetInfo()->name == u"Rauch" ? 1 : 0;
    ids.push_back(made->GetId());
  }
  EXPECT_GT(smoke, 20u);
  EXPECT_LT(smoke, 40u);
  // CENTER_CAMERA and PAUSE_OBJEKT each record every new id in the order the list holds them.
  EXPECT_EQ(host.followed, ids) << "the camera follows each";
  EXPECT_EQ(host.held, ids) << "and the turn waits for each";

  // No count, no particles; the sound still plays.
  host.events.Run(u"Leer", *target);
  EXPECT_EQ(sim.list.GetCount(), 40u);
  EXPECT_EQ(host.PlayedNames(), std::vector<std::u16string>{u"leer.wav"});
}

TEST_F(Events, LookOnlyTypesChangeNothingOfTheGameAndTheTypesThatReachFurtherTakeTheirMakersWithThem) {
  // Expected flags per type. Types that change the ground (CHANGES_EBENE), have PARTIKELTYP 2,
  // check teleporters, cannot be deleted, or lead through any event to an explosion, a new id or a
  // camera follow are not look-only. Kill and enter-water events alone keep a type look-only, and
  // so do unknown event names. lookOnlyChildren is false only where a PARTIKEL_INFOS type,
  // directly or through another type it makes, is not look-only.
  const struct {
    const char16_t* name;
    const char16_t* keys;
    bool lookOnly;
    bool lookOnlyChildren;
  } cases[] = {
      {u"Plain", u"", true, true},
      {u"Settles", u"<CHANGES_EBENE> \"1\" <\\CHANGES_EBENE>", false, true},
      {u"Fields", u"<PARTIKELTYP> \"2\" <\\PARTIKELTYP>", false, true},
      {u"Gates", u"<CHECK_TELEPORTER> \"1\" <\\CHECK_TELEPORTER>", false, true},
      {u"Kept", u"<CAN_BE_DELETED> \"0\" <\\CAN_BE_DELETED>", false, true},
      {u"Drop",
       u"<EVENT_ENTER_WASSSER> \"Kill\" <\\EVENT_ENTER_WASSSER><EVENT_COLLIDE> \"Water\" <\\EVENT_COLLIDE>",
       true, true},
      {u"Unknown", u"<EVENT_KILL> \"Nowhere\" <\\EVENT_KILL>", true, true},
      {u"Shell", u"<EVENT_KILL> \"Boom\" <\\EVENT_KILL>", false, true},
      {u"KilledIntoBoom", u"<EVENT_COLLIDE> \"KillThenBoom\" <\\EVENT_COLLIDE>", false, true},
      {u"Renamed", u"<EVENT_CREATE> \"NewId\" <\\EVENT_CREATE>", false, true},
      {u"Puffs", u"<EVENT_DELETE> \"Puff\" <\\EVENT_DELETE>", true, true},
      {u"Followed", u"<EVENT_DELETE> \"Follow\" <\\EVENT_DELETE>", false, true},
      {u"Trail", u"<PARTIKEL_INFOS> \"Plain\" \"Puffs\" <\\PARTIKEL_INFOS>", true, true},
      {u"ShellWithTrail",
       u"<EVENT_KILL> \"Boom\" <\\EVENT_KILL><PARTIKEL_INFOS> \"Plain\" <\\PARTIKEL_INFOS>", false, true},
      {u"Mixed", u"<PARTIKEL_INFOS> \"Plain\" \"Settles\" <\\PARTIKEL_INFOS>", false, false},
      // Fall with what they make.
      {u"MakesMixed", u"<PARTIKEL_INFOS> \"Mixed\" <\\PARTIKEL_INFOS>", false, false},
      {u"PuffsMixed", u"<EVENT_DELETE> \"PuffMixed\" <\\EVENT_DELETE>", false, true},
  };
  for (const auto& c : cases) sim.Type(std::u16string(u"<NAME> \"") + c.name + u"\" <\\NAME>" + c.keys);
  host.Load(
      u"<EXPLOSION_EVENT> <NAME> \"Boom\" <\\NAME> <\\EXPLOSION_EVENT>"
      u"<ENTER_WASSER_EVENT> <NAME> \"Water\" <\\NAME> <\\ENTER_WASSER_EVENT>"
      u"<KILL_EVENT> <NAME> \"Kill\" <\\NAME> <\\KILL_EVENT>"
      u"<KILL_EVENT> <NAME> \"KillThenBoom\" <\\NAME> <EVENTS> \"Kill\" \"Boom\" <\\EVENTS> <\\KILL_EVENT>"
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"Puff\" <\\NAME> <EVENTS> \"Kill\" <\\EVENTS>"
      u" <MAX_PARTIKEL> \"2\" <\\MAX_PARTIKEL> <PARTIKEL_INFOS> \"Plain\" \"Drop\" <\\PARTIKEL_INFOS>"
      u"<\\PARTIKEL_CREATE_EVENT>"
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"Follow\" <\\NAME> <CENTER_CAMERA> \"1\" <\\CENTER_CAMERA>"
      u" <MAX_PARTIKEL> \"2\" <\\MAX_PARTIKEL> <PARTIKEL_INFOS> \"Plain\" <\\PARTIKEL_INFOS>"
      u"<\\PARTIKEL_CREATE_EVENT>"
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"PuffMixed\" <\\NAME>"
      u" <MAX_PARTIKEL> \"2\" <\\MAX_PARTIKEL> <PARTIKEL_INFOS> \"MakesMixed\" <\\PARTIKEL_INFOS>"
      u"<\\PARTIKEL_CREATE_EVENT>"
      u"<CREATE_NEW_ID_EVENT> <NAME> \"NewId\" <\\NAME> <\\CREATE_NEW_ID_EVENT>");
  // The marks depend on both the types and the events, so this runs after both are loaded.
  host.events.MarkLookOnlyTypes(sim.list);
  for (const auto& c : cases) {
    const PartikelInfo* type = sim.list.FindInfo(c.name);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->lookOnly, c.lookOnly) << platform::U16ToUtf8(c.name);
    EXPECT_EQ(type->lookOnlyChildren, c.lookOnlyChildren) << platform::U16ToUtf8(c.name);
  }
}

// Rauch is gravity-free with a random start angle from 0 to 360. Erde changes the ground, so it
// counts for the game.
TEST_F(Events, LooksAreMadeWithDrawsAndIdsOfTheirOwnOrNotAtAll) {
  sim.Type(
      u"<NAME> \"Rauch\" <\\NAME> <GRAVITATION> \"0\" <\\GRAVITATION> <INIT_ROATION> \"0\" \"360\" "
      u"<\\INIT_ROATION>");
  sim.Type(u"<NAME> \"Erde\" <\\NAME> <CHANGES_EBENE> \"1\" <\\CHANGES_EBENE>");
  host.Load(
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"Puff\" <\\NAME> <MAX_PARTIKEL> \"5\" <\\MAX_PARTIKEL>"
      u" <PARTIKEL_INFOS> \"Rauch\" <\\PARTIKEL_INFOS> <\\PARTIKEL_CREATE_EVENT>"
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"Both\" <\\NAME> <MAX_PARTIKEL> \"20\" <\\MAX_PARTIKEL>"
      u" <PARTIKEL_INFOS> \"Rauch\" \"Erde\" <\\PARTIKEL_INFOS> <\\PARTIKEL_CREATE_EVENT>"
      u"<PARTIKEL_CREATE_EVENT> <NAME> \"Follow\" <\\NAME> <CENTER_CAMERA> \"1\" <\\CENTER_CAMERA>"
      u" <MAX_PARTIKEL> \"2\" <\\MAX_PARTIKEL> <PARTIKEL_INFOS> \"Rauch\" <\\PARTIKEL_INFOS>"
      u"<\\PARTIKEL_CREATE_EVENT>");
  host.events.MarkLookOnlyTypes(sim.list);
  auto target = Target({30.0f, 1.0f});
  // What the game's draws and ids come to after the events, with and without looks made.
  struct Run {
    uint32_t state;
    uint32_t nextId;
    std::vector<double> lookAngles;
    std::vector<std::u16string> game;
  };
  // Each run starts from the same empty list, look seed 5, game seed 77 and next id 1000. It then
  // records the game generator's state, the next id, the angles of look particles and the type
  // names of game particles.
  auto run = [&](bool looks, const char16_t* event) {
    sim.list.Clear();
    sim.list.SetLooksSimulated(looks);
    sim.list.SeedLooks(5);
    platform::SRand(77);
    Objekt::SetNextId(1000);
    host.events.Run(event, *target);
    Run r{platform::RandState(), Objekt::PeekNextId(), {}, {}};
    for (const auto& p : sim.list.LookList()) {
      EXPECT_TRUE(p->IsLook());
      // Look particles draw their ids from the separate range starting at kApartIdBase.
      EXPECT_GE(p->GetId(), Objekt::kApartIdBase);
      EXPECT_EQ(p->GetInfo()->name, u"Rauch");
      r.lookAngles.push_back(p->GetAngle());
    }
    for (const auto& p : sim.list.MainList()) r.game.push_back(p->GetInfo()->name);
    return r;
  };
  for (const char16_t* event : {u"Puff", u"Both"}) {
    SCOPED_TRACE(platform::U16ToUtf8(event));
    // The third run repeats the first, to show that look angles come from the look seed alone.
    const Run seen = run(true, event), unseen = run(false, event), again = run(true, event);
    EXPECT_EQ(seen.state, unseen.state) << "the game draws the same";
    EXPECT_EQ(seen.nextId, unseen.nextId) << "and numbers its objects the same";
    EXPECT_EQ(seen.game, unseen.game);
    EXPECT_FALSE(seen.lookAngles.empty());
    EXPECT_TRUE(unseen.lookAngles.empty()) << "nobody looks: no look is made";
    EXPECT_EQ(again.lookAngles, seen.lookAngles) << "the looks' draws start from their seed";
  }
  // The particles of the mixed event that count for the game are made and drawn as before.
  EXPECT_FALSE(run(false, u"Both").game.empty());

  // What the camera follows counts for the game, whatever its type.
  host.followed.clear();
  // With looks off, Follow still makes both Rauch particles as game particles and follows each.
  const Run followed = run(false, u"Follow");
  EXPECT_EQ(followed.game, (std::vector<std::u16string>{u"Rauch", u"Rauch"}));
  EXPECT_EQ(host.followed.size(), 2u);
}

// After a new id, the list finds the particle under it and no longer under the old one.
TEST_F(Events, NewIdIsFoundUnderItInTheList) {
  host.Load(u"<CREATE_NEW_ID_EVENT> <NAME> \"Id\" <\\NAME> <\\CREATE_NEW_ID_EVENT>");
  Partikel* p = sim.Add(sim.Type(u""), {1.0f, 1.0f});
  const uint32_t old = p->GetId();
  const uint32_t next = Objekt::PeekNextId();
  host.events.Run(u"Id", *p);
  EXPECT_EQ(p->GetId(), next);
  EXPECT_EQ(sim.list.FindById(next), p);
  EXPECT_EQ(sim.list.FindById(old), nullptr);
}

// Both worms receive the effect, including the one at 190, past RADIUS's far distance of 120. The
// particle at (5,1) is not a worm and is not among the recorded persons.
TEST_F(Events, PoisonAndRenderEffectsReachEveryPersonAndMayKillTheSource) {
  host.Load(
      u"<GIFT_EVENT> <NAME> \"Gas\" <\\NAME> <KILL_SRC> \"1\" <\\KILL_SRC> <GIFT_SCHADEN> \"15\" \"5\" \"0\" "
      u"\"90\" "
      u"<\\GIFT_SCHADEN> <DAUER> \"3\" <\\DAUER> <\\GIFT_EVENT>"
      u"<RENDEREFFECT_EVENT> <NAME> \"Rausch\" <\\NAME> <RADIUS> \"1\" \"0.4\" \"0\" \"120\" <\\RADIUS>"
      u" <REDNEREFFECT_ISTANZEN> \"WOBBLE\" \"BLUR\" <\\REDNEREFFECT_ISTANZEN> <\\RENDEREFFECT_EVENT>");
  SpyWorm& near = host.AddWorm({40.0f, 1.0f});
  SpyWorm& far = host.AddWorm({190.0f, 1.0f});
  sim.Add(sim.Type(u""), {5.0f, 1.0f});
  auto target = Target({50.0f, 1.0f});

  host.events.Run(u"Rausch", *target);
  EXPECT_FALSE(target->IsDead()) << "without KILL_SRC";
  for (SpyWorm* w : {&near, &far}) {
    ASSERT_EQ(w->effects.size(), 1u) << "the worm weighs the distance itself";
    // The centre is the target's position, (50,1).
    EXPECT_EQ(w->effects[0].centre, Vector2(50.0f, 1.0f));
    EXPECT_EQ(w->effects[0].names, (std::vector<std::u16string>{u"WOBBLE", u"BLUR"}));
    EXPECT_EQ(w->effects[0].ramp.farDistance, 120.0);
  }
  host.events.Run(u"Gas", *target);
  for (SpyWorm* w : {&near, &far}) {
    ASSERT_EQ(w->poisons.size(), 1u);
    EXPECT_EQ(w->poisons[0].rounds, 3);
    // GIFT_SCHADEN's first value becomes nearValue, and DAUER becomes the rounds.
    EXPECT_EQ(w->poisons[0].ramp.nearValue, 15.0);
  }
  // KILL_SRC kills the target that ran the event.
  EXPECT_TRUE(target->IsDead());
}

// Fest normalizes (3,4) to (0.6,0.8) and scales it by the target's own speed length 10, giving
// (6,8). Spanne draws points on the segment from (0,-100) to (10,-200), where y = -100 - 10x with
// x in [0,10]. Null has no vectors and stays (0,0).
TEST_F(Events, SetSpeedBetweenTwoVectors) {
  host.Load(
      u"<SETSPEED_EVENT> <NAME> \"Fest\" <\\NAME> <SPEED_0> \"3\" \"4\" <\\SPEED_0> <SPEED_1> \"3\" \"4\" "
      u"<\\SPEED_1>"
      u"<NORMALIZE> \"1\" <\\NORMALIZE> <USESRCSPEED> \"1\" <\\USESRCSPEED> <\\SETSPEED_EVENT>"
      u"<SETSPEED_EVENT> <NAME> \"Spanne\" <\\NAME> <SPEED_0> \"0\" \"-100\" <\\SPEED_0> <SPEED_1> \"10\" "
      u"\"-200\" "
      u"<\\SPEED_1> <\\SETSPEED_EVENT>"
      u"<SETSPEED_EVENT> <NAME> \"Null\" <\\NAME> <NORMALIZE> \"1\" <\\NORMALIZE> <\\SETSPEED_EVENT>");
  auto target = Target({50.0f, 1.0f}, {0.0f, 10.0f});
  host.events.Run(u"Fest", *target);
  EXPECT_NEAR(target->GetSpeed()->x, 6.0f, 1e-5f);
  EXPECT_NEAR(target->GetSpeed()->y, 8.0f, 1e-5f);
  for (int i = 0; i < 20; ++i) {
    host.events.Run(u"Spanne", *target);
    const Vector2 v = *target->GetSpeed();
    EXPECT_NEAR(v.y, -100.0f - 10.0f * v.x, 1e-3f) << "on the line between the two";
    EXPECT_GE(v.x, 0.0f);
    EXPECT_LE(v.x, 10.0f);
  }
  host.events.Run(u"Null", *target);
  EXPECT_EQ(*target->GetSpeed(), Vector2(0.0f, 0.0f)) << "a zero vector has no direction";
}

// ANZAHL_MUN with one value is reported, and that entry keeps its default range, 1 to 2. PROP 1
// and 3 give running weights 0.25 and 1.0.
TEST_F(Events, CratesGoToTheFirstWormThatHoldsThem) {
  testing::internal::CaptureStderr();
  host.Load(
      u"<ADDMUNI_EVENT> <NAME> \"Muni\" <\\NAME> <SOUNDS> \"p.wav\" <\\SOUNDS> <KILL_SRC> \"1\" <\\KILL_SRC>"
      u" <ANZAHL> \"3\" \"3\" <\\ANZAHL>"
      u" <MUNI> <NAME_WAFFE> \"Bazooka\" <\\NAME_WAFFE> <ANZAHL_MUN> \"2\" \"4\" <\\ANZAHL_MUN> <PROP> \"1\" "
      u"<\\PROP> "
      u"<\\MUNI>"
      u" <MUNI> <NAME_WAFFE> \"Gibtsnicht\" <\\NAME_WAFFE> <ANZAHL_MUN> \"1\" <\\ANZAHL_MUN> <PROP> \"3\" "
      u"<\\PROP> "
      u"<\\MUNI> <\\ADDMUNI_EVENT>"
      u"<ADDMEDIKIT_EVENT> <NAME> \"Medi\" <\\NAME> <KILL_SRC> \"1\" <\\KILL_SRC> <HEALTH> \"25\" \"50\" "
      u"<\\HEALTH>"
      u" <ANZ_RUNDEN> \"2\" <\\ANZ_RUNDEN> <HEALS_GIFT> \"1\" <\\HEALS_GIFT> <HEALS_SOFORT> \"0\" "
      u"<\\HEALS_SOFORT> "
      u"<\\ADDMEDIKIT_EVENT>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "events.evt: event \"Muni\": needs two numbers; the default stands for \"ANZAHL_MUN\"\n");
  host.weapons = {u"Bazooka"};
  auto* muni = Get<AddMunEvent>(u"Muni");
  ASSERT_EQ(muni->entries.size(), 2u);
  EXPECT_EQ(muni->entries[0].weight, 0.25);
  EXPECT_EQ(std::make_pair(muni->entries[1].minimum, muni->entries[1].maximum), std::make_pair(1, 2));

  // Nobody there: the crate stays, silent.
  SpyWorm& away = host.AddWorm({150.0f, 1.0f});
  auto crate = Target({50.0f, 1.0f});
  host.events.Run(u"Muni", *crate);
  host.events.Run(u"Medi", *crate);
  EXPECT_FALSE(crate->IsDead());
  EXPECT_TRUE(host.ammo.empty());
  EXPECT_TRUE(host.played.empty());
  EXPECT_TRUE(away.heals.empty());

  // Both worms are within 10 of the crate. Every request in this test names first's id, the first
  // added of the two.
  SpyWorm& first = host.AddWorm({52.0f, 1.0f});
  SpyWorm& second = host.AddWorm({48.0f, 1.0f});
  testing::internal::CaptureStderr();
  host.events.Run(u"Muni", *crate);
  EXPECT_TRUE(crate->IsDead());
  // ANZAHL 3 to 3 yields three requests. Bazooka rounds come from ANZAHL_MUN 2 to 4.
  ASSERT_EQ(host.ammo.size(), 3u) << "ANZAHL picks";
  for (const auto& [weapon, worm, rounds] : host.ammo) {
    EXPECT_EQ(worm, first.GetId());
    if (weapon == u"Bazooka") {
      EXPECT_GE(rounds, 2);
      EXPECT_LE(rounds, 4);
    }
  }
  auto again = Target({50.0f, 1.0f});
  // The unknown weapon is requested again over five runs, yet reported only once.
  for (int i = 0; i < 5; ++i) host.events.Run(u"Muni", *again);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "events.evt: event \"Muni\": names no weapon \"Gibtsnicht\"\n") << "once";
  EXPECT_EQ(host.PlayedNames().front(), u"p.wav");

  auto kit = Target({50.0f, 1.0f});
  // HEALTH 25 to 50 draws the amount. HEALS_GIFT gives cures, ANZ_RUNDEN gives 2 rounds, and
  // HEALS_SOFORT 0 gives not immediate.
  host.events.Run(u"Medi", *kit);
  EXPECT_TRUE(kit->IsDead());
  ASSERT_EQ(first.heals.size(), 1u);
  EXPECT_TRUE(second.heals.empty());
  EXPECT_GE(first.heals[0].amount, 25.0);
  EXPECT_LE(first.heals[0].amount, 50.0);
  EXPECT_TRUE(first.heals[0].cures);
  EXPECT_EQ(first.heals[0].rounds, 2);
  EXPECT_FALSE(first.heals[0].immediate);
}
