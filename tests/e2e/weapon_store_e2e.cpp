// The weapon store in a free game, as a player uses it through the menus: the click that
// takes a weapon only takes it. A weapon that needs a target waits for a click on the world
// and goes where that click pointed.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/camera/cameramanager.h"
#include "battle/display/levelhud.h"
#include "battle/level.h"
#include "battle/weapons/waffenset.h"
#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/gui/guielement.h"
#include "frontend/menubattle.h"
#include "objects/fields/kraftfeld.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/persons/worm.h"
#include "objects/weapon/waffe.h"

namespace {

constexpr uint8_t kSpace = 57;

// Opens the store with the right button at the screen's middle and takes the weapon by a
// left click on its cell.
void TakeFromStore(MenuDriver& game, Waffe* weapon) {
  LevelHud& hud = game.scene().GetBattle()->GetDisplay().GetHud();
  game.pressAt(512, 384, true);
  game.step();
  game.release(true);
  ASSERT_TRUE(game.runUntil([&] { return hud.IsStoreOpening(); }, 20));
  game.step(40);
  GUIElement* store = hud.GetStorePanel();
  GUIElement* cell = nullptr;
  for (size_t i = 0; i < store->GetChildCount(); ++i)
    if (hud.GetCellWeapon(store->GetChild(i)->GetId().id) == weapon) cell = store->GetChild(i);
  ASSERT_NE(cell, nullptr);
  const GUIRect r = cell->GetRect();
  game.clickAt(r.x + r.width / 2, r.y + r.height / 2);
}

}  // namespace

TEST(WeaponStore, TheClickThatTakesAShieldNeitherAimsNorUsesIt) {
  MenuDriver game;
  ASSERT_TRUE(game.startFreeGame(2));
  Level& level = game.level();
  Worm* worm = level.GetActiveWorm();
  ASSERT_NE(worm, nullptr);
  ASSERT_TRUE(game.runUntil([&] { return worm->IsStanding(); }, 1500));
  Waffe* shield = game.globals().GetWaffenSet()->FindByName(u"Schild");
  ASSERT_NE(shield, nullptr);
  ASSERT_TRUE(shield->NeedsTarget());
  const KraftfeldListe& fields = *game.globals().GetKraftfeldListe();
  const size_t before = fields.GetActive().size();

  TakeFromStore(game, shield);
  game.step(100);
  EXPECT_EQ(worm->GetWeapon(), shield) << "the click took the shield";
  EXPECT_FALSE(worm->IsTargetReady()) << "the click that took it chose no target";
  EXPECT_EQ(fields.GetActive().size(), before) << "the click set a shield";
  EXPECT_EQ(level.GetActiveWorm(), worm) << "the turn ended";

  // Space before a target is chosen sets nothing anywhere.
  game.key(kSpace);
  game.step(100);
  EXPECT_EQ(fields.GetActive().size(), before) << "a shield went where no one pointed";
  EXPECT_EQ(level.GetActiveWorm(), worm);

  // A click on the world chooses the target; Space sets the shield there.
  const int32_t x = 300, y = 300;
  game.moveTo(x, y);
  game.step();
  const Vector2 aimed = game.globals().GetCamera()->ScreenToWorld(x, y);
  game.clickAt(x, y);
  ASSERT_TRUE(worm->IsTargetReady());
  EXPECT_NEAR(worm->GetTarget().x, aimed.x, 2.0f);
  EXPECT_NEAR(worm->GetTarget().y, aimed.y, 2.0f);
  game.key(kSpace);
  ASSERT_TRUE(game.runUntil([&] { return fields.GetActive().size() == before + 1; }, 200));
  const Vector2 at = *fields.GetActive().back()->GetPosition();
  EXPECT_NEAR(at.x, worm->GetTarget().x, 2.0f);
  EXPECT_NEAR(at.y, worm->GetTarget().y, 2.0f);
}
