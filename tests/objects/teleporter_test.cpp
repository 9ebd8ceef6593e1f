// Teleporter gates on a small world: loading the types, groups and their colours, the reach,
// the lockout of objects that just came through, the rest after a teleport and the random
// choice of the partner.
#include "objects/fields/teleporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "objects/fields/teleporterliste.h"
#include "particle_fixture.h"

namespace {

using particle_test::Sim;

// Objects by id, as the game-wide object finds them.
struct Finder final : ObjectFinder {
  // Thing adds every particle it makes here, so a gate holding an object's id can resolve it to
  // the object and its position; tests clear the list after killing a thing so the id no longer
  // resolves.
  std::vector<Objekt*> objects;
  // Linear scan that returns the first object with a matching id, or null when none matches.
  Objekt* FindObject(uint32_t id) const override {
    for (Objekt* o : objects)
      if (o->GetId() == id) return o;
    return nullptr;
  }
  // Returns null both for an unknown id and for an object that has no position.
  Vector2* FindObjectPosition(uint32_t id) const override {
    Objekt* o = FindObject(id);
    return o ? o->GetPosition() : nullptr;
  }
};

// An open world with a floor at y 90.
std::vector<std::string> Floor() {
  // 100 rows of 400 open cells; rows 90 to 99 are solid, so row 90 is the top of the floor and a
  // gate resting on it has its foot near y 89.
  std::vector<std::string> art(100, std::string(400, '.'));
  for (int y = 90; y < 100; ++y) art[size_t(y)] = std::string(400, '#');
  return art;
}

class Gates : public ::testing::Test {
 protected:
  // The finder and the gate list are wired into the services before any type is read. The body
  // type gives gates a 20 by 40 size and a create event. The walker has no gravity, so things stay
  // exactly where they are put.
  Gates() : sim(Floor()) {
    sim.services.objects = &finder;
    sim.services.teleporters = &gates;
    body = &sim.Type(
        u"<NAME> \"Tor\" <\\NAME> <COLLISION_EBENE> \"1\" <\\COLLISION_EBENE>"
        u"<REIBUNG_COLLISION> \"1\" <\\REIBUNG_COLLISION> <SIZE> \"20\" \"40\" \"0\" \"0\" <\\SIZE>"
        u"<EVENT_CREATE> \"Erschaffen\" <\\EVENT_CREATE>");
    walker = &sim.Type(u"<NAME> \"Ding\" <\\NAME> <GRAVITATION> \"0\" <\\GRAVITATION>");
  }

  // Only the particle list is given as a source; the other three sources are null, so gate types
  // can only name particle types already in sim.list.
  void Load(std::u16string_view body) {
    auto root = ParseBody(body, u"TELEPORTER");
    gates.Load(root.get(), LoadSources{&sim.list, nullptr, nullptr, nullptr});
  }
  // A gate of the named type with its foot at p and its size set, pending.
  Teleporter* Put(const std::u16string& name, Vector2 p) {
    // Gates placed pending one after another form one group: they share a pair colour and are
    // linked with each other until CommitPending closes the group.
    auto gate = gates.Place(&name);
    EXPECT_NE(gate, nullptr);
    gate->SetPosition(p);
    *gate->GetSize() = Vector2(20.0f, 40.0f);
    return gates.AddPending(std::move(gate));
  }
  // Every thing is registered with the finder, so gates can look it up by id while it is
  // remembered.
  Partikel* Thing(Vector2 p) {
    Partikel* t = sim.Add(*walker, p);
    finder.objects.push_back(t);
    return t;
  }

