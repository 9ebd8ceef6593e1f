// The weapon base on the null backend: the shot position by aim angle and facing, each
// team's ammunition over turns and rounds, the fire path's refusals, the shot-sound period
// and weights, the ammunition messages, and the weapon set's file order and categories.
#include "objects/weapon/waffe.h"

#include <gtest/gtest.h>

#include <fstream>

#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "objects/base/loneturn.h"
#include "objects/particles/partikel.h"
#include "objects/weapon/waffenteams.h"
#include "support/kv_fixture.h"
#include "support/null_engine.h"
#include "support/temp_dir.h"
#include "support/user_folder.h"

namespace {

// Two teams told apart by the worm's name; round number and colours set by the test.
struct TwoTeams final : WaffenTeams {
  // Both team pointers are distinct fixed addresses that this struct only compares and returns;
  // the tests use them as team identities.
  Mannschaft* red = reinterpret_cast<Mannschaft*>(0x10);
  Mannschaft* blue = reinterpret_cast<Mannschaft*>(0x20);
  int32_t round = 0;
  // The worm's name picks its team, so the Shooter named "GREY" (the fixture's nobody) gets
  // nullptr, which the tests use for a worm with no team.
  Mannschaft* TeamOf(const Objekt& worm) const override {
    if (worm.GetName() == u"RED") return red;
    if (worm.GetName() == u"BLUE") return blue;
    return nullptr;
  }
  // Only the red pointer gets red; blue, nullptr and any other pointer get 0xFF0000FF, the colour
  // the message test expects for the blue team.
  Argb TeamColour(const Mannschaft* team) const override { return team == red ? 0xFFFF0000 : 0xFF0000FF; }
  // Returns whatever the test last stored in round, so a test can move the game past a weapon's
  // START_RUNDE without running turns.
  int32_t RoundNumber() const override { return round; }
};

// A particle whose parsed body holds a NAME block, so GetName returns the team string that
// TwoTeams::TeamOf compares.
struct Shooter : Partikel {
  explicit Shooter(const char16_t* team)
      : Partikel(nullptr, &kAt, &kAt, 0xFFFFFFFF, 0, kTypeLayer,
                 ParseBody(std::u16string(u"<NAME> \"") + team + u"\" <\\NAME>").get()) {}
  // Both vector arguments of the particle constructor point at this one origin.
  static constexpr Vector2 kAt{0.0f, 0.0f};
};

// A weapon that counts its shots as the real ones do.
class CountingWaffe final : public Waffe {
 public:
  using Waffe::Waffe;
  // Counts FireImpl calls; WhoMayFire checks it stays 0 to show that the refused shots never
  // reached FireImpl.
  int32_t fired = 0;
  // Exposes the protected shot counter so the sound test can watch it cycle.
  int32_t CurrentShotCounter() const { return m_shotCounter; }

 protected:
  // Each accepted shot raises m_usesThisTurn as a real weapon's shot does and reports one shot.
  // The ammunition test depends on this: after three calls the uses reach USES_PER_ROUND 3, and
  // the fourth call is refused.
  int32_t FireImpl(Objekt&, const Vector2&, const Vector2&, double, const Vector2&) override {
    ++fired;
    ++m_usesThisTurn;
    return 1;
  }
};

// Each test builds its weapons from key text through Make and fires through Fire, against the two
// teams and the three Shooters below.
class WaffeTest : public ::testing::Test {
 protected:
  // A weapon of the block's keys that asks the two teams.
  std::unique_ptr<CountingWaffe> Make(std::u16string_view body) {
    // The body is parsed as the keys of a block named BAZOOKA.
    auto root = ParseBody(body, u"BAZOOKA");
    // Null globals and context give a weapon with no engine behind it; only the message test
    // passes real ones.
    auto weapon = std::make_unique<CountingWaffe>(root.get(), nullptr, nullptr);
    // The weapon asks these teams for a worm's team, colour and round, so this call must come
    // before Fire or HasAmmoFor.
    weapon->SetTeams(&teams);
    return weapon;
  }
  // Fires with fixed vectors and strength 1.0; the result is FireImpl's 1, or 0 when the weapon
  // refuses before reaching it.
  int32_t Fire(Waffe& w, Objekt& worm) { return w.Fire(worm, {0, 0}, {1, 0}, 1.0, {0, 0}); }

