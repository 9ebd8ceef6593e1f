// Particle types: the keys in their order, the weighted lists, the start-value draws, the
// death condition, "partikel.prt" as a whole, and what a broken type loads as.
#include "objects/particles/partikelinfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/data/kvnode.h"
#include "objects/particles/partikelliste.h"
#include "platform/random.h"
#include "platform/text.h"
#include "support/kv_fixture.h"
#include "support/rand_ledger.h"

namespace {

// Wraps the given keys in a PARTIKEL_INFO block, parses it and builds the type from that block's
// first child of the name, so each call yields a fresh type read from nothing but these keys and
// the defaults. No animation source is passed, so any ANIMATIONEN name finds nothing.
std::unique_ptr<PartikelInfo> Type(std::u16string_view keys) {
  auto root = ParseBody(std::u16string(u"<PARTIKEL_INFO>") + std::u16string(keys) + u"<\\PARTIKEL_INFO>");
  return std::make_unique<PartikelInfo>(root->GetChild(0, u"PARTIKEL_INFO"));
}

}  // namespace

TEST(PartikelInfo, DefaultsStandWithoutKeys) {
  // A null node reads no keys at all, so every field keeps its default; the other tests that check
  // a fallback after a broken value compare against these same numbers (20 for the size, 1000 for
  // the top speed, -1 for the lifetime base).
  PartikelInfo t(nullptr);
  EXPECT_EQ(t.name, u"UNNAMED_PARTIKLEINFO");
  EXPECT_EQ(t.death, nullptr);
  EXPECT_TRUE(t.checkExact);
  EXPECT_FALSE(t.checkForceFields);
  EXPECT_EQ(t.partikelTyp, 1);
  EXPECT_EQ(t.colourBase, 0xFFFFFFFFu);
  EXPECT_FALSE(t.fadingIn);
  EXPECT_TRUE(t.fadingOut);
  EXPECT_EQ(t.sizingIn, 1.0);
  EXPECT_EQ(t.lifetime.base, -1.0);
  EXPECT_EQ(t.collisionFriction.base, 0.5);
  EXPECT_EQ(t.maxSpeed.base, 1000.0);
  EXPECT_EQ(t.gravity.base, 1.0);
  EXPECT_EQ(t.size.baseX, 20.0);
  EXPECT_EQ(t.maxChildrenBase, -1);
  EXPECT_EQ(t.recursionBase, 2);
  EXPECT_TRUE(t.canBeDeleted);
  EXPECT_TRUE(t.draw);
}

