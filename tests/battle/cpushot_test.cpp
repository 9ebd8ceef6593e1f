// The computer control choosing a blow in a small battle: the damage it expects is the
// blow's within the reach of its body around its own feet, where the blow lands; the
// shooter itself is never counted among the hurt, and with the enemy out of reach it does
// not swing at nothing but walks to where it reaches it. With the shipped weapons, a team
// mate standing in the line of its rifle does not make it hold its fire: it lobs a shell
// over the mate, or walks past it to a place with a free line; a line that passes the mate
// by a hair counts as meeting it. A worm low on health whose every shot at its enemy costs
// more than it may pay waits at first, and once its team has long made no progress digs at
// another angle, nearer the enemy, at a cost it may pay. A worm with nothing to shoot with
// where it stands never teleports to where it stands.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/computer/cpusteuerung.h"
#include "battle/weapons/waffen_nahkampf.h"
#include "engine/animation/animationmanager.h"
#include "engine/data/dataarchive.h"
#include "objects/events/eventtable.h"
#include "objects/events/explosiontable.h"
#include "objects/particles/partikelliste.h"
#include "support/null_engine.h"
#include "weapon_world.h"

namespace {

using weapon_test::WeaponWorld;

class CpuBlow : public WeaponWorld {
 protected:
  void TearDown() override {
    control.TakeOver(nullptr);
    WeaponWorld::TearDown();
  }
  // A turn without walking, up to the frame after the choice.
  void PlayToTheChoice() {
    control.SetThreaded(false);
    control.movement = 0.0;
    control.weapons = {u"Schlaeger"};
    shooter->SetCurrent(true);
    control.TakeOver(shooter);
    for (int frame = 0; frame < 200 && control.GetMode() == CPUSteuerung::kChooseShot; ++frame)
      control.Update();
  }

  CPUSteuerung control{u"CPU_TEST"};
};

TEST_F(CpuBlow, ScoresTheBlowAroundItsOwnFeetAndSparesItself) {
  MakeInSet<Nahkampfwaffe>(u"NAHKAMPFWAFFE",
                           u"<NAME> \"Schlaeger\" <\\NAME> <STEUERUNGSTYP> \"4\" <\\STEUERUNGSTYP>"
                           u"<MAX_SCHADEN> \"30\" <\\MAX_SCHADEN>");
  AddWorm({200.0f, 149.0f}, own);  // a team mate out of reach
  // The enemy out of reach: a blow would hurt nobody, so the worm walks to where it reaches.
  AddWorm({250.0f, 149.0f}, enemy);
  PlayToTheChoice();
  EXPECT_EQ(control.GetChosenCandidate(), -1);
  ASSERT_EQ(control.GetCandidates().size(), 1u);
  EXPECT_DOUBLE_EQ(control.GetCandidates()[0].score, 0.0);
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kWalk);
  ASSERT_FALSE(control.GetRoute().empty());
  EXPECT_NEAR(control.GetRoute().back().to.x, 250.0f, 2.0f * 16.0f + 16.0f);
  control.TakeOver(nullptr);
  // One in reach as well (the far one adds nothing to its blow).
  AddWorm({90.0f, 149.0f}, enemy);
  PlayToTheChoice();
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
  ASSERT_EQ(control.GetCandidates().size(), 2u);
  const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
  EXPECT_EQ(c.impact, *shooter->GetPosition());
  EXPECT_DOUBLE_EQ(c.enemyDamage, 30.0);
  EXPECT_DOUBLE_EQ(c.ownDamage, 0.0);
  EXPECT_DOUBLE_EQ(c.score, 30.0);
  EXPECT_EQ(shooter->GetWeapon(), active);
}