  // Declared before the Shooters; the weapons hold a pointer to it, and they live only inside each
  // test body.
  TwoTeams teams;
  // "GREY" matches neither team name, so nobody belongs to no team.
  Shooter red{u"RED"}, blue{u"BLUE"}, nobody{u"GREY"};
};

// Three table entries in file order 90, -90, 0. The first two share CENTER (0.5, 0.45); the entry
// at 0 has CENTER (0.3, 0.5).
constexpr char16_t kThreeAngles[] =
    u"<SHOTPOS_CENTER> <CENTER> \"0.5\" \"0.45\" <\\CENTER> <SHOT_POS> \"0.45\" \"0.85\" <\\SHOT_POS>"
    u" <WINKEL> \"90\" <\\WINKEL> <\\SHOTPOS_CENTER>"
    u"<SHOTPOS_CENTER> <CENTER> \"0.5\" \"0.45\" <\\CENTER> <SHOT_POS> \"0.45\" \"0.1\" <\\SHOT_POS>"
    u" <WINKEL> \"-90\" <\\WINKEL> <\\SHOTPOS_CENTER>"
    u"<SHOTPOS_CENTER> <CENTER> \"0.3\" \"0.5\" <\\CENTER> <SHOT_POS> \"0.1\" \"0.45\" <\\SHOT_POS>"
    u" <WINKEL> \"0\" <\\WINKEL> <\\SHOTPOS_CENTER>";

// The expected points follow x = base.x + w/2 - fx*w, mirrored x = base.x - w/2 + fx*w, and y =
// base.y - h + fy*h. For example, angle 0 unmirrored gives 100 + 10 - 0.1*20 = 108 and 200 - 40 +
// 0.45*40 = 178.
TEST_F(WaffeTest, ShotPositionFollowsTheTableByAngleAndFacing) {
  auto w = Make(kThreeAngles);
  ASSERT_EQ(w->GetShotPositions().size(), 3u);
  EXPECT_EQ(w->GetShotPositions()[0].winkel, -90.0);  // kept sorted
  EXPECT_EQ(w->GetShotPositions()[2].winkel, 90.0);
  double low = 0, high = 0;
  w->GetAnimationAngles(low, high);  // taken from the table's ends
  EXPECT_EQ(low, -90.0);
  EXPECT_EQ(high, 90.0);

  // A worm 20 wide and 40 high standing at (100, 200).
  const Vector2 base(100.0f, 200.0f), size(20.0f, 40.0f);
  // mirrored flips the x formula to the other side of the worm. centre asks for the entry's CENTER
  // point instead of its SHOT_POS.
  struct Case {
    double angle;
    bool mirrored, centre;
    float x, y;
  } cases[] = {
      {-90.0, false, false, 100 + 10 - 0.45f * 20, 200 - 40 + 0.1f * 40},
      {0.0, false, false, 100 + 10 - 0.1f * 20, 200 - 40 + 0.45f * 40},
      {0.0, true, false, 100 - 10 + 0.1f * 20, 200 - 40 + 0.45f * 40},
      {90.0, false, false, 100 + 10 - 0.45f * 20, 200 - 40 + 0.85f * 40},
      {45.0, false, false, 100 + 10 - 0.275f * 20, 200 - 40 + 0.65f * 40},
      {-45.0, true, false, 100 - 10 + 0.275f * 20, 200 - 40 + 0.275f * 40},
      {45.0, false, true, 100 + 10 - 0.4f * 20, 200 - 40 + 0.475f * 40},
      {-135.0, false, false, 100 + 10 - 0.45f * 20, 200 - 40 + 0.1f * 40},  // clamped to the first
      {170.0, true, false, 100 - 10 + 0.45f * 20, 200 - 40 + 0.85f * 40},   // clamped to the last
  };
  // Each case is checked to within 1e-4, and a failure prints its angle and side.
  for (const Case& c : cases) {
    const Vector2 p = w->GetShotPosition(base, size, c.mirrored, c.angle, c.centre);
    EXPECT_NEAR(p.x, c.x, 1e-4) << c.angle << " mirrored " << c.mirrored;
    EXPECT_NEAR(p.y, c.y, 1e-4) << c.angle << " mirrored " << c.mirrored;
  }
}

TEST_F(WaffeTest, ShotPositionOfSmallTables) {
  const Vector2 base(0.0f, 0.0f), size(20.0f, 40.0f);
  // No table: half the worm's height above its feet.
  auto none = Make(u"");
  // With no table the point is straight above the base at half of the height 40.
  EXPECT_EQ(none->GetShotPosition(base, size, false, 30.0, false), Vector2(0.0f, -20.0f));
  // One entry answers its point at every angle.
  auto one = Make(
      u"<SHOTPOS_CENTER> <SHOT_POS> \"0.25\" \"0.5\" <\\SHOT_POS> <WINKEL> \"10\" <\\WINKEL> "
      u"<\\SHOTPOS_CENTER>");
  // With the one entry (0.25, 0.5): x = 0 + 10 - 0.25*20 = 5 and y = -40 + 0.5*40 = -20, whatever
  // the angle.
  for (double a : {-90.0, 10.0, 90.0})
    EXPECT_EQ(one->GetShotPosition(base, size, false, a, false), Vector2(5.0f, -20.0f)) << a;
  // Two entries at the same angle: no division by zero, the first in the file wins.
  auto twin = Make(
      u"<SHOTPOS_CENTER> <SHOT_POS> \"0.25\" \"0.5\" <\\SHOT_POS> <\\SHOTPOS_CENTER>"
      u"<SHOTPOS_CENTER> <SHOT_POS> \"0.75\" \"0.0\" <\\SHOT_POS> <\\SHOTPOS_CENTER>");
  for (double a : {-5.0, 0.0, 5.0}) {
    const Vector2 p = twin->GetShotPosition(base, size, false, a, false);
    EXPECT_EQ(p, Vector2(5.0f, -20.0f)) << a;
  }
}

TEST_F(WaffeTest, AmmunitionIsPaidOncePerTurnInWhichTheTeamFired) {
  // Each team's record starts with 2 uses for the game, and a turn allows 3 shots.
  auto w = Make(u"<USES_PER_GAME> \"2\" <\\USES_PER_GAME> <USES_PER_ROUND> \"3\" <\\USES_PER_ROUND>");
  w->AddTeamRecord(teams.red);
  w->AddTeamRecord(teams.blue);
  w->AddTeamRecord(teams.red);  // already there
  // Adding red twice leaves one record for red.
  ASSERT_EQ(w->GetTeamRecords().size(), 2u);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fire(*w, red), 1) << i;
  EXPECT_EQ(Fire(*w, red), 0);  // three uses per turn
  EXPECT_TRUE(w->IsExhausted());
  // Firing alone does not charge the stock; the charge comes at NewTurn.
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), 2);
  // NewTurn takes one unit from red, the team that fired this turn, leaves blue untouched, and
  // resets the turn's uses and current record.
  w->NewTurn();
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), 1);
  EXPECT_EQ(w->GetAmmoForTeam(teams.blue), 2);
  EXPECT_EQ(w->GetUsesThisTurn(), 0);
  EXPECT_EQ(w->GetCurrentRecord(), nullptr);

  w->NewTurn();  // a turn without a shot costs nothing
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), 1);
  EXPECT_EQ(Fire(*w, red), 1);
  w->NewTurn();
  // The second paid turn leaves red at 0, so red is refused while blue still holds its 2.
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), 0);
  EXPECT_FALSE(w->HasAmmoFor(red));
  EXPECT_EQ(Fire(*w, red), 0);
  EXPECT_TRUE(w->HasAmmoFor(blue));

  // A new round gives full ammunition again.
  w->ClearTeamRecords();
  w->AddTeamRecord(teams.red);
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), 2);
  // A team with no record reads 0 and may not fire.
  EXPECT_EQ(w->GetAmmoForTeam(teams.blue), 0);  // no record
  EXPECT_FALSE(w->HasAmmoFor(blue));
}