  Sim sim;
  Finder finder;
  TeleporterListe gates;
  const PartikelInfo* body = nullptr;
  const PartikelInfo* walker = nullptr;
};

// Of the five records, "Unbekannt" names no known particle type and "Ohne" names none, leaving
// Beamer, the unnamed one and Sofort. Beamer's reach is 40 times 40 and it rests 1 s; the unnamed
// one has one reach value and an empty time-out; Sofort gives no time-out.
constexpr char16_t kTwoTypes[] =
    u"<COLORS> \"FFFF0000\" \"FF0000FF\" <\\COLORS>"
    u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <NAME> \"Beamer\" <\\NAME>"
    u"  <MAX_DIST> \"40\" \"40\" <\\MAX_DIST> <TIME_OUT> \"1\" <\\TIME_OUT> <USE_PHYSIK> \"0\" "
    u"<\\USE_PHYSIK> <\\TELEPORTER>"
    u"<TELEPORTER> <PARTIKEL_INFO> \"Unbekannt\" <\\PARTIKEL_INFO> <NAME> \"Geist\" <\\NAME> <\\TELEPORTER>"
    u"<TELEPORTER> <NAME> \"Ohne\" <\\NAME> <\\TELEPORTER>"
    u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <MAX_DIST> \"40\" <\\MAX_DIST>"
    u"  <TIME_OUT> <\\TIME_OUT> <\\TELEPORTER>"
    u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <NAME> \"Sofort\" <\\NAME>"
    u"  <USE_PHYSIK> \"0\" <\\USE_PHYSIK> <\\TELEPORTER>";

TEST_F(Gates, LoadsTypesOfKnownParticleTypesQuietlyWithTheirDefaults) {
  Load(kTwoTypes);
  ASSERT_EQ(gates.GetTypes().size(), 3u);  // the unknown type and the one without a type are skipped
  const Teleporter& beamer = *gates.GetTypes()[0];
  EXPECT_EQ(beamer.GetName(), u"Beamer");
  // 40 times 40 gives 1600, a squared distance.
  EXPECT_DOUBLE_EQ(beamer.GetMaxDistance(), 1600.0);
  EXPECT_DOUBLE_EQ(beamer.GetTimeOut(), 1.0);
  EXPECT_FALSE(beamer.UsesPhysics());
  const Teleporter& unnamed = *gates.GetTypes()[1];
  EXPECT_EQ(unnamed.GetName(), u"UNNAMED_TRANSPORTER");
  EXPECT_DOUBLE_EQ(unnamed.GetMaxDistance(), Teleporter::kDefaultMaxDistance);  // one value: absent
  EXPECT_DOUBLE_EQ(unnamed.GetTimeOut(), 0.0);
  EXPECT_TRUE(unnamed.UsesPhysics());
  EXPECT_EQ(unnamed.GetPairColour(), Teleporter::kDefaultPairColour);
  // The colours keep the order they have in the file.
  EXPECT_EQ(gates.GetColours(), (std::vector<Argb>{0xFFFF0000, 0xFF0000FF}));
  // Types are templates: the body type's create event does not fire for them.
  EXPECT_TRUE(sim.events.runs.empty());

  const std::u16string beamerName = u"Beamer", missing = u"Keiner";
  // Place copies the type by name: the copy gets the "_Copy" suffix, a new id and the type's
  // values. An unknown name or a null name gives null.
  auto gate = gates.Place(&beamerName);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->GetName(), u"Beamer_Copy");
  EXPECT_NE(gate->GetId(), beamer.GetId());
  EXPECT_DOUBLE_EQ(gate->GetMaxDistance(), 1600.0);
  EXPECT_EQ(gates.Place(&missing), nullptr);
  EXPECT_EQ(gates.Place(nullptr), nullptr);
}

TEST_F(Gates, EachGroupTakesTheNextColourAndItsGatesAreLinkedWithEachOther) {
  Load(kTwoTypes);
  const std::u16string name = u"Beamer";
  std::vector<Argb> colours;
  // Three groups of three gates: each gate is linked with the other two of its group but never
  // with itself.
  for (int group = 0; group < 3; ++group) {
    Teleporter* a = Put(name, {50.0f, 90.0f});
    Teleporter* b = Put(name, {150.0f, 90.0f});
    Teleporter* c = Put(name, {250.0f, 90.0f});
    EXPECT_EQ(a->GetPairColour(), b->GetPairColour());
    EXPECT_EQ(b->GetPairColour(), c->GetPairColour());
    for (Teleporter* g : {a, b, c}) {
      EXPECT_EQ(g->GetLinked().size(), 2u);
      EXPECT_EQ(std::count(g->GetLinked().begin(), g->GetLinked().end(), g), 0);
    }
    colours.push_back(a->GetPairColour());
    // Committing closes the group, so the next Put starts a new group with the next colour.
    gates.CommitPending();
  }
  // With two colours the third group wraps around to the first colour.
  EXPECT_EQ(colours, (std::vector<Argb>{0xFFFF0000, 0xFF0000FF, 0xFFFF0000}));
  EXPECT_EQ(gates.GetPlaced().size(), 9u);
  // Groups are not linked with one another.
  EXPECT_EQ(std::count(gates.GetPlaced()[0]->GetLinked().begin(), gates.GetPlaced()[0]->GetLinked().end(),
                       gates.GetPlaced()[3].get()),
            0);

  // Linking a pair that is already linked, or linking with null, adds nothing; the count stays 2.
  Teleporter::Link(gates.GetPlaced()[0].get(), gates.GetPlaced()[1].get());  // already linked
  Teleporter::Link(gates.GetPlaced()[0].get(), nullptr);
  EXPECT_EQ(gates.GetPlaced()[0]->GetLinked().size(), 2u);
}

