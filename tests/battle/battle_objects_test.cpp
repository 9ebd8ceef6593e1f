// Gates, shields, crates, water and poison in a battle on the menu level, played headless at
// 0.01 s a frame with the shipped content: crates fall only as the turn passes to the other
// team and come to rest on the ground, a worm that steps into a gate comes out of its partner
// and so does a rocket, a shield turns a rocket away, a rocket that falls into the water
// splashes and sinks slowly, a gas grenade's cloud poisons the worms near it for rounds, a
// worm hit by poison gas sees the world wobble during its own turn and not during the others',
// and one that stood near a big blast sees it swim through its next turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle_moments.h"
#include "objects/bonus/bonussettings.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/terrain/collisionshape.h"

namespace {

using namespace battle_moments;

std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

TEST(BattleObjects, CratesFallAsTheTurnPassesToTheOtherTeamAndRestOnTheGround) {
  HeadlessBattle battle(IdleBattle(3, 3.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  Level& level = battle.GetLevel();
  BonusSettings& crates = *battle.Globals().GetBonusSettings();
  EXPECT_EQ(crates.GetCurrent().GetName(), u"DEFAULT") << "the level's set";
  size_t dropped = crates.GetCurrent().droppedIds.size();
  int32_t changes = level.GetTeamChangeCount();
  int drops = 0;
  while (level.GetTeamChangeCount() < 8 && battle.Step()) {
    const size_t now = crates.GetCurrent().droppedIds.size();
    if (now != dropped) {
      ++drops;
      EXPECT_EQ(level.GetTeamChangeCount(), changes + 1) << "only in the frame the turn passed over";
      EXPECT_GT(level.GetHoldTime(), 0.0) << "the players watch it fall";
    }
    dropped = now;
    changes = level.GetTeamChangeCount();
  }
  // The chance grows by a quarter with every change without a drop: by the fourth it is
  // certain, so eight changes see two drops whatever the draws.
  EXPECT_GE(drops, 2);
  // They sail down slowly; those not picked up come to rest on the ground.
  const std::vector<uint32_t> ids = crates.GetCurrent().droppedIds;
  // At rest: none moved by a pixel in the last second (a new crate starts at rest, in the air).
  std::vector<Vector2> before;
  auto landed = [&] {
    std::vector<Vector2> now;
    for (uint32_t id : ids)
      if (Objekt* crate = battle.Globals().FindObject(id)) now.push_back(*crate->GetPosition());
    bool still = now.size() == before.size();
    for (size_t i = 0; still && i < now.size(); ++i) still = (now[i] - before[i]).Length() < 1.0f;
    before = now;
    return still;
  };
  bool rested = false;
  for (int second = 0; second < 60 && !rested; ++second) {
    StepUntil(battle, 100, [] { return false; });
    rested = landed();
  }
  EXPECT_TRUE(rested);
  int resting = 0;
  for (uint32_t id : ids) {
    Objekt* crate = battle.Globals().FindObject(id);
    if (!crate) continue;
    ++resting;
    const Vector2 p = *crate->GetPosition();
    SCOPED_TRACE(testing::Message() << "crate at " << p.x << ", " << p.y);
    // Its box as the crate collides with it (a box covers its truncated extent, right and
    // bottom exclusive): free where it rests, on ground two pixels lower. A box of the
    // unrounded corners reaches into one more column and row, which a crate beside a steep
    // side of a notch overlaps by a fraction of a pixel.
    const Vector2 half = *crate->GetSize() * 0.5f;
    const CollisionShape box =
        CollisionShape::MakeBox(Rect{platform::TruncToInt(p.x - half.x), platform::TruncToInt(p.y - half.y),
                                     platform::TruncToInt(p.x + half.x), platform::TruncToInt(p.y + half.y)});
    Vector2 hit;
    EXPECT_FALSE(battle.Globals().GetWelt()->TestCollision(box, hit)) << "never in the ground";
    CollisionShape lower = box;
    lower.points[0].y += 2.0f;
    lower.points[1].y += 2.0f;
    EXPECT_TRUE(battle.Globals().GetWelt()->TestCollision(lower, hit)) << "on it";
  }
  EXPECT_GT(resting, 0);
}

TEST(BattleObjects, AWormAtAGateComesOutOfItsPartner) {
  HeadlessBattle battle(IdleBattle(4, 30.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return battle.GetLevel().GetActiveWorm() != nullptr; }));
  Worm* worm = battle.GetLevel().GetActiveWorm();
  const Vector2 start = *worm->GetPosition();
  // The partner stands 500 pixels away, wherever that is on the ground.
  Vector2 far = start + Vector2(start.x < 0.0f ? 500.0f : -500.0f, -300.0f);
  ASSERT_TRUE(PlaceGates(battle, {start, far}));
  const auto& gates = battle.Globals().GetTeleporterListe()->GetPlaced();
  ASSERT_EQ(gates.size(), 2u);
  Teleporter* target = gates[1].get();
  EXPECT_EQ(gates[0]->GetLinked(), std::vector<Teleporter*>{target});
  ASSERT_TRUE(StepUntil(battle, 20, [&] { return !target->GetRecentIds().empty(); }));
  // The partner keeps the worm in mind while it is near; the first forgets it as it left.
  EXPECT_EQ(target->GetRecentIds(), std::vector<uint32_t>{worm->GetId()});
  EXPECT_TRUE(gates[0]->GetRecentIds().empty());
  EXPECT_NEAR(worm->GetPosition()->x, target->GetPosition()->x, 1.0f) << "sent to the partner";
  EXPECT_FALSE(target->IsReady());
  EXPECT_FALSE(gates[0]->IsReady());
  // Both rest, then take things again; the worm is not sent straight back.
  StepUntil(battle, 300, [] { return false; });
  EXPECT_GT(std::abs(worm->GetPosition()->x - start.x), 300.0f);
}

TEST(BattleObjects, ARocketFlyingIntoAGateComesOutOfItsPartnerAtItsSpeed) {
  HeadlessBattle battle(IdleBattle(4, 30.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return battle.GetLevel().GetActiveWorm() != nullptr; }));
  const Vector2 start = *battle.GetLevel().GetActiveWorm()->GetPosition();
  const float away = start.x < 0.0f ? 1.0f : -1.0f;
  // Two gates away from the worm, fallen to the ground and at rest.
  ASSERT_TRUE(
      PlaceGates(battle, {start + Vector2(away * 200.0f, -300.0f), start + Vector2(away * 600.0f, -300.0f)}));
  const auto& gates = battle.Globals().GetTeleporterListe()->GetPlaced();
  ASSERT_EQ(gates.size(), 2u);
  Teleporter& entry = *gates[0];
  Teleporter& exit = *gates[1];
  // A gate on the ground settles by less than a pixel each frame.
  Vector2 was[2] = {*entry.GetPosition(), *exit.GetPosition()};
  int still = 0;
  ASSERT_TRUE(StepUntil(battle, 1000, [&] {
    const bool moved =
        (*entry.GetPosition() - was[0]).Length() > 1.0f || (*exit.GetPosition() - was[1]).Length() > 1.0f;
    was[0] = *entry.GetPosition();
    was[1] = *exit.GetPosition();
    still = moved ? 0 : still + 1;
    return still > 20 && entry.IsReady() && exit.IsReady();
  })) << "the gates land";
  const Vector2 entryCentre = entry.GetCentre(), exitCentre = exit.GetCentre();
  ASSERT_GT((exitCentre - entryCentre).Length(), 200.0f);

  // Straight down into the first gate from high above it.
  const uint32_t rocket = FireRocket(battle, entryCentre - Vector2(0.0f, 160.0f), {0.0f, 350.0f});
  ASSERT_NE(rocket, 0u);
  bool through = false;
  // Its speed a frame before it went in: the wind drifts it sideways on its way down, and the
  // partner sends it on as it came.
  Vector2 before{0.0f, 350.0f};
  for (int i = 0; i < 60 && !through; ++i) {
    ASSERT_TRUE(battle.Step());
    Objekt* shell = battle.Globals().FindObject(rocket);
    ASSERT_NE(shell, nullptr) << "it never reached the gate, frame " << i;
    if ((*shell->GetPosition() - exit.GetCentre()).Length() < 2.0f) {
      through = true;
      EXPECT_GT(shell->GetSpeed()->y, 300.0f) << "on at its speed, downwards";
      EXPECT_LT(std::abs(shell->GetSpeed()->x - before.x), 15.0f) << "and sideways as it came";
    }
    before = *shell->GetSpeed();
  }
  EXPECT_TRUE(through) << "out of the partner's centre";
  EXPECT_FALSE(entry.IsReady()) << "both rest";
  EXPECT_FALSE(exit.IsReady());
}

TEST(BattleObjects, ARocketThatFallsIntoTheWaterSplashesAndSinksSlowly) {
  HeadlessBattle battle(IdleBattle(5, 30.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  // The splash is only looked at: it is made as where the battle is seen.
  battle.Globals().GetPartikelListe()->SetLooksSimulated(true);
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return battle.GetLevel().GetActiveWorm() != nullptr; }));
  const std::optional<Vector2> water = OpenWater(battle);
  ASSERT_TRUE(water) << "the level has open water";
  const float surface = water->y;
  MyGlobals& globals = battle.Globals();
  ASSERT_EQ(CountParticles(globals, u"Wassertropfen"), 0);