TEST_F(WaffeTest, UnlimitedAmmunitionNeverRunsOut) {
  // USES_PER_GAME -1 marks an unlimited stock.
  auto w = Make(u"<USES_PER_GAME> \"-1\" <\\USES_PER_GAME>");
  w->AddTeamRecord(teams.red);
  for (int turn = 0; turn < 5; ++turn) {
    EXPECT_EQ(Fire(*w, red), 1);
    w->NewTurn();
  }
  // Five paid turns leave the stock at -1.
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), -1);
  // A crate adds nothing to an unlimited stock.
  w->FindTeamRecord(teams.red)->AddAmmo(3, false);
  EXPECT_EQ(w->GetAmmoForTeam(teams.red), -1);
  // Below -1 counts as unlimited too.
  EXPECT_EQ(Make(u"<USES_PER_GAME> \"-7\" <\\USES_PER_GAME>")->GetAmmunition(), -1);
}

TEST_F(WaffeTest, WhoMayFire) {
  // The weapon may be used only from round 2 on.
  auto w = Make(u"<START_RUNDE> \"2\" <\\START_RUNDE>");
  w->AddTeamRecord(teams.red);
  teams.round = 1;
  EXPECT_FALSE(w->HasAmmoFor(red));
  EXPECT_EQ(Fire(*w, red), 0);
  teams.round = 2;  // e.g. the fourth turn of two teams
  EXPECT_TRUE(w->HasAmmoFor(red));
  EXPECT_FALSE(w->HasAmmoFor(nobody));  // no team
  EXPECT_EQ(Fire(*w, nobody), 0);

  // availabilityOverride decides on its own. At -1 it refuses even though round 2 allows the shot.
  // At 1 it allows even with 0 ammunition in round 0.
  WaffenTeamRecord* record = w->FindTeamRecord(teams.red);
  record->availabilityOverride = -1;
  EXPECT_FALSE(w->HasAmmoFor(red));
  record->availabilityOverride = 1;
  record->ammunition = 0;
  teams.round = 0;
  EXPECT_TRUE(w->HasAmmoFor(red));
  // Both Fire calls were refused, one for the early round and one for the worm with no team, so
  // FireImpl never ran.
  EXPECT_EQ(w->fired, 0);
}

