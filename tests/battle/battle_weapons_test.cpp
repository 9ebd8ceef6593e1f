// Every weapon of the shipped weapon file in a real battle: two scripted teams take turns in
// an arena built over the menu level's world, each turn a worm takes the next weapon and
// plays it with the keys and the mouse as a player would (aim and charge, click a target,
// steer what was sent out, place gates and pictures, switch worms). Each weapon must do its
// work, and the battle must keep every rule the harness checks and go on to the next turn.
#include "battle_weapons.h"

#include <algorithm>
#include <cmath>

#include "battle/weapons/waffen_luft.h"
#include "battle/weapons/waffen_nahkampf.h"
#include "posteffects/posteffectinstance.h"
#include "support/battle_harness.h"
#include "support/user_folder.h"

using namespace battle_weapons;

TEST(BattleWeapons, EveryWeaponOfTheFileWorksInABattleAndTheBattleGoesOn) {
  UserFolder folder;
  auto plan = std::make_shared<Plan>();

  HeadlessBattleConfig config = WeaponBattle(plan);
  BattleHarness harness(config);
  harness.requireDecision = false;
  HeadlessBattle& battle = harness.Battle();
  plan->battle = &battle;

  // Watch every frame of every weapon's turn (after the harness's own checks).
  auto checks = battle.onFrame;
  const PartikelInfo* flame = nullptr;
  battle.onFrame = [&, checks](HeadlessBattle& b) {
    if (checks) checks(b);
    if (!flame) flame = b.Globals().GetPartikelListe()->FindInfo(u"FLAMME");
    if (const auto* rausch =
            dynamic_cast<PostEffectWaffe*>(b.Globals().GetWaffenSet()->FindByName(u"Rausch")))
      for (const auto& instance : rausch->GetInstances())
        plan->dazzled = plan->dazzled || instance->IsActive();
    Waffe* w = plan->weapon;
    if (!w || plan->turnOver) return;
    Seen& s = plan->seen[w->GetName()];
    MyGlobals& g = b.Globals();
    // A use that ends the turn ends it in the same frame: the hand-over has already reset
    // the turn's counts. A turn that ended well before its clock ran out was used.
    if (b.GetLevel().GetTurnCount() != plan->turn) {
      plan->turnOver = true;
      s.used = s.used || plan->clockLeft > 2.0;
      s.gatesAfter = g.GetTeleporterListe()->GetPlaced().size();
      s.end = At(*plan->firstWorm);
      // What it did to the ground, the worms and the world.
      s.cleared = ClearedSince(g, s.groundBefore, s.clearedMiddle);
      s.damageAfter = DamageTaken(b);
      for (const auto& [id, at] : s.wormsBefore)
        if (const Worm* other = WormById(b, id); other && other != plan->firstWorm)
          s.othersMoved = std::max(s.othersMoved, (At(*other) - at).Length());
      if (const Worm* victim = WormById(b, s.victim)) s.victimMoved = (At(*victim) - s.victimPlaced).Length();
      if (const auto* plane = dynamic_cast<const Flugzeug*>(w))
        s.planeGone = !plane->GetPlaneId() || !g.FindObject(*plane->GetPlaneId());
      if (const PartikelInfo* own = w->GetProjectile())
        for (const auto& p : g.GetPartikelListe()->MainList())
          if (p->GetInfo() == own) {
            ++s.ownLying;
            s.ownNearest = std::min(s.ownNearest, (*p->GetPosition() - s.start).Length());
          }
      return;
    }
    if (s.groundBefore.empty()) {
      s.groundBefore = SampleGround(g);
      s.damageBefore = DamageTaken(b);
      for (Mannschaft* team : b.Teams())
        for (Worm* worm : team->Worms()) s.wormsBefore[worm->GetId()] = At(*worm);
      if (const Worm* enemy = NearestEnemy(b, *plan->firstWorm)) s.foe = At(*enemy);
    }
    plan->clockLeft = b.GetLevel().GetTurnTimeLeft();
    s.active = s.active || w->IsActive();
    if (const auto* runners = dynamic_cast<const Selbstmoerder*>(w)) {
      std::map<uint32_t, double> now;
      for (const auto& r : runners->GetRunners()) now[r.person->GetId()] = r.lifeLeft;
      for (const auto& [id, life] : s.runnerLife)
        if (!now.count(id) && life > 1.0) s.runnerMetSomething = true;
      s.runnerLife = now;
    }
    s.dazzledInItsTurn = s.dazzledInItsTurn || (w->GetName() == u"Rausch" && plan->dazzled);
    s.used = s.used || w->GetUsesThisTurn() > 0;
    if (const Worm* worm = b.GetLevel().GetActiveWorm()) {
      s.highest = std::min(s.highest, At(*worm).y);
      s.switched = s.switched || worm != plan->firstWorm;
    }
    s.gatesAfter = g.GetTeleporterListe()->GetPlaced().size();
    s.fieldsAfter = g.GetKraftfeldListe()->GetActive().size();
    for (const auto& p : g.GetPartikelListe()->MainList()) s.flames += p->GetInfo() == flame;
    if (const auto* plane = dynamic_cast<const Flugzeug*>(w); plane && plane->IsActive())
      if (Objekt* flying = plane->GetPlaneId() ? g.FindObject(*plane->GetPlaneId()) : nullptr) {
        if (!s.planeSeen) s.headingFirst = plane->GetHeading();
        s.planeSeen = true;
        s.headingLast = plane->GetHeading();
        s.planeFarthest = std::max(s.planeFarthest, (*flying->GetPosition() - s.start).Length());
      }
    if (w->GetName() == u"Bauen") s.solidAfter = SolidAround(g, s.target, 40);
    if (w->GetName() == u"Erosion" && s.solidBefore == 0) s.solidBefore = SolidAround(g, s.target, 60);
    if (w->GetName() == u"Erosion") s.solidAfter = SolidAround(g, s.target, 60);
  };

  const HeadlessBattleResult result = harness.Play();
  ASSERT_TRUE(result.started) << U8(result.error);
  EXPECT_EQ(harness.Report(), "");
  EXPECT_GT(result.turns, int32_t(kWeapons)) << "the battle went on after the last weapon";
  EXPECT_FALSE(result.decided) << "nobody died: the worms had health to spare";

  for (const char16_t* name : kOrder) {
    SCOPED_TRACE(U8(name));
    const Seen& s = plan->seen[name];
    ASSERT_GE(s.turn, 0) << "its turn came";
    EXPECT_TRUE(s.selected);
    // The switch counts no use: it opens switching, and Tab then hands the turn on.
    if (std::u16string(name) == u"Wurmwechsel") {
      EXPECT_TRUE(s.switched) << "another worm of the team took the turn";
      continue;
    }
    EXPECT_TRUE(s.used) << "a use was counted";
  }
  const auto& seen = plan->seen;
  EXPECT_NEAR(seen.at(u"Teleport").end.x, seen.at(u"Teleport").target.x, 2.0f) << "it went where clicked";
  EXPECT_EQ(seen.at(u"Beamer").gatesAfter, seen.at(u"Beamer").gatesBefore + 3) << "a chain of three gates";
  EXPECT_GE(seen.at(u"Schild").fieldsAfter, 1u) << "the shield stands";
  EXPECT_LT(seen.at(u"Jetpack").highest, seen.at(u"Jetpack").start.y - 40.0f) << "the worm flew up";
  EXPECT_GT(seen.at(u"Bauen").solidAfter, seen.at(u"Bauen").solidBefore + 200) << "the picture was built in";
  EXPECT_LT(seen.at(u"Erosion").solidAfter, seen.at(u"Erosion").solidBefore - 100) << "the ground was eaten";
  EXPECT_GT(seen.at(u"Flammenwerfer").flames, 20) << "flames flew";
  EXPECT_TRUE(seen.at(u"Laeufer").runnerMetSomething) << "a runner went off where it met something";

  // What the rest did: the blow sent the worm before him flying and hurt it.
  const Seen& club = seen.at(u"Schlaeger");
  ASSERT_NE(club.victim, 0u);
  EXPECT_GT(club.victimMoved, 40.0f) << "the worm hit flew";
  EXPECT_GT(club.damageAfter, club.damageBefore) << "and was hurt";
  // Shells, charges and the car blast craters: where each struck, and not nothing.
  auto distance = [](const Vector2& a, const Vector2& b) { return (a - b).Length(); };
  auto toward = [](const Seen& s) { return (s.clearedMiddle.x - s.start.x) * (s.foe.x - s.start.x) > 0.0f; };
  for (const char16_t* name : {u"Bazooka", u"Lenkrakete", u"Granate", u"Gewehr", u"Dynamit", u"Auto",
                               u"Luftschlag", u"Armageddon"}) {
    SCOPED_TRACE(U8(name));
    EXPECT_GT(seen.at(name).cleared, 40) << "a crater";
  }
  // The rocket, aimed at an enemy in this turn's wind, strikes where its reckoned flight
  // ends: by the enemy, or on the ground before it.
  const Seen& rocket = seen.at(u"Bazooka");
  ASSERT_TRUE(rocket.aimReckoned) << "an enemy within its reach";
  EXPECT_TRUE(rocket.aimMeets) << "the reckoned flight meets an enemy";
  EXPECT_TRUE(rocket.aimHeld) << "the worm's aim came round to the reckoned angle";
  EXPECT_LT(distance(rocket.clearedMiddle, rocket.aimed), 50.0f)
      << "the rocket struck where it was aimed (" << rocket.aimed.x << ", " << rocket.aimed.y << ")";
  EXPECT_TRUE(toward(seen.at(u"Gewehr"))) << "the rifle shot towards the enemy";
  EXPECT_LT(distance(seen.at(u"Lenkrakete").clearedMiddle, seen.at(u"Lenkrakete").foe), 120.0f)
      << "the homing missile struck by the enemy it was sent at";
  EXPECT_LT(distance(seen.at(u"Dynamit").clearedMiddle, seen.at(u"Dynamit").start), 60.0f)
      << "the dynamite went off where it was lit";
  EXPECT_LT(distance(seen.at(u"Auto").clearedMiddle, seen.at(u"Auto").foe), 200.0f)
      << "the car was driven to the enemy and set off";
  EXPECT_TRUE(seen.at(u"Luftschlag").lineOpen) << "an enemy with open air along the whole strike";
  EXPECT_LT(std::abs(seen.at(u"Luftschlag").clearedMiddle.x - seen.at(u"Luftschlag").target.x), 120.0f)
      << "the bombs fell over the clicked enemy";
  EXPECT_GT(seen.at(u"Luftschlag").damageAfter, seen.at(u"Luftschlag").damageBefore);
  EXPECT_GT(seen.at(u"Armageddon").cleared, 4 * seen.at(u"Bazooka").cleared) << "meteors all over";
  EXPECT_GT(seen.at(u"Armageddon").damageAfter, seen.at(u"Armageddon").damageBefore);
  // The mine lies where the worm stood.
  EXPECT_EQ(seen.at(u"Mine").ownLying, 1);
  EXPECT_LT(seen.at(u"Mine").ownNearest, 30.0f);
  // The plane flew off, was turned by the keys and went off when set off.
  const Seen& plane = seen.at(u"Flugzeug");
  EXPECT_TRUE(plane.planeSeen);
  EXPECT_GT(plane.planeFarthest, 150.0f);
  EXPECT_GT(std::abs(plane.headingLast - plane.headingFirst), 60.0);
  EXPECT_TRUE(plane.planeGone);
  // The dazzle started when its turn ended, for the rounds the number key chose.
  const auto* rausch = dynamic_cast<PostEffectWaffe*>(battle.Globals().GetWaffenSet()->FindByName(u"Rausch"));
  ASSERT_NE(rausch, nullptr);
  ASSERT_FALSE(rausch->GetInstances().empty()) << "the effect weapon has its effects";
  EXPECT_EQ(rausch->GetRounds(), 3);
  EXPECT_TRUE(plan->dazzled);
  EXPECT_FALSE(seen.at(u"Rausch").dazzledInItsTurn) << "not before its turn ended";
}