class CpuShipped : public CpuBlow {
 protected:
  void SetUp() override {
    CpuBlow::SetUp();
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive);
    auto load = [&](const char16_t* name) { return LoadKVFromArchive(name, archive.get()); };
    globals->GetAnimationManager()->LoadFile(load(u"animationen.ani").get(), archive.get());
    PartikelInfo::LoadAll(load(u"partikel.prt").get(), *globals->GetPartikelListe(),
                          globals->GetAnimationManager());
    globals->GetExplosionTable()->Load(load(u"explosionen.exp").get(), globals->GetPartikelListe());
    globals->GetEventTable()->Load(load(u"events.evt").get(), *globals->GetEventHost());
    globals->GetWaffenSet()->Load(load(u"waffen.waf").get());
    for (Waffe* w : globals->GetWaffenSet()->Weapons()) w->AddTeamRecord(own);
  }
  std::unique_ptr<DataArchive> archive;
};

TEST_F(CpuShipped, ATeamMateInTheLineOfFireDoesNotMakeItHoldItsFire) {
  // The rifle's bullet stops at the first body in its line: the team mate between the
  // shooter (x 50) and the enemy (x 220), standing in a dent two rows deep, would take it.
  // The worm must still act.
  std::vector<std::string> art = weapon_test::GroundAndWall();
  for (int y = 150; y < 152; ++y) art[size_t(y)].replace(100, 21, std::string(21, '.'));
  SetWorld(art);
  Worm* mate = AddWorm({110.0f, 151.0f}, own);
  AddWorm({220.0f, 149.0f}, enemy);
  const struct {
    const char* what;
    std::vector<std::u16string> weapons;
  } cases[] = {
      {"the rifle alone", {u"Gewehr"}},
      {"the rifle and the bazooka", {u"Gewehr", u"Bazooka"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    control.TakeOver(nullptr);
    control.SetThreaded(false);
    control.movement = 0.0;
    control.weapons = k.weapons;
    shooter->SetCurrent(true);
    control.TakeOver(shooter);
    for (int frame = 0;
         frame < 400 && control.GetMode() == CPUSteuerung::kChooseShot && !control.IsTurnDone(); ++frame)
      control.Update();
    // From where it stands the rifle's shot is the mate's.
    bool blocked = false;
    for (const ShotCandidate& c : control.GetCandidates())
      blocked |= c.kind == ShotKind::kStraight && c.impact.x < mate->GetPosition()->x && c.score < 0.0;
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(control.IsTurnDone());
    if (control.GetMode() == CPUSteuerung::kAimAndFire) {
      const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
      EXPECT_GT(c.enemyDamage, 0.0);
      EXPECT_LE(c.ownDamage, 0.0);
    } else {
      ASSERT_EQ(control.GetMode(), CPUSteuerung::kWalk);
      ASSERT_FALSE(control.GetRoute().empty());
      // To a place to shoot from (a line past the mate, a lob from further back), clear of it.
      EXPECT_GE(std::fabs(control.GetRoute().back().to.x - mate->GetPosition()->x),
                float(NavGraph::kCrowdDistance) - 2.0f);
    }
    shooter->SetCurrent(false);
  }
}

TEST_F(CpuShipped, ALineThatPassesATeamMateByAHairCountsAsMeetingIt) {
  // The rifle's line from the shooter (x 50) to the enemy (x 220) runs along row 149; the
  // mate's body (radius 25 around 25 over its feet) ends 3 pixels above it. A bullet let go
  // a little off that line hits the mate: from here the rifle is no shot.
  SetWorld(weapon_test::GroundAndWall());
  Worm* mate = AddWorm({110.0f, 146.0f}, own);
  AddWorm({220.0f, 149.0f}, enemy);
  control.SetThreaded(false);
  control.movement = 0.0;
  control.weapons = {u"Gewehr"};
  shooter->SetCurrent(true);
  control.TakeOver(shooter);
  for (int frame = 0; frame < 400 && control.GetMode() == CPUSteuerung::kChooseShot && !control.IsTurnDone();
       ++frame)
    control.Update();
  ASSERT_FALSE(control.GetCandidates().empty());
  const ShotCandidate& rifle = control.GetCandidates()[0];
  EXPECT_EQ(rifle.kind, ShotKind::kStraight);
  EXPECT_LT(rifle.impact.x, mate->GetPosition()->x);
  EXPECT_LT(rifle.score, 0.0);
  // It goes to where it has a free line instead.
  if (control.GetMode() == CPUSteuerung::kAimAndFire) {
    const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
    EXPECT_GT(c.enemyDamage, 0.0);
    EXPECT_LE(c.ownDamage, 0.0);
  } else {
    EXPECT_EQ(control.GetMode(), CPUSteuerung::kWalk);
  }
}

TEST_F(CpuShipped, AWormPressedAgainstTheCoverStepsBackAndDigsWhenNoShotScores) {
  // The enemy stands behind a wall 80 pixels thick; the shooter's feet are 8 pixels from
  // it, so the rifle's bullet would go off at its own head. The walk towards the enemy leads
  // back against the wall. No shot from anywhere hurts the
  // enemy, and with the team making progress no dig may cost its own side anything: it
  // must step back to where the bullet goes off clear of it, and dig from there.
  // The wall stands as high as the world, too high for any jump.
  std::vector<std::string> art;
  for (int y = 0; y < 400; ++y) {
    std::string row(600, y >= 350 ? '#' : '.');
    for (int x = 260; x < 340; ++x) row[size_t(x)] = '#';
    art.push_back(row);
  }
  SetWorld(art);
  *shooter->GetPosition() = Vector2(252.0f, 349.0f);
  AddWorm({450.0f, 349.0f}, enemy);
  control.SetThreaded(false);
  control.movement = 0.0;
  control.weapons = {u"Gewehr"};
  shooter->SetCurrent(true);
  control.TakeOver(shooter);
  bool walked = false;
  for (int frame = 0; frame < 2000 && control.GetMode() != CPUSteuerung::kAimAndFire && !control.IsTurnDone();
       ++frame) {
    control.Update();
    // Walked at once: the worm is put where its route ends.
    if (control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty()) {
      *shooter->GetPosition() = control.GetRoute().back().to;
      walked = true;
    }
  }
  EXPECT_TRUE(walked);
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
  const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
  EXPECT_EQ(c.kind, ShotKind::kStraight);
  EXPECT_NEAR(c.impact.x, 260.0f, 2.0f);
  EXPECT_LE(c.ownDamage, 0.0);
  EXPECT_LT(shooter->GetPosition()->x, 252.0f);
}

TEST_F(CpuShipped, AWormWalledInUnderARoofBoresTowardsItsEnemyTurnAfterTurnUntilItHitsIt) {
  // A cave: rock over everything, a shelf over a pit to the world's bottom, a wall 250 thick
  // and the enemy, who never moves, on higher ground beyond it. Nothing goes over the wall, and
  // from against it every shot would throw the worm into the pit. The easy computer's
  // weapons and angles; each turn's shot is carved into the rock where it was to go off.
  // Turn after turn its shots go off nearer the enemy, at no cost to itself, until one hits.
  std::vector<std::string> art;
  for (int y = 0; y < 400; ++y) {
    std::string row(900, y < 60 ? '#' : '.');
    if (y >= 300 && y < 310) row.replace(0, 300, std::string(300, '#'));
    row.replace(300, 250, std::string(250, '#'));
    if (y >= 250) row.replace(550, 350, std::string(350, '#'));
    art.push_back(row);
  }
  SetWorld(art);
  *shooter->GetPosition() = Vector2(100.0f, 299.0f);
  Worm* target = AddWorm({700.0f, 249.0f}, enemy);
  control.SetThreaded(false);
  control.weapons = {u"Bazooka", u"Gewehr"};
  control.angles = {-30.0, 80.0, 10.0};
  control.movement = 0.3;
  shooter->SetCurrent(true);
  double nearest = INFINITY;
  int stalled = 0, hitIn = 0;
  for (int turn = 1; turn <= 30 && hitIn == 0; ++turn) {
    SCOPED_TRACE(turn);
    control.TakeOver(shooter);
    for (int frame = 0;
         frame < 4000 && control.GetMode() != CPUSteuerung::kAimAndFire && !control.IsTurnDone(); ++frame) {
      control.Update();
      if (control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty())
        *shooter->GetPosition() = control.GetRoute().back().to;
    }
    ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
    const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
    EXPECT_LE(c.ownDamage, 0.0);
    if (c.enemyDamage > 0.0) {
      hitIn = turn;
      break;
    }
    // Every few turns a shot goes off nearer the enemy than all before it.
    const double off = (c.impact - *target->GetPosition()).Length();
    if (off < nearest - 1.0) nearest = off, stalled = 0;
    EXPECT_LT(++stalled, 4) << off;
    const Waffe* weapon = shooter->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    const auto estimate = CPUSteuerung::EstimateDamage(*weapon, *globals, shooter->GetEigenschaften().radius);
    ASSERT_TRUE(estimate);
    globals->GetWelt()->CarveCrater(c.impact, estimate->crater, nullptr, -1, true);
  }
  EXPECT_GT(hitIn, 0);
}

TEST_F(CpuShipped, AWormLowOnHealthWhoseEveryShotAtItsEnemyCostsTooMuchDigsAtAnotherAngleOnceLongStuck) {
  // A cave: rock over row 200, the worm on a pillar over a pit to the world's bottom, a knob
  // of rock in its line to the enemy, who never moves, in a pocket of the far wall. The
  // rifle's only line at the enemy goes off at the knob, whose blast costs the worm more
  // than one low on health may pay for a dig; nothing else is aimed at the enemy, and no walk
  // leads anywhere. At first its turns run out; once its team has long made no progress it
  // fires over the knob into the rock nearer the enemy, at a cost it may pay.
  std::vector<std::string> art;
  for (int y = 0; y < 400; ++y) {
    std::string row(900, y < 200 ? '#' : '.');
    row.replace(0, 20, std::string(20, '#'));
    if (y >= 300) row.replace(112, 25, std::string(25, '#'));
    if (y >= 240 && y < 300) row.replace(146, 26, std::string(26, '#'));
    row.replace(300, 600, std::string(600, '#'));
    if (y < 250) row.replace(650, 100, std::string(100, '.'));
    art.push_back(row);
  }
  SetWorld(art);
  *shooter->GetPosition() = Vector2(124.0f, 299.0f);
  shooter->SetHealth(40.0);
  Worm* target = AddWorm({700.0f, 249.0f}, enemy);
  control.SetThreaded(false);
  control.weapons = {u"Gewehr"};
  control.angles = {-30.0, 80.0, 10.0};
  control.movement = 0.0;
  shooter->SetCurrent(true);
  for (int turn = 0; turn <= CPUSteuerung::kIdleTurnsBeforeDeepDig + 1; ++turn) {
    SCOPED_TRACE(turn);
    control.TakeOver(shooter);
    for (int frame = 0;
         frame < 4000 && control.GetMode() != CPUSteuerung::kAimAndFire && !control.IsTurnDone(); ++frame) {
      control.Update();
      if (control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty())
        *shooter->GetPosition() = control.GetRoute().back().to;
    }
    // It stays on its pillar.
    EXPECT_NEAR(shooter->GetPosition()->x, 124.0f, 16.0f);
    const double allowance = CPUSteuerung::DigAllowance(turn, shooter->GetHealth());
    // The line at the enemy ends at the knob and costs more than it may pay.
    bool knob = false;
    for (const ShotCandidate& c : control.GetCandidates())
      knob |= c.kind == ShotKind::kStraight && c.impact.x < 180.0f && c.impact.y > 235.0f &&
              c.ownDamage > allowance;
    EXPECT_TRUE(knob);
    if (turn < CPUSteuerung::kIdleTurnsBeforeDeepDig) {
      EXPECT_TRUE(control.IsTurnDone());
      continue;
    }
    ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
    const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
    EXPECT_EQ(c.kind, ShotKind::kStraight);
    // Past the knob, into the roof or the far wall, nearer the enemy than the worm stands.
    EXPECT_TRUE(c.impact.x > 172.0f || c.impact.y < 240.0f) << c.impact.x << "," << c.impact.y;
    const double standsOff = (*target->GetPosition() - *shooter->GetPosition()).Length();
    EXPECT_LT((c.impact - *target->GetPosition()).Length(), standsOff - CPUSteuerung::kDigProgress);
    EXPECT_LE(c.ownDamage, allowance);
    shooter->SetCurrent(false);
    shooter->SetCurrent(true);
  }
}

TEST_F(CpuShipped, AWormWithNoShotWhereItStandsDoesNotTeleportToWhereItStands) {
  // Open ground, the enemy at the distance a teleport would take the worm to, and nothing
  // in the worm's list to shoot with: where it stands is the best place a teleport knows of,
  // and one to there would be a use gone for nothing. It goes elsewhere.
  std::vector<std::string> art;
  for (int y = 0; y < 400; ++y) art.push_back(std::string(900, y >= 350 ? '#' : '.'));
  SetWorld(art);
  const Vector2 stood(350.0f, 349.0f);
  *shooter->GetPosition() = stood;
  AddWorm({500.0f, 349.0f}, enemy);
  control.SetThreaded(false);
  control.weapons = {u"Teleport"};
  control.movement = 0.0;
  shooter->SetCurrent(true);
  control.TakeOver(shooter);
  for (int frame = 0; frame < 4000 && control.GetMode() != CPUSteuerung::kAimAndFire && !control.IsTurnDone();
       ++frame) {
    control.Update();
    if (control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty())
      *shooter->GetPosition() = control.GetRoute().back().to;
  }
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
  ASSERT_EQ(shooter->GetWeapon()->GetName(), u"Teleport");
  const ShotCandidate& c = control.GetCandidates()[size_t(control.GetChosenCandidate())];
  EXPECT_GE((c.to - *shooter->GetPosition()).Length(), float(NavGraph::kCrowdDistance));
  EXPECT_GE((c.to - stood).Length(), float(NavGraph::kCrowdDistance));
}

// A rocket of an earlier turn still in the air (blown up into the sky, where it may stay for
// half a minute) lets nobody fire the launcher until it comes down.
class CpuBlocked : public CpuShipped {
 protected:
  void SetUp() override {
    CpuShipped::SetUp();
    // Open ground, room over it for a lob.
    std::vector<std::string> art;
    for (int y = 0; y < 400; ++y) art.push_back(std::string(800, y >= 350 ? '#' : '.'));
    SetWorld(art);
    *shooter->GetPosition() = Vector2(100.0f, 349.0f);
    AddWorm({350.0f, 349.0f}, enemy);
    control.SetThreaded(false);
    control.movement = 0.0;
  }
  Waffe* Weapon(const char16_t* name) const { return globals->GetWaffenSet()->FindByName(name); }
  // A shell of `weapon` far over the world, flying up, and a new turn.
  void InTheSky(Waffe* weapon) {
    ASSERT_EQ(
        weapon->Fire(*shooter, Vector2(50.0f, -5000.0f), Vector2(0.0f, -1.0f), 1.0, Vector2(0.0f, 0.0f)), 1);
    for (Waffe* w : globals->GetWaffenSet()->Weapons()) w->NewTurn();
    ASSERT_FALSE(weapon->CanFire(*shooter));
  }
  void Start(std::vector<std::u16string> weapons) {
    control.weapons = std::move(weapons);
    shooter->SetCurrent(true);
    control.TakeOver(shooter);
  }
  // Frames until the control aims a shot (or gives up the turn).
  int PlayToAiming(int most) {
    int frame = 0;
    while (frame < most && control.GetMode() != CPUSteuerung::kAimAndFire && !control.IsTurnDone())
      control.Update(), ++frame;
    return frame;
  }
};

TEST_F(CpuBlocked, AWeaponThatCannotFireNowIsNotChosen) {
  // From where it stands the rifle has a free line to the enemy, but a bullet of an earlier
  // turn is still in the sky: the worm does not aim it (it would stand aiming a weapon that
  // does not fire until the bullet comes down, turn after turn).
  InTheSky(Weapon(u"Gewehr"));
  Start({u"Gewehr"});
  for (int frame = 0; frame < 3000; ++frame) {
    control.Update();
    ASSERT_NE(control.GetMode(), CPUSteuerung::kAimAndFire) << frame;
    if (control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty())
      *shooter->GetPosition() = control.GetRoute().back().to;
  }
  control.TakeOver(nullptr);
  // Once it is down the rifle is the shot.
  globals->GetPartikelListe()->Clear();
  *shooter->GetPosition() = Vector2(100.0f, 349.0f);
  Start({u"Gewehr"});
  PlayToAiming(2000);
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
  EXPECT_EQ(shooter->GetWeapon(), Weapon(u"Gewehr"));
  EXPECT_TRUE(shooter->CanFireWeapon());
}

TEST_F(CpuBlocked, AWeaponInHandThatCannotFireNowDoesNotHoldTheWalk) {
  // The worm holds the launcher from its last turn, whose rocket is still in the sky: the
  // launcher lets no one move while it cannot fire. A turn that walks puts it away and sets
  // off within a moment of its pause, rather than standing until the rocket comes down.
  Waffe* launcher = Weapon(u"Bazooka");
  InTheSky(launcher);
  shooter->SetWeapon(launcher);
  ASSERT_FALSE(shooter->CanMove() && shooter->IsCurrent());
  control.movement = 1.0;
  Start({u"Bazooka", u"Gewehr"});
  int frame = 0;
  while (frame < 3000 && !(control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty()))
    control.Update(), ++frame;
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kWalk);
  const double pause = control.GetPauseTimer();
  bool acts = false;
  int walking = 0;
  for (; walking < 3000 && !acts; ++walking) {
    control.Update();
    for (int a : {Aktion::kLeft, Aktion::kRight, Aktion::kJump, Aktion::kBackJump})
      acts |= control.StateOf(a) != CPUSteuerung::kNothing;
  }
  EXPECT_TRUE(acts);
  EXPECT_LE(walking * 0.01, pause + 0.05);
  EXPECT_TRUE(shooter->CanMove());
}

TEST_F(CpuBlocked, AChosenWeaponThatDoesNotLetTheWormFireIsGivenUpWithinTheBound) {
  // The shot is chosen with the rifle; before the worm aims it, a bullet of the rifle's is in
  // the sky. The worm does not wait the turn out: within the bound it gives the rifle up and
  // does not come back to it this turn.
  Start({u"Gewehr"});
  PlayToAiming(2000);
  ASSERT_EQ(control.GetMode(), CPUSteuerung::kAimAndFire);
  ASSERT_EQ(shooter->GetWeapon(), Weapon(u"Gewehr"));
  InTheSky(Weapon(u"Gewehr"));
  const double pause = control.GetPauseTimer();
  int frames = 0;
  while (frames < 3000 && control.GetMode() == CPUSteuerung::kAimAndFire) control.Update(), ++frames;
  EXPECT_LE(frames * 0.01, pause + CPUSteuerung::kFireWait + 0.05);
  for (int frame = 0; frame < 3000; ++frame) {
    control.Update();
    ASSERT_NE(control.GetMode(), CPUSteuerung::kAimAndFire) << frame;
    if (control.GetMode() == CPUSteuerung::kWalk && !control.GetRoute().empty())
      *shooter->GetPosition() = control.GetRoute().back().to;
  }
}

}  // namespace