TEST_F(Gates, WithoutColoursGroupsTakeTheDefaultColour) {
  Load(u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <NAME> \"T\" <\\NAME> <\\TELEPORTER>");
  // With no COLORS entry, every group takes 0xFFFF7F7F, before and after a commit.
  EXPECT_EQ(Put(u"T", {50.0f, 90.0f})->GetPairColour(), 0xFFFF7F7F);
  gates.CommitPending();
  EXPECT_EQ(Put(u"T", {50.0f, 90.0f})->GetPairColour(), 0xFFFF7F7F);
}

TEST_F(Gates, AnObjectThatCameThroughIsNotSentBackUntilItHasLeftTheReach) {
  Load(kTwoTypes);
  Teleporter* a = Put(u"Beamer", {50.0f, 90.0f});
  Teleporter* b = Put(u"Beamer", {300.0f, 90.0f});
  gates.CommitPending();
  // The centre is the foot raised by half the height: (50, 90) minus 20 gives (50, 70).
  Partikel* thing = Thing({50.0f, 75.0f});  // 5 below a's centre (50, 70)

  // The thing lands on the partner's centre. Both gates then rest and remember the thing's id.
  gates.TryTeleport(*thing);
  EXPECT_EQ(*thing->GetPosition(), Vector2(300.0f, 70.0f));  // b's centre
  EXPECT_FALSE(a->IsReady());
  EXPECT_FALSE(b->IsReady());
  EXPECT_EQ(a->GetRecentIds(), std::vector<uint32_t>{thing->GetId()});
  EXPECT_EQ(b->GetRecentIds(), std::vector<uint32_t>{thing->GetId()});

  // Both rest for the time-out, then are ready; the thing still stands in b's reach.
  for (int i = 0; i < 101; ++i) gates.Update(0.01);
  EXPECT_TRUE(a->IsReady());
  EXPECT_TRUE(b->IsReady());
  gates.TryTeleport(*thing);
  EXPECT_EQ(*thing->GetPosition(), Vector2(300.0f, 70.0f));

  // Out of b's reach (measured from its foot), b forgets it; back in, it goes to a.
  *thing->GetPosition() = Vector2(300.0f, 20.0f);
  gates.Update(0.01);
  EXPECT_TRUE(b->GetRecentIds().empty());
  *thing->GetPosition() = Vector2(300.0f, 70.0f);
  gates.TryTeleport(*thing);
  EXPECT_EQ(*thing->GetPosition(), Vector2(50.0f, 70.0f));
}

TEST_F(Gates, ReachIsTheProductOfTheTwoValuesAroundTheCentre) {
  Load(kTwoTypes);
  Put(u"Beamer", {50.0f, 90.0f});
  Put(u"Beamer", {300.0f, 90.0f});
  gates.CommitPending();
  const struct {
    Vector2 at;
    bool taken;
  } cases[] = {
      {{89.9f, 70.0f}, true}, {{90.0f, 70.0f}, false},  // 40 from the centre is outside
      {{50.0f, 31.0f}, true}, {{50.0f, 110.5f}, false}, {{50.0f, 90.0f}, true},  // the foot is 20 below
  };
  for (const auto& c : cases) {
    // Each case takes a fresh id, 1000 plus its index, so no gate still remembers it.
    Objekt::SetNextId(1000 + uint32_t(&c - cases));
    Partikel* thing = Thing(c.at);
    gates.TryTeleport(*thing);
    EXPECT_EQ(thing->GetPosition()->x == 300.0f, c.taken) << c.at.x << ", " << c.at.y;
    // Let both gates and the thing forget each other.
    thing->Kill(nullptr, 0);
    finder.objects.clear();
    for (int i = 0; i < 101; ++i) gates.Update(0.01);
  }
}

TEST_F(Gates, ALoneGateOrARestingPartnerTakesNothingAndTimeOutZeroIsReadyNextFrame) {
  Load(kTwoTypes);
  // A gate alone in its group has no partner, so nothing is moved.
  Teleporter* lone = Put(u"Sofort", {50.0f, 90.0f});
  gates.CommitPending();
  Partikel* thing = Thing({50.0f, 70.0f});
  gates.TryTeleport(*thing);
  EXPECT_EQ(*thing->GetPosition(), Vector2(50.0f, 70.0f));
  EXPECT_TRUE(lone->GetLinked().empty());

  // These two form a new group; the lone gate stays unlinked from them.
  Teleporter* a = Put(u"Sofort", {150.0f, 90.0f});
  Teleporter* b = Put(u"Sofort", {250.0f, 90.0f});
  gates.CommitPending();
  *thing->GetPosition() = Vector2(150.0f, 70.0f);
  EXPECT_TRUE(a->TryTeleport(*thing));
  EXPECT_EQ(*thing->GetPosition(), Vector2(250.0f, 70.0f));
  // Sofort gates are ready again after a single 0.01 update.
  gates.Update(0.01);
  EXPECT_TRUE(a->IsReady());
  EXPECT_TRUE(b->IsReady());

  Teleporter* c = Put(u"Beamer", {50.0f, 90.0f});
  Teleporter* d = Put(u"Beamer", {350.0f, 90.0f});
  gates.CommitPending();
  Partikel* other = Thing({350.0f, 70.0f});
  Partikel* third = Thing({50.0f, 70.0f});
  // d sends the thing to c, so c rests for Beamer's 1 s and refuses the third thing.
  EXPECT_TRUE(d->TryTeleport(*other));
  EXPECT_FALSE(c->IsReady());
  EXPECT_FALSE(c->TryTeleport(*third));  // c rests
  EXPECT_EQ(*third->GetPosition(), Vector2(50.0f, 70.0f));
}