TEST_F(WaffeTest, ShotSoundsEveryPeriodWithCumulativeWeights) {
  // With a period of 3 the counter cycles 0, 1, 2.
  auto w = Make(u"<SHOT_SOUND_VERH> \"3\" <\\SHOT_SOUND_VERH>");
  std::vector<int32_t> counters;
  for (int i = 0; i < 7; ++i) {
    counters.push_back(w->CurrentShotCounter());
    w->PlayShotSound();
  }
  // A sound goes with counter 0: shots 1, 4 and 7.
  EXPECT_EQ(counters, (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0}));
  // NewTurn restarts the cycle, so a turn's first shot has counter 0.
  w->NewTurn();
  EXPECT_EQ(w->CurrentShotCounter(), 0);
  // A period of 0 is raised to 1, so every shot has counter 0.
  EXPECT_EQ(Make(u"<SHOT_SOUND_VERH> \"0\" <\\SHOT_SOUND_VERH>")->GetShotSoundPeriod(), 1);

  // CumulativeWeights reads count weights and returns their running sums divided by the total. For
  // "1" "3" the total is 4, giving 0.25 and 1.0. For "2" with count 3 the weights are 2, 1, 1,
  // giving 0.5, 0.75, 1.0. For "-4" "1" "7" with count 2 the weights are 0 and 1, giving 0.0 and
  // 1.0.
  struct Case {
    const char16_t* values;
    size_t count;
    std::vector<double> cumulative;
  } cases[] = {
      {u"\"1\" \"3\"", 2, {0.25, 1.0}},
      {u"\"2\"", 3, {0.5, 0.75, 1.0}},         // missing weights count 1
      {u"\"0\" \"0\"", 2, {0.5, 1.0}},         // all zero: evenly
      {u"\"-4\" \"1\" \"7\"", 2, {0.0, 1.0}},  // negative counts 0; extra values are ignored
      {u"", 0, {}},
  };
  for (const Case& c : cases) {
    // The values are wrapped in a P block, and GetChild(0, u"P") finds that block for the reader.
    auto node = ParseBody(std::u16string(u"<P> ") + c.values + u" <\\P>");
    const auto got = Waffe::CumulativeWeights(node->GetChild(0, u"P"), c.count);
    ASSERT_EQ(got.size(), c.cumulative.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.cumulative[i]) << i;
  }
}