TEST(PartikelInfo, ReadsEveryKey) {
  // Every key is given once, with values that differ from the defaults and from one another, so a
  // key read into the wrong field shows up as a wrong value below.
  auto t = Type(
      u"<NAME> \"Shell\" <\\NAME><RENDER_EXTRA_TYPEN> \"GLOW\" \"HEAT\" <\\RENDER_EXTRA_TYPEN>"
      u"<DEATH_PARAM><TYP> \"WORLD\" <\\TYP><\\DEATH_PARAM><DRAW_EBENE> \"-1\" <\\DRAW_EBENE>"
      u"<RENDER_EXTRA_ID> \"4\" <\\RENDER_EXTRA_ID><CHECK_EXACT> \"0\" <\\CHECK_EXACT>"
      u"<CHECK_TELEPORTER> \"1\" <\\CHECK_TELEPORTER><PARTIKELTYP> \"3\" <\\PARTIKELTYP>"
      u"<COLORKEY> \"80FF0000\" \"10000000\" <\\COLORKEY><FADE_IN_TIME> \"0.5\" \"0.25\" <\\FADE_IN_TIME>"
      u"<FADE_OUT_TIME> \"2\" <\\FADE_OUT_TIME><FADING> \"1\" \"0\" <\\FADING><SIZING> \"0.5\" \"3\" "
      u"<\\SIZING>"
      u"<ROTATE_WITH_DIRECTION> \"1\" <\\ROTATE_WITH_DIRECTION><ROTATE_WITH_NORMAL> \"2\" "
      u"<\\ROTATE_WITH_NORMAL>"
      u"<ROTATE_WITH_COLLISION> \"1\" <\\ROTATE_WITH_COLLISION><ROTATE_MIRROR> \"1\" <\\ROTATE_MIRROR>"
      u"<CAN_BE_DELETED> \"0\" <\\CAN_BE_DELETED><CHANGES_EBENE> \"1\" <\\CHANGES_EBENE>"
      u"<COLLISION_EBENE> \"2\" <\\COLLISION_EBENE><COLLISION_WORM> \"1\" <\\COLLISION_WORM>"
      u"<LEBENSDAUER> \"3\" \"1\" <\\LEBENSDAUER><ABHÄNGIGKEIT_WIND> \"0.5\" \"0.1\" <\\ABHÄNGIGKEIT_WIND>"
      u"<REIBUNG_LUFT> \"2\" <\\REIBUNG_LUFT><REIBUNG_COLLISION> \"0.4\" <\\REIBUNG_COLLISION>"
      u"<INIT_ROATION_SPEED> \"360\" \"180\" <\\INIT_ROATION_SPEED><INIT_ROATION> \"90\" <\\INIT_ROATION>"
      u"<MAXSPEED> \"500\" <\\MAXSPEED><GRAVITATION> \"0.3\" <\\GRAVITATION>"
      u"<INIT_SPEED> \"1\" \"2\" \"3\" \"4\" <\\INIT_SPEED><INIT_POSITION> \"5\" \"6\" \"7\" \"8\" "
      u"<\\INIT_POSITION>"
      u"<SIZE> \"8\" \"4\" \"2\" \"1\" <\\SIZE><PARTIKEL_INFOS> \"Smoke\" <\\PARTIKEL_INFOS>"
      u"<DRAW> \"0\" <\\DRAW><MAXPARTIKEL> \"5\" \"2\" <\\MAXPARTIKEL><SPAWNSPEED> \"30\" <\\SPAWNSPEED>"
      u"<SPAWNPOSITION> \"3\" \"4\" <\\SPAWNPOSITION><SPAWNPOSITION_OFFSET> \"-1\" \"-2\" "
      u"<\\SPAWNPOSITION_OFFSET>"
      u"<REKURSION> \"0\" \"1\" <\\REKURSION><EVENT_CREATE> \"C\" <\\EVENT_CREATE><EVENT_DELETE> \"D\" "
      u"<\\EVENT_DELETE>"
      u"<EVENT_COLLIDE> \"X\" <\\EVENT_COLLIDE><EVENT_KILL> \"K\" <\\EVENT_KILL>"
      u"<EVENT_ENTER_WASSSER> \"W\" <\\EVENT_ENTER_WASSSER><EVENT_WORMCOLLIDE> \"V\" <\\EVENT_WORMCOLLIDE>");
  EXPECT_EQ(t->name, u"Shell");
  EXPECT_EQ(t->renderExtraTypes, (std::vector<std::u16string>{u"GLOW", u"HEAT"}));
  ASSERT_NE(t->death, nullptr);
  // DEATH_PARAM is read as a nested block; TYP "WORLD" alone sets the outside bit and nothing
  // else.
  EXPECT_EQ(t->death->bits, uint32_t(DeathParam::kOutside));
  EXPECT_EQ(t->drawLayer, -1);
  EXPECT_EQ(t->renderExtraId, 4);
  EXPECT_FALSE(t->checkExact);
  EXPECT_TRUE(t->checkTeleporter);
  EXPECT_EQ(t->partikelTyp, 3);
  EXPECT_TRUE(t->checkForceFields) << "PARTIKELTYP switches the force fields on";
  EXPECT_EQ(t->colourBase, 0x80FF0000u);
  EXPECT_EQ(t->colourVariation, 0x10000000u);
  EXPECT_EQ(t->fadeIn.base, 0.5);
  EXPECT_EQ(t->fadeIn.range, 0.25);
  EXPECT_EQ(t->fadeOut.base, 2.0);
  EXPECT_EQ(t->fadeOut.range, 0.0) << "a pair given by its base keeps the range 0";
  // FADING takes two flags in order: the first is the fade-in, the second the fade-out, so "1" "0"
  // switches the fade-in on and the default fade-out off.
  EXPECT_TRUE(t->fadingIn);
  EXPECT_FALSE(t->fadingOut);
  EXPECT_EQ(t->sizingIn, 0.5);
  EXPECT_EQ(t->sizingOut, 3.0);
  EXPECT_TRUE(t->rotateWithDirection);
  EXPECT_EQ(t->rotateWithNormal, 2);
  EXPECT_EQ(t->rotateWithCollision, 1);
  EXPECT_TRUE(t->rotateMirror);
  EXPECT_FALSE(t->canBeDeleted);
  EXPECT_TRUE(t->changesLayer);
  EXPECT_EQ(t->collisionShape, 2);
  EXPECT_TRUE(t->collisionWorm);
  EXPECT_EQ(t->lifetime.base, 3.0);
  EXPECT_EQ(t->lifetime.range, 1.0);
  EXPECT_EQ(t->windFactor.base, 0.5);
  EXPECT_EQ(t->windFactor.range, 0.1);
  EXPECT_EQ(t->airFriction.base, 2.0);
  EXPECT_EQ(t->collisionFriction.base, 0.4);
  EXPECT_EQ(t->spin.base, 360.0);
  EXPECT_EQ(t->spin.range, 180.0);
  EXPECT_EQ(t->startAngle.base, 90.0);
  EXPECT_EQ(t->maxSpeed.base, 500.0);
  EXPECT_EQ(t->maxSpeed.range, 0.0);
  EXPECT_EQ(t->gravity.base, 0.3);
  // The four-value keys are read as base x, base y, range x, range y: INIT_SPEED "1" "2" "3" "4"
  // gives the y range 4, INIT_POSITION starts with the x base 5, and SIZE "8" "4" "2" "1" has the
  // x range 2.
  EXPECT_EQ(t->initSpeed.rangeY, 4.0);
  EXPECT_EQ(t->initPosition.baseX, 5.0);
  EXPECT_EQ(t->size.rangeX, 2.0);
  EXPECT_EQ(t->childTypes.names, std::vector<std::u16string>{u"Smoke"});
  EXPECT_FALSE(t->draw);
  // MAXPARTIKEL and REKURSION take an integer base and range, as "5" "2" and "0" "1" show.
  EXPECT_EQ(t->maxChildrenBase, 5);
  EXPECT_EQ(t->maxChildrenRange, 2);
  EXPECT_EQ(t->spawnRate.base, 30.0);
  EXPECT_EQ(t->spawnPosition, Vector2(3.0f, 4.0f));
  EXPECT_EQ(t->spawnOffset, Vector2(-1.0f, -2.0f));
  EXPECT_EQ(t->recursionBase, 0);
  EXPECT_EQ(t->recursionRange, 1);
  // Each event list holds the one name its key gave, so a key filling a neighbouring list would
  // fail here.
  for (auto [list, name] : {std::pair{&t->eventCreate, u"C"},
                            {&t->eventDelete, u"D"},
                            {&t->eventCollide, u"X"},
                            {&t->eventKill, u"K"},
                            {&t->eventEnterWater, u"W"},
                            {&t->eventWormCollide, u"V"}})
    EXPECT_EQ(list->names, std::vector<std::u16string>{name});
}