  const uint32_t rocket = FireRocket(battle, *water - Vector2(0.0f, 150.0f), {0.0f, 400.0f});
  ASSERT_NE(rocket, 0u);
  auto shell = [&] { return dynamic_cast<Partikel*>(globals.FindObject(rocket)); };
  ASSERT_TRUE(StepUntil(battle, 100, [&] { return shell() && shell()->GetPosition()->y > surface; }));
  EXPECT_GT(CountParticles(globals, u"Wassertropfen"), 3) << "drops thrown up";
  EXPECT_GT(CountParticles(globals, u"Gischt"), 0) << "and spray";
  // The rocket sinks, slowing towards the water's speed (the lake is shallow: it may meet
  // the bed soon and go off there).
  EXPECT_LE(shell()->GetMaxSpeed(), 100.0);
  const float entering = shell()->GetSpeed()->Length();
  EXPECT_GT(entering, 300.0f);
  StepUntil(battle, 10, [] { return false; });
  if (Partikel* sinking = shell()) {
    EXPECT_LT(sinking->GetSpeed()->Length(), entering * 0.7f);
    EXPECT_GT(sinking->GetSpeed()->y, 0.0f) << "down";
  }
  // The drops rise above the surface and fall back into it.
  float highest = surface;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(battle.Step());
    for (const auto& p : globals.GetPartikelListe()->LookList())
      if (p && p->GetInfo()->name == u"Wassertropfen") highest = std::min(highest, p->GetPosition()->y);
  }
  EXPECT_LT(highest, surface - 20.0f);
  EXPECT_TRUE(StepUntil(battle, 1500, [&] { return CountParticles(globals, u"Wassertropfen") == 0; }))
      << "the drops are gone again";
}