TEST_F(WaffeTest, AmmunitionMessagesByChange) {
  UserFolder folder;
  APIContext context;
  StartGameContext(context);
  context.language = std::make_unique<Sprache>(context.configuration.get());
  TempDir dir;
  {
    // The file first gets the two-byte mark FF FE as plain bytes.
    std::ofstream out(dir.Path() / "test.lng");
    out << "\xFF\xFE";
  }
  // The language file as UTF-16 with its mark.
  const std::u16string text =
      u"<>\n \t<\\>\n<SPRACHDATEI> <SPRACHEN> \"DEUTSCH\" \"ENGLISCH\" <\\SPRACHEN> <TEXTE>"
      u"<BAZ_CHANGE_ANZAHL1> \"x\" \"One more bazooka\" <\\BAZ_CHANGE_ANZAHL1>"
      u"<BAZ_CHANGE_ANZAHL> \"x\" \"%d bazookas\" <\\BAZ_CHANGE_ANZAHL> <\\TEXTE> <\\SPRACHDATEI>";
  {
    std::ofstream out(dir.Path() / "test.lng", std::ios::binary | std::ios::app);
    // The text is then appended in binary, each char16_t's two bytes as stored in memory, size() *
    // 2 bytes with no terminator.
    out.write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
  }
  context.language->LoadFile(dir.File("test.lng"));
  // Each text lists its languages' strings in SPRACHEN order, so ENGLISCH picks the second value
  // of each key.
  context.language->SetLanguage(u"ENGLISCH");
  MyGlobals globals(&context);
  LoneTurn turn;
  // Ammunition messages reach the LoneTurn's messages list through these links.
  globals.SetTurnLinks(&turn);

  // TEXT_ID "BAZ" plus the suffixes _CHANGE_ANZAHL1 and _CHANGE_ANZAHL names the keys of the file
  // above.
  auto root = ParseBody(u"<TEXT_ID> \"BAZ\" <\\TEXT_ID> <USES_PER_GAME> \"1\" <\\USES_PER_GAME>", u"BAZOOKA");
  CountingWaffe w(root.get(), &globals, &context);
  w.SetTeams(&teams);
  w.AddTeamRecord(teams.blue);
  WaffenTeamRecord* record = w.FindTeamRecord(teams.blue);
  // A gain of one shows the ANZAHL1 text. The gain of 3 fills %d in the ANZAHL text. The loss of 1
  // passes false and shows nothing. The stock ends at 1 + 1 + 3 - 1 = 4.
  record->AddAmmo(1, true);
  record->AddAmmo(3, true);
  record->AddAmmo(-1, false);
  EXPECT_EQ(record->ammunition, 4);
  ASSERT_EQ(turn.messages.size(), 2u);
  EXPECT_EQ(turn.messages[0].text, u"One more bazooka");
  EXPECT_EQ(turn.messages[1].text, u"3 bazookas");
  // The message takes the colour TwoTeams gives the blue team.
  EXPECT_EQ(turn.messages[1].colour, 0xFF0000FFu);
  // Without the key nothing is told.
  w.ClearTeamRecords();
  // No NONE_CHANGE_ANZAHL keys exist in the file, so this crate adds no message.
  auto other = ParseBody(u"<TEXT_ID> \"NONE\" <\\TEXT_ID>", u"BAZOOKA");
  CountingWaffe silent(other.get(), &globals, &context);
  silent.SetTeams(&teams);
  silent.AddTeamRecord(teams.red);
  silent.FindTeamRecord(teams.red)->AddAmmo(1, true);
  EXPECT_EQ(turn.messages.size(), 2u);
  // An unlimited stock gains nothing from a crate, and no message says it did.
  auto unlimited =
      ParseBody(u"<TEXT_ID> \"BAZ\" <\\TEXT_ID> <USES_PER_GAME> \"-1\" <\\USES_PER_GAME>", u"BAZOOKA");
  // With USES_PER_GAME -1, two crates leave the stock at -1 and add no message.
  CountingWaffe endless(unlimited.get(), &globals, &context);
  endless.SetTeams(&teams);
  endless.AddTeamRecord(teams.red);
  WaffenTeamRecord* stock = endless.FindTeamRecord(teams.red);
  stock->AddAmmo(1, true);
  stock->AddAmmo(2, true);
  EXPECT_EQ(stock->ammunition, -1);
  EXPECT_EQ(turn.messages.size(), 2u);
}