TEST(PartikelInfo, ForceFieldsFollowTheLaterKey) {
  // Keys are applied in the order they appear: PARTIKELTYP switches the force fields on, and a
  // CHECK_KRAFTFELDER after it can switch them off again; given alone, CHECK_KRAFTFELDER sets the
  // flag directly.
  EXPECT_TRUE(Type(u"<PARTIKELTYP> \"3\" <\\PARTIKELTYP>")->checkForceFields);
  EXPECT_FALSE(Type(u"<PARTIKELTYP> \"3\" <\\PARTIKELTYP><CHECK_KRAFTFELDER> \"0\" <\\CHECK_KRAFTFELDER>")
                   ->checkForceFields);
  EXPECT_TRUE(Type(u"<CHECK_KRAFTFELDER> \"1\" <\\CHECK_KRAFTFELDER>")->checkForceFields);
}

TEST(PartikelInfo, WeightsBecomeCumulativeAndPicksTakeTheFirstReachingTheDraw) {
  auto t = Type(
      u"<EVENT_CREATE> \"A\" \"B\" \"C\" <\\EVENT_CREATE><EVENT_CREATE_PROP> \"1\" \"1\" \"2\" "
      u"<\\EVENT_CREATE_PROP>"
      u"<EVENT_KILL> \"K1\" \"K2\" <\\EVENT_KILL><EVENT_KILL_PROP> \"3\" \"1\" \"100\" <\\EVENT_KILL_PROP>"
      u"<EVENT_COLLIDE> \"X\" \"Y\" <\\EVENT_COLLIDE><EVENT_COLLIDE_PROP> \"3\" <\\EVENT_COLLIDE_PROP>"
      u"<EVENT_DELETE> \"Z\" <\\EVENT_DELETE><EVENT_DELETE_PROP> \"0\" <\\EVENT_DELETE_PROP>");
  // The weights 1, 1 and 2 add up to 4, and each entry holds the running sum over that total: 1/4,
  // 2/4, 4/4.
  EXPECT_EQ(t->eventCreate.weights, (std::vector<double>{0.25, 0.5, 1.0}));
  // Only as many weights as names are read; missing ones count 1.0.
  EXPECT_EQ(t->eventKill.weights, (std::vector<double>{0.75, 1.0}));
  // One weight for two names: X keeps its 3 and Y counts 1, so the sums are 3/4 and 4/4.
  EXPECT_EQ(t->eventCollide.weights, (std::vector<double>{0.75, 1.0}));

  const struct {
    int draw;
    const char16_t* create;
  } picks[] = {{0, u"A"}, {8191, u"A"}, {8192, u"B"}, {16383, u"B"}, {16384, u"C"}, {32767, u"C"}};
  // The switch from A to B falls between draws 8191 and 8192, and from B to C between 16383 and
  // 16384, a quarter and a half of the way through the draw range, which matches the cumulative
  // weights 0.25 and 0.5.
  for (const auto& p : picks) {
    SeedSoNextRandIs(p.draw);
    EXPECT_EQ(t->PickCreateEvent(), p.create) << p.draw;
  }
  // All weights zero: nothing is ever picked; no names: nothing either.
  SeedSoNextRandIs(16000);
  // Z's only weight is 0, so no draw reaches it and the pick is empty.
  EXPECT_EQ(t->PickDeleteEvent(), u"");
  EXPECT_EQ(t->PickWormCollideEvent(), u"");
}