TEST(BattleObjects, AGasGrenadesCloudPoisonsTheWormsNearItForRounds) {
  HeadlessBattle battle(IdleBattle(6, 2.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  // The cloud is only looked at: it is made as where the battle is seen.
  battle.Globals().GetPartikelListe()->SetLooksSimulated(true);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  Mannschaft* playing = level.GetActiveTeam();
  Mannschaft* poisoned = battle.Teams()[0] == playing ? battle.Teams()[1] : battle.Teams()[0];
  Worm* victim = poisoned->PlayOrder().front();
  const double before = victim->GetHealth();
  GasGrenadeAt(battle.Globals(), *victim);

  ASSERT_EQ(victim->poison.size(), 1u) << "poisoned";
  EXPECT_GT(victim->poison[0].amount, 10.0) << "near the burst: nearly the full dose";
  EXPECT_EQ(victim->GetHealth(), before) << "the gas does no harm at once";
  EXPECT_GT(CountParticles(battle.Globals(), u"Gaswolke"), 0) << "a cloud rises";

  // Each round's processing takes a dose, for a few rounds, then no more.
  std::vector<double> losses;
  double last = before;
  const int32_t turns = level.GetTurnCount();
  while (level.GetTurnCount() < turns + 12 && !victim->IsDead() && battle.Step())
    if (victim->GetHealth() != last) {
      losses.push_back(last - victim->GetHealth());
      last = victim->GetHealth();
    }
  ASSERT_FALSE(victim->IsDead());
  ASSERT_GE(losses.size(), 2u) << "over more than one round";
  EXPECT_LE(losses.size(), 3u) << "for the three rounds the gas lasts";
  for (double loss : losses) EXPECT_GT(loss, 10.0);
  EXPECT_TRUE(victim->poison.empty()) << "it has worn off";
}

TEST(BattleObjects, AWormNearABigBlastSeesTheWorldSwimInItsNextTurn) {
  HeadlessBattle battle(IdleBattle(8, 3.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  Mannschaft* playing = level.GetActiveTeam();
  Mannschaft* other = battle.Teams()[0] == playing ? battle.Teams()[1] : battle.Teams()[0];
  Worm* dazed = other->PlayOrder().front();
  // Dynamite's blast beside the worm, beyond the reach of its damage and crater.
  PartikelListe& particles = *battle.Globals().GetPartikelListe();
  const Vector2 at = *dazed->GetPosition() + Vector2(90.0f, -20.0f);
  auto source = std::make_unique<Partikel>(particles.FindInfo(u"DYNAMIT"), &at, nullptr, 0xFFFFFFFF, 0);
  Partikel* charge = source.get();
  particles.Add(std::move(source));
  charge->Kill(nullptr, 0);
  std::vector<std::u16string> names;
  for (const auto& effect : dazed->Effects()) {
    names.push_back(effect->GetName());
    EXPECT_TRUE(effect->IsArmed());
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"RAUSCH_WOBBLE", u"RAUSCH_BLUR"}));
  EXPECT_EQ(ListedWobble(battle), nullptr) << "not in the other team's turn";

  ASSERT_TRUE(StepUntil(battle, 6000, [&] { return level.GetActiveWorm() == dazed; }));
  StepUntil(battle, 100, [] { return false; });
  ASSERT_NE(ListedWobble(battle), nullptr) << "its own turn swims";
  ASSERT_TRUE(StepUntil(battle, 1000, [&] { return level.GetActiveWorm() != dazed; }));
  EXPECT_TRUE(StepUntil(battle, 300, [&] { return dazed->Effects().empty(); })) << "for that one turn";
}

TEST(BattleObjects, AShieldTurnsARocketAway) {
  HeadlessBattle battle(IdleBattle(5, 30.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return battle.GetLevel().GetActiveWorm() != nullptr; }));
  // High above the worm, where the rocket's way is free.
  const Vector2 feet = *battle.GetLevel().GetActiveWorm()->GetPosition();
  Vector2 centre = feet + Vector2(0.0f, -250.0f);
  for (float up = 250.0f; up < 700.0f; up += 50.0f) {
    centre = feet + Vector2(0.0f, -up);
    bool free = true;
    for (float dx = -300.0f; dx <= 300.0f; dx += 10.0f)
      for (float dy = -100.0f; dy <= 100.0f; dy += 10.0f) free &= IsAir(battle, centre + Vector2(dx, dy));
    if (free) break;
  }
  Kraftfeld* shield = RaiseShield(battle, centre);
  ASSERT_NE(shield, nullptr);
  const uint32_t rocket = FireRocket(battle, centre - Vector2(200.0f, 0.0f), {700.0f, 0.0f});
  ASSERT_NE(rocket, 0u);
  float closest = 1e9f;
  bool turned = false;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(battle.Step());
    Objekt* shell = battle.Globals().FindObject(rocket);
    ASSERT_NE(shell, nullptr) << "it flies on, frame " << i;
    closest = std::min(closest, (*shell->GetPosition() - centre).Length());
    turned |= shell->GetSpeed()->x < 0.0f;
  }
  EXPECT_TRUE(turned);
  EXPECT_GT(closest, float(shield->GetInnerRadius())) << "never inside";
  EXPECT_EQ(shield->GetHits(), 1);
}