// The BAZOOKA block loads before GRANATE and TELEPORT although it comes later in the file, and
// UNBEKANNT makes no weapon. The category's names are looked up from the end, so "Bazooka" finds
// the TELEPORT block named Bazooka, and "Nichts" finds nothing. The empty KATEGORIE gets the name
// UNNAMED_KAT and no weapons.
TEST(WaffenSet, LoadsByKeywordOrderAndResolvesCategoriesFromTheEnd) {
  auto root = ParseBody(
      u"<GRANATE> \"Granate\" <\\GRANATE>"
      u"<KATEGORIE> <NAME> \"WURF\" <\\NAME> <TEXT_ID> \"KAT_WURF\" <\\TEXT_ID>"
      u"  <WAFFEN> \"Granate\" \"Bazooka\" \"Nichts\" \"Granate\" <\\WAFFEN> <\\KATEGORIE>"
      u"<BAZOOKA> \"Bazooka\" <TEXT_ID> \"first\" <\\TEXT_ID> <\\BAZOOKA>"
      u"<UNBEKANNT> \"x\" <\\UNBEKANNT>"
      u"<TELEPORT> \"Bazooka\" <TEXT_ID> \"second\" <\\TEXT_ID> <\\TELEPORT>"
      u"<KATEGORIE> <\\KATEGORIE>",
      u"WAFFEN");
  WaffenSet set;
  set.Load(root.get());
  std::vector<Waffe*> weapons;
  // GetWeapons fills the given vector with the set's weapons in keyword order.
  set.GetWeapons(weapons);
  ASSERT_EQ(weapons.size(), 3u);
  EXPECT_EQ(weapons[0]->GetTextId(), u"first");  // BAZOOKA first, whatever the file order
  EXPECT_EQ(weapons[1]->GetName(), u"Granate");
  EXPECT_EQ(weapons[2]->GetTextId(), u"second");

  ASSERT_EQ(set.GetCategoryCount(), 2);
  const WaffenKategorie* wurf = set.GetCategory(0);
  EXPECT_EQ(wurf->GetName(), u"WURF");
  EXPECT_EQ(wurf->GetTextId(), u"KAT_WURF");
  ASSERT_EQ(wurf->GetWeaponCount(), 3);  // the unknown name is left out, the twice-named shown twice
  EXPECT_EQ(wurf->GetWaffe(0), weapons[1]);
  EXPECT_EQ(wurf->GetWaffe(1), weapons[2]);  // the later of the two named "Bazooka"
  EXPECT_EQ(wurf->GetWaffe(2), weapons[1]);
  EXPECT_EQ(set.GetCategory(1)->GetName(), u"UNNAMED_KAT");
  EXPECT_EQ(set.GetCategory(1)->GetWeaponCount(), 0);
  // An empty name finds no weapon.
  EXPECT_EQ(Waffe::FindByName(weapons, u""), nullptr);

  // Every keyword makes a weapon; an unknown one none.
  for (const char16_t* keyword : WaffenSet::kKeywords)
    EXPECT_NE(WaffenSet::Create(keyword, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(WaffenSet::Create(u"KATAPULT", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WaffeTest, SetArmsTeamsAndCollectsWhatAWormMayUse) {
  // At round 0 only the unlimited Bazooka is usable: the Mine has 0 uses, and the airstrike starts
  // at round 3.
  auto root = ParseBody(
      u"<BAZOOKA> \"Bazooka\" <USES_PER_GAME> \"-1\" <\\USES_PER_GAME> <\\BAZOOKA>"
      u"<MINE> \"Mine\" <USES_PER_GAME> \"0\" <\\USES_PER_GAME> <\\MINE>"
      u"<AIRSTRIKE> \"Luftschlag\" <START_RUNDE> \"3\" <\\START_RUNDE> <\\AIRSTRIKE>",
      u"WAFFEN");
  WaffenSet set;
  set.Load(root.get());
  // Each weapon needs the teams before team records and usability checks.
  for (Waffe* weapon : set.Weapons()) weapon->SetTeams(&teams);
  set.ClearTeamRecords();
  // Only red gets records, so blue can use nothing below.
  set.AddTeamRecords(teams.red);
  std::vector<Waffe*> usable;
  set.CollectUsableWeapons(usable, red);
  ASSERT_EQ(usable.size(), 1u);
  EXPECT_EQ(usable[0]->GetName(), u"Bazooka");
  teams.round = 3;
  usable.clear();
  set.CollectUsableWeapons(usable, red);
  // From round 3 the airstrike joins, after the Bazooka in the set's order.
  ASSERT_EQ(usable.size(), 2u);
  EXPECT_EQ(usable[1]->GetName(), u"Luftschlag");
  usable.clear();
  set.CollectUsableWeapons(usable, blue);
  EXPECT_TRUE(usable.empty());

  // UpdateAll adds the step to each weapon's turn timer, and ResetTurnCounts sets it back to 0.
  set.UpdateAll(0.25);
  EXPECT_EQ(set.Weapons()[0]->GetTurnTimer(), 0.25);
  set.ResetTurnCounts();
  EXPECT_EQ(set.Weapons()[0]->GetTurnTimer(), 0.0);
}

}  // namespace

namespace {

TEST(WaffeDrawing, ReadoutTextAndTheBoxOnTheScreen) {
  struct Case {
    double value;
    const char16_t* text;
  } texts[] = {{4.6, u"5"}, {1.01, u"1"}, {1.0, u"1.0"}, {0.96, u"1.0"}, {0.44, u"0.4"}, {0.0, u"0.0"}};
  // The cases show that values above 1 print as whole numbers (4.6 gives "5", 1.01 gives "1") and
  // values up to 1 print with one decimal (0.96 gives "1.0").
  for (const Case& c : texts) EXPECT_EQ(Waffe::ReadoutText(c.value), c.text) << c.value;

  struct Box {
    Rect in, out;
  } boxes[] = {
      {{100, 100, 200, 150}, {100, 100, 200, 150}},    // inside stays
      {{950, 700, 1100, 800}, {874, 668, 1024, 768}},  // past the right and bottom edges
      {{-30, -10, 70, 40}, {0, 0, 100, 50}},           // past the left and top edges
      {{-10, 0, 1100, 20}, {0, 0, 1110, 20}},          // wider than the screen: the left edge wins
  };
  for (const Box& b : boxes) {
    // The box is moved, not shrunk, onto a 1024 by 768 screen. For example, 950..1100 overshoots
    // the right edge by 76 and becomes 874..1024, and 700..800 moves up by 32 to 668..768. A box
    // wider than the screen keeps its left edge at 0.
    const Rect r = KeepOnScreen(b.in, 1024, 768);
    EXPECT_EQ(r.left, b.out.left);
    EXPECT_EQ(r.top, b.out.top);
    EXPECT_EQ(r.right, b.out.right);
    EXPECT_EQ(r.bottom, b.out.bottom);
  }
}

}  // namespace