TEST(PartikelInfo, StartValueDraws) {
  auto t = Type(
      u"<COLORKEY> \"FF808080\" \"20000000\" <\\COLORKEY><SIZE> \"10\" \"20\" \"4\" \"8\" <\\SIZE>"
      u"<INIT_SPEED> \"100\" \"-50\" \"10\" \"20\" <\\INIT_SPEED><MAXPARTIKEL> \"3\" \"4\" <\\MAXPARTIKEL>");
  // The colour varies alpha alone, by up to 32/255 either way (clamped at opaque).
  platform::SRand(7);
  // Two hundred draws from a fixed seed: the RGB part never changes, and the alpha stays within 32
  // below opaque, because a rise above 0xFF is clamped.
  for (int i = 0; i < 200; ++i) {
    const Argb c = t->DrawColour();
    EXPECT_EQ(c & 0x00FFFFFF, 0x00808080u);
    EXPECT_GE(c >> 24, 0xFFu - 32u);
  }
  // One draw scales both axes of the size: r = 1 gives the base plus the whole range.
  SeedSoNextRandIs(32767);
  // The single draw is 32767, so both axes take the full range: 10 + 4 = 14 and 20 + 8 = 28.
  EXPECT_EQ(t->DrawSize(), Vector2(14.0f, 28.0f));
  // The speed draws x first, each symmetric about the base.
  ReferenceRand reference(12345);
  // The platform generator and the reference generator start from the same seed, so the
  // reference's first two fractions are the ones the speed draw uses: x gets r1 and lies within 90
  // to 110, y gets r2 and lies within -70 to -30.
  platform::SRand(12345);
  const double r1 = reference.NextFraction(), r2 = reference.NextFraction();
  EXPECT_EQ(t->DrawInitSpeed(), Vector2(float(100 + (2 * r1 - 1) * 10), float(-50 + (2 * r2 - 1) * 20)));
  SeedSoNextRandIs(32766);
  // With base 3 and range 4, the draw 32766 gives just under 7, which truncates to 6; only the
  // highest draw reaches 7.
  EXPECT_EQ(t->DrawMaxChildren(), 6) << "base + r * range, truncated";
  SeedSoNextRandIs(32767);
  EXPECT_EQ(t->DrawMaxChildren(), 7);

  auto grey = Type(u"<COLORKEY> \"FF808080\" \"0\" <\\COLORKEY>");
  // A variation of 0 leaves nothing to vary, so the colour is the base exactly.
  EXPECT_EQ(grey->DrawColour(), 0xFF808080u);
}