TEST(BattleObjects, APoisonedWormsViewWobblesDuringItsOwnTurns) {
  HeadlessBattle battle(IdleBattle(6, 4.0));
  ASSERT_TRUE(battle.Start()) << U8(battle.Result().error);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  Mannschaft* playing = level.GetActiveTeam();
  Mannschaft* poisoned = battle.Teams()[0] == playing ? battle.Teams()[1] : battle.Teams()[0];
  GasAt(battle, *poisoned);
  for (Worm* worm : poisoned->PlayOrder()) {
    ASSERT_EQ(worm->Effects().size(), 2u) << "the world sways and pales";
    EXPECT_EQ(worm->Effects()[0]->GetName(), u"GIFT_WOBBLE");
    EXPECT_EQ(worm->Effects()[1]->GetName(), u"GIFT_FARBE");
    EXPECT_TRUE(worm->Effects()[0]->IsArmed());
  }
  StepUntil(battle, 100, [] { return false; });
  EXPECT_EQ(ListedWobble(battle), nullptr) << "not in the other team's turn";

  ASSERT_TRUE(StepUntil(battle, 1000, [&] { return level.GetActiveTeam() == poisoned; }));
  Worm* worm = level.GetActiveWorm();
  ASSERT_FALSE(worm->Effects().empty());
  EXPECT_TRUE(worm->Effects()[0]->IsActive());
  ASSERT_NE(ListedWobble(battle), nullptr);
  StepUntil(battle, 100, [] { return false; });
  ASSERT_NE(ListedWobble(battle), nullptr);
  EXPECT_GT(ListedWobble(battle)->ParamF_1(), 0.002f) << "the picture sways";

  ASSERT_TRUE(StepUntil(battle, 1000, [&] { return level.GetActiveTeam() != poisoned; }));
  EXPECT_TRUE(StepUntil(battle, 150, [&] { return ListedWobble(battle) == nullptr; }))
      << "it blends out when the turn passes on";
}

}  // namespace