TEST_F(Gates, APartnerIsChosenAtRandomAmongTheReadyOnesTheSameForTheSameSeed) {
  Load(kTwoTypes);
  auto run = [&](uint32_t seed) {
    gates.Clear();
    Teleporter* a = Put(u"Sofort", {50.0f, 90.0f});
    Put(u"Sofort", {150.0f, 90.0f});
    Put(u"Sofort", {250.0f, 90.0f});
    gates.CommitPending();
    // The seed is set after placing, so only the partner draws use it; re-running with seed 7 must
    // repeat all 40 targets.
    platform::SRand(seed);
    std::vector<float> targets;
    for (int i = 0; i < 40; ++i) {
      Partikel* thing = Thing({50.0f, 70.0f});
      EXPECT_TRUE(a->TryTeleport(*thing));
      targets.push_back(thing->GetPosition()->x);
      // Killing each thing and running one update leaves all three Sofort gates ready for the next
      // draw.
      thing->Kill(nullptr, 0);
      gates.Update(0.01);
    }
    return targets;
  };
  const std::vector<float> first = run(7);
  EXPECT_EQ(run(7), first);
  std::map<float, int> counts;
  for (float x : first) ++counts[x];
  // Only x 150 and 250 appear: a is never its own partner.
  EXPECT_EQ(counts.size(), 2u);  // never a itself, both partners over 40 draws
  EXPECT_GT(counts[150.0f], 5);
  EXPECT_GT(counts[250.0f], 5);

  // With the other partners resting, the one ready partner is taken every time.
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    gates.Clear();
    platform::SRand(seed);
    std::vector<Teleporter*> g;
    for (float x : {50.0f, 150.0f, 250.0f, 350.0f}) g.push_back(Put(u"Beamer", {x, 90.0f}));
    gates.CommitPending();
    Partikel* blocker = Thing({350.0f, 70.0f});
    // g[3] and the partner it picked now rest, leaving two ready among g[0] to g[2]. From one of
    // them the other is then the only ready partner.
    ASSERT_TRUE(g[3]->TryTeleport(*blocker));  // the last gate and its target rest now
    std::vector<Teleporter*> ready;
    for (int k = 0; k < 3; ++k)
      if (g[size_t(k)]->IsReady()) ready.push_back(g[size_t(k)]);
    ASSERT_EQ(ready.size(), 2u);
    Partikel* thing = Thing(ready[0]->GetCentre());
    EXPECT_TRUE(ready[0]->TryTeleport(*thing));
    EXPECT_EQ(*thing->GetPosition(), ready[1]->GetCentre());
  }
}

TEST_F(Gates, GatesWithPhysicsFallToTheGroundAndClearTakesPendingGatesToo) {
  Load(u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <NAME> \"T\" <\\NAME> <\\TELEPORTER>");
  const std::u16string name = u"T";
  auto gate = gates.Place(&name);
  // Unlike Put, the size is not set here, so it comes from the body type. The gate uses physics by
  // default and falls from y 20.
  gate->SetPosition({100.0f, 20.0f});
  Teleporter* g = gates.AddPending(std::move(gate));
  // 300 steps of 0.01 give 3 s of falling, enough to settle on the floor.
  for (int i = 0; i < 300; ++i) gates.Update(0.01);
  EXPECT_NEAR(g->GetPosition()->y, 89.0f, 1.0f);    // resting on the floor's top row
  EXPECT_EQ(*g->GetSize(), Vector2(20.0f, 40.0f));  // from the body's type
  gates.CommitPending();
  Put(name, {10.0f, 10.0f});
  ASSERT_EQ(gates.GetPending().size(), 1u);
  gates.Clear();
  EXPECT_TRUE(gates.GetPlaced().empty());
  EXPECT_TRUE(gates.GetPending().empty());
  // Clear leaves the pair counter alone. It stays 2, one for the committed group and one for the
  // pending group.
  EXPECT_EQ(gates.GetPairCounter(), 2u);
}

}  // namespace