TEST(DeathParam, MatchesByItsBitsAndItsNestedCondition) {
  // Read together, the cases fit ALTER as bit 1, SPEED as 2 and WORLD as 4. Without AND, a state
  // sharing any listed bit matches; with AND, every listed bit must be set. Unknown names such as
  // BOGUS add no bit, so BOGUS alone never matches even state 31. AND with no TYP matches state 0,
  // since nothing is required. A nested block is joined with AND by default and with OR when
  // AND_SUB is 0.
  const struct {
    const char16_t* block;
    uint32_t state;
    bool dies;
  } cases[] = {
      {u"<TYP> \"ALTER\" \"WORLD\" <\\TYP>", 1, true},
      {u"<TYP> \"ALTER\" \"WORLD\" <\\TYP>", 4, true},
      {u"<TYP> \"ALTER\" \"WORLD\" <\\TYP>", 2 | 8 | 16, false},
      {u"<TYP> \"ALTER\" \"WORLD\" <\\TYP><AND> \"1\" <\\AND>", 1, false},
      {u"<TYP> \"ALTER\" \"WORLD\" <\\TYP><AND> \"1\" <\\AND>", 5, true},
      {u"<TYP> \"SPEED\" \"NO_PARTIKELS\" \"ANIMATION_END\" \"BOGUS\" <\\TYP>", 16, true},
      {u"<TYP> \"BOGUS\" <\\TYP>", 31, false},
      {u"<AND> \"1\" <\\AND>", 0, true},
      // Nested: own AND (by AND_SUB, default) or OR.
      {u"<TYP> \"ALTER\" <\\TYP><DEATH_PARAM><TYP> \"SPEED\" <\\TYP><\\DEATH_PARAM>", 1, false},
      {u"<TYP> \"ALTER\" <\\TYP><DEATH_PARAM><TYP> \"SPEED\" <\\TYP><\\DEATH_PARAM>", 3, true},
      {u"<TYP> \"ALTER\" <\\TYP><AND_SUB> \"0\" <\\AND_SUB><DEATH_PARAM><TYP> \"SPEED\" "
       u"<\\TYP><\\DEATH_PARAM>",
       2, true},
      {u"<TYP> \"ALTER\" <\\TYP><AND_SUB> \"0\" <\\AND_SUB><DEATH_PARAM><TYP> \"SPEED\" "
       u"<\\TYP><\\DEATH_PARAM>",
       4, false},
  };
  for (const auto& c : cases) {
    auto root = ParseBody(c.block);
    // Here the parsed root itself is the DEATH_PARAM body, not a block that contains one.
    DeathParam death(*root);
    EXPECT_EQ(death.Matches(c.state), c.dies) << platform::U16ToUtf8(c.block) << " state " << c.state;
  }
}

