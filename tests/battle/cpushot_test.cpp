// The computer control choosing a blow in a small battle: the damage it expects is the
// blow's within the reach of its body around its own feet, where the blow lands; the
// shooter itself is never counted among the hurt, and with the enemy out of reach it does
// not swing at nothing but walks to where it reaches it.
#include <gtest/gtest.h>

#include "battle/computer/cpusteuerung.h"
#include "battle/weapons/waffen_nahkampf.h"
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

}  // namespace