TEST(PartikelInfo, LoadAllReadsTypesThenEarthTypesAndWeights) {
  auto root = ParseBody(
      u"<PARTIKEL_INFO><NAME> \"Erde\" <\\NAME><\\PARTIKEL_INFO>"
      u"<PARTIKEL_INFO><NAME> \"Stein\" <\\NAME><\\PARTIKEL_INFO>"
      u"<PARTIKEL_INFO><NAME> \"Erde\" <\\NAME><DRAW_EBENE> \"1\" <\\DRAW_EBENE><\\PARTIKEL_INFO>"
      u"<ERDE_PARTIKEL> \"Erde\" \"Nichts\" \"Stein\" <\\ERDE_PARTIKEL><ERDE_PARTIKEL_PROP> \"2\" "
      u"<\\ERDE_PARTIKEL_PROP>");
  PartikelListe list;
  // Types are read first and the earth list afterwards, so its names resolve against every type,
  // including the third one, which shares a name with the first.
  PartikelInfo::LoadAll(root.get(), list, nullptr);
  ASSERT_EQ(list.GetInfos().size(), 3u);
  // The later type of a name hides the earlier one.
  EXPECT_EQ(list.FindInfo(u"Erde"), list.GetInfos()[2].get());
  // The empty name finds no type, even though every type here has a name.
  EXPECT_EQ(list.FindInfo(u""), nullptr);
  // A name with no type, like "Nichts", keeps its place in the list as a null entry, so the list
  // stays aligned with its weights.
  EXPECT_EQ(list.GetEarthTypes(),
            (std::vector<const PartikelInfo*>{list.GetInfos()[2].get(), nullptr, list.GetInfos()[1].get()}));
  // Only the first weight, 2, is given; the other two count 1. The total of 4 gives the running
  // sums 2/4, 3/4 and 4/4.
  EXPECT_EQ(list.GetEarthWeights(), (std::vector<double>{0.5, 0.75, 1.0}));

  // A weight that is no finite number of 0 or more counts 1.0, with a message; picks still
  // reach every type.
  auto broken = ParseBody(
      u"<PARTIKEL_INFO><NAME> \"Erde\" <\\NAME><\\PARTIKEL_INFO>"
      u"<ERDE_PARTIKEL> \"Erde\" \"Erde\" \"Erde\" <\\ERDE_PARTIKEL>"
      u"<ERDE_PARTIKEL_PROP> \"1e999\" \"-2\" \"2\" <\\ERDE_PARTIKEL_PROP>");
  PartikelListe other;
  testing::internal::CaptureStderr();
  PartikelInfo::LoadAll(broken.get(), other, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ERDE_PARTIKEL_PROP"), std::string::npos);
  // 1e999 is not finite and -2 is negative, so both count 1 next to the given 2: a total of 4,
  // with running sums 0.25, 0.5 and 1.0.
  EXPECT_EQ(other.GetEarthWeights(), (std::vector<double>{0.25, 0.5, 1.0}));
}

TEST(PartikelInfo, BrokenValuesLoadAsTheDefaultWithAMessage) {
  const struct {
    const char16_t* keys;
    const char* message;
    // Each case gives the text the message must contain and a check that the field affected kept
    // or fell back to its default.
    std::function<bool(const PartikelInfo&)> holds;
  } cases[] = {
      {u"<WOBBLE> \"1\" <\\WOBBLE>", "unknown key",
       [](const PartikelInfo& t) { return t.name == u"UNNAMED_PARTIKLEINFO"; }},
      {u"<DEATH_PARAM><TYPE> \"ALTER\" <\\TYPE><\\DEATH_PARAM>", "unknown key",
       [](const PartikelInfo& t) { return t.death && t.death->bits == 0; }},
      {u"<SIZE> \"4\" <\\SIZE>", "too few values",
       [](const PartikelInfo& t) { return t.size.baseX == 4.0 && t.size.baseY == 20.0; }},
      {u"<MAXSPEED> <\\MAXSPEED>", "no value",
       [](const PartikelInfo& t) { return t.maxSpeed.base == 1000.0; }},
      {u"<LEBENSDAUER> \"-2\" \"5\" <\\LEBENSDAUER>", "negative lifetime",
       [](const PartikelInfo& t) { return t.lifetime.base == -1.0 && t.lifetime.range == 0.0; }},
      {u"<LEBENSDAUER> \"2\" \"-1\" <\\LEBENSDAUER>", "negative lifetime",
       [](const PartikelInfo& t) { return t.lifetime.base == -1.0; }},
      {u"<INIT_SPEED> \"1e999\" \"2\" \"0\" \"0\" <\\INIT_SPEED>", "not a finite number",
       [](const PartikelInfo& t) { return t.initSpeed.baseX == 0.0 && t.initSpeed.baseY == 2.0; }},
      // Finite as a double, but no single-precision size or offset can hold it.
      {u"<SIZE> \"1e40\" \"3\" \"0\" \"0\" <\\SIZE>", "too large",
       [](const PartikelInfo& t) { return t.size.baseX == 20.0 && std::isfinite(t.DrawSize().x); }},
      {u"<SPAWNPOSITION_OFFSET> \"-1e39\" \"2\" <\\SPAWNPOSITION_OFFSET>", "too large",
       [](const PartikelInfo& t) { return t.spawnOffset.x == 0.0f && t.spawnOffset.y == 2.0f; }},
      {u"<ANIMATIONEN> \"NIRGENDS\" <\\ANIMATIONEN>", "does not exist",
       [](const PartikelInfo& t) { return t.animations.empty() && !t.PickAnimation(); }},
      {u"<COLLISION_EBENE> \"4\" <\\COLLISION_EBENE>", "without an animation",
       [](const PartikelInfo& t) { return t.collisionShape == 4; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::U16ToUtf8(c.keys));
    testing::internal::CaptureStderr();
    auto t = Type(c.keys);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(c.holds(*t));
  }
  testing::internal::CaptureStderr();
  // A valid block prints nothing, so any output on stderr points to a real fault.
  Type(u"<MAXSPEED> \"500\" <\\MAXSPEED><NAME> \"Fine\" <\\NAME>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a pair given by its base alone is no fault";
}

TEST(PartikelInfo, FuzzedBlocksLoadWithoutFault) {
  // Random keys of the reader (and a few strangers) with random value counts and values,
  // nested death blocks included; every type must load and draw finite start values.
  const char16_t* keys[] = {u"SIZE",
                            u"INIT_SPEED",
                            u"LEBENSDAUER",
                            u"COLORKEY",
                            u"MAXPARTIKEL",
                            u"REKURSION",
                            u"EVENT_CREATE",
                            u"EVENT_CREATE_PROP",
                            u"ANIMATIONEN_PROP",
                            u"PARTIKEL_INFOS",
                            u"PARTIKEL_PROP",
                            u"DEATH_PARAM",
                            u"TYP",
                            u"AND",
                            u"FADING",
                            u"SIZING",
                            u"X"};
  const char16_t* values[] = {u"0",        u"-1", u"1e999", u"-1e999", u"nan", u"1e40",
                              u"ffffffff", u"",   u"ALTER", u"3.5",    u"x"};
  // A fixed-seed reference generator makes every round's block the same on each run, so a failure
  // can be reproduced; stderr is captured only to keep the many messages out of the test output
  // and is then thrown away.
  ReferenceRand r(99);
  testing::internal::CaptureStderr();
  for (int round = 0; round < 500; ++round) {
    std::u16string body;
    // Each round writes up to 11 keys, each with up to four values drawn from a set that holds
    // non-finite, too-large, empty and non-numeric entries.
    const int count = r.Next() % 12;
    for (int k = 0; k < count; ++k) {
      const std::u16string key = keys[r.Next() % std::size(keys)];
      body += u"<" + key + u">";
      for (int v = r.Next() % 5; v > 0; --v)
        body += u" \"" + std::u16string(values[r.Next() % std::size(values)]) + u"\"";
      // A DEATH_PARAM key also gets a nested DEATH_PARAM block, so the nested reading is exercised
      // as well.
      if (key == u"DEATH_PARAM") body += u"<DEATH_PARAM><TYP> \"ALTER\" <\\TYP><\\DEATH_PARAM>";
      body += u"<\\" + key + u">";
    }
    auto t = Type(body);
    // The start-value draws are seeded with the round number, so each round's draws can be
    // repeated.
    platform::SRand(uint32_t(round));
    const Vector2 size = t->DrawSize(), speed = t->DrawInitSpeed();
    EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(speed.x) &&
                std::isfinite(speed.y))
        << platform::U16ToUtf8(body);
    // These calls are not checked; they only have to run without fault on whatever the type loaded
    // as.
    t->DrawColour();
    t->PickCreateEvent();
    t->PickChildType();
    // State 31 sets all five bits, 1, 2, 4, 8 and 16, so every condition part, the nested ones
    // included, is evaluated against a full state.
    if (t->death) t->death->Matches(31);
  }
  testing::internal::GetCapturedStderr();
}
