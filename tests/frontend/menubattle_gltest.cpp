// The main scene's battles on OpenGL offscreen, played with the keyboard: H on the main page
// starts two players at one keyboard on the menu level, Space held fires the worm's bazooka,
// the turn passes to the other team with a message, a team wiped out ends the game, and back
// on the main page Enter starts the next battle. The pictures are written beside the build
// ("menubattle_*.png") for looking at.
#include <gtest/gtest.h>

#include "battle/camera/cameramanager.h"
#include "battle/computer/cpusteuerung.h"
#include "battle/control/steuerungliste.h"
#include "battle/level.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/input/apiinput.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/input.h"
#include "platform/text.h"
#include "posteffects/posteffectlibrary.h"
#include "support/gl_engine.h"
#include "support/menu_battle.h"

namespace {

constexpr uint8_t kSpace = 57;

TEST(MenuBattle, AHotSeatBattlePlaysToItsResultAndTheNextStarts) {
  GlEngine engine;
  ASSERT_TRUE(engine.Ready()) << engine.error;
  MyGlobals* game = engine.game;
  platform::ScriptedInputDevice* keys = engine.keys;
  MainMenu menu(engine.game, &engine.context);
  ASSERT_NE(menu.GetBattle(), nullptr) << "the menu world (KRUMBOLT_GOB)";
  if (PostEffectLibrary* library = game->GetPostEffects()) library->StopLevelEffects();
  MenuBattle& battle = *menu.GetBattle();
  auto frames = [&](double seconds) {
    engine.Step(int(seconds * 100.0 + 0.5), [&] {
      engine.input->Update();
      menu.Update();
    });
  };
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  const int w = device->BackBufferWidth(), h = device->BackBufferHeight();
  // The pictures look at the worm at turn (the test's pointer rests in a corner, where it
  // would scroll the view).
  auto picture = [&](const char* name) {
    if (const Worm* worm = battle.GetLevel().GetActiveWorm()) {
      const Vector2 at = *const_cast<Worm*>(worm)->GetPosition();
      game->GetCamera()->SetView({at.x - w / 2.0f, at.y - h / 2.0f, float(w), float(h)});
    }
    menu.Render();
    WritePngBesideBuild(name, device->ReadPixels(), w, h);
  };

  frames(0.3);
  // Two players at one keyboard.
  EXPECT_FALSE(battle.IsRunning());
  ASSERT_TRUE(StartMenuBattle(menu, MenuBattle::kHotSeat, 7));
  frames(0.1);
  ASSERT_TRUE(battle.IsRunning()) << platform::U16ToUtf8(battle.GetError());
  EXPECT_EQ(menu.GetCurrentId(), Menu::kIngame);
  Level& level = battle.GetLevel();
  const auto& teams = game->GetWormManager()->PlayingTeams();
  ASSERT_EQ(teams.size(), 2u);
  for (const Mannschaft* team : teams) {
    EXPECT_EQ(team->PlayOrder().size(), 3u) << "the menu level fields three worms a team";
    EXPECT_EQ(team->GetSteuerung(), u"DEFAULT");
  }
  Worm* first = level.GetActiveWorm();
  ASSERT_NE(first, nullptr);
  // The worms come down where they were set; the first takes aim once it stands.
  for (int i = 0; i < 50 && !first->IsStanding(); ++i) frames(0.1);
  ASSERT_TRUE(first->IsStanding());
  frames(0.5);
  picture("menubattle_turn.png");

  // Space held a second fires the bazooka at half strength; the turn then passes on.
  keys->SetKey(kSpace, true);
  frames(1.0);
  EXPECT_NEAR(first->GetStrength(), 0.5, 0.02);
  keys->SetKey(kSpace, false);
  frames(0.5);
  EXPECT_EQ(first->GetEigenschaften().weaponsUsed[WormEigenschaften::kRound], 1);
  for (int i = 0; i < 200 && level.GetActiveWorm() == first; ++i) frames(0.1);
  Worm* second = level.GetActiveWorm();
  ASSERT_NE(second, first) << "the turn passed";
  EXPECT_NE(second->GetTeam(), first->GetTeam());
  bool told = false;
  for (const auto& line : level.GetMessages().lines.Lines())
    told = told || line->text.find(second->GetName()) != std::u16string::npos;
  EXPECT_TRUE(told) << "the turn change is announced";
  frames(0.5);
  picture("menubattle_next.png");

  // The team at turn wipes the other out: after the wait the round is booked and, the game
  // being one win long, the game-ended screen follows.
  Mannschaft* winner = second->GetTeam();
  for (Mannschaft* team : std::vector<Mannschaft*>(teams.begin(), teams.end()))
    if (team != winner)
      for (Worm* worm : team->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  level.SetTurnTimeLeft(0.2);
  for (int i = 0; i < 300 && menu.GetCurrentId() == Menu::kIngame; ++i) frames(0.1);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kGameEnded);
  const std::u16string headline = level.BuildRoundEndHeadline();
  EXPECT_NE(headline.find(winner->GetName()), std::u16string::npos) << platform::U16ToUtf8(headline);
  EXPECT_FALSE(battle.GetDisplay().IsListening()) << "the result has the screen";
  frames(1.2);
  picture("menubattle_result.png");

  // Back on the main page (the result's button leads there): the next battle.
  menu.SwitchMenu(Menu::kMain);
  frames(0.1);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kMain);
  ASSERT_TRUE(StartMenuBattle(menu, MenuBattle::kOpponent, 7));
  frames(0.3);
  EXPECT_EQ(battle.GetBattlesStarted(), 2);
  EXPECT_TRUE(battle.IsRunning());
  EXPECT_NE(level.GetActiveWorm(), nullptr);
  EXPECT_TRUE(battle.GetDisplay().IsListening());
  for (const Mannschaft* team : game->GetWormManager()->PlayingTeams())
    EXPECT_EQ(team->CountLivingWorms(), 3);
}

}  // namespace

namespace {

// The scene's own battle: the player's team against the computer, which plays its turns;
// the player's turn shows the HUD, and the weapon key opens the store over the world.
TEST(MenuBattle, ThePlayerFacesTheComputerWhichTakesItsTurns) {
  GlEngine engine;
  ASSERT_TRUE(engine.Ready()) << engine.error;
  MyGlobals* game = engine.game;
  MainMenu menu(engine.game, &engine.context);
  ASSERT_NE(menu.GetBattle(), nullptr) << "the menu world (KRUMBOLT_GOB)";
  if (PostEffectLibrary* library = game->GetPostEffects()) library->StopLevelEffects();
  MenuBattle& battle = *menu.GetBattle();
  auto frames = [&](double seconds) {
    engine.Step(int(seconds * 100.0 + 0.5), [&] {
      engine.input->Update();
      menu.Update();
    });
  };
  frames(0.2);
  // In the game the computer plans on its own thread in wall-clock time; the frames here come
  // far faster than the game's pace, so it plans inline, in step with them.
  auto* opponent = dynamic_cast<CPUSteuerung*>(game->GetSteuerungListe()->FindByName(MenuBattle::kOpponent));
  ASSERT_NE(opponent, nullptr);
  opponent->SetThreaded(false);

  ASSERT_TRUE(StartMenuBattle(menu, MenuBattle::kOpponent, 3));
  frames(0.1);
  ASSERT_TRUE(battle.IsRunning()) << platform::U16ToUtf8(battle.GetError());
  Level& level = battle.GetLevel();
  const auto& teams = game->GetWormManager()->PlayingTeams();
  ASSERT_EQ(teams.size(), 2u);
  int computers = 0;
  Mannschaft* computer = nullptr;
  for (Mannschaft* team : teams)
    if (team->GetSteuerung() == MenuBattle::kOpponent) ++computers, computer = team;
  ASSERT_EQ(computers, 1);
  EXPECT_TRUE(battle.GetDisplay().IsListening()) << "the mouse goes to the battle's display";

  // The player's turn: the weapon key (the right button's request) opens the store.
  for (int i = 0; i < 100 && level.GetActiveWorm() && level.GetActiveWorm()->GetTeam() == computer; ++i) {
    level.SetTurnTimeLeft(-1.0);
    frames(0.5);
  }
  Worm* player = level.GetActiveWorm();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->GetTeam(), computer);
  for (int i = 0; i < 50 && !player->IsStanding(); ++i) frames(0.1);
  level.RequestPanel(PanelRequest::kToggle);
  frames(0.5);
  EXPECT_TRUE(battle.GetDisplay().GetHud().IsStoreOpening());
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  menu.Render();
  WritePngBesideBuild("menubattle_store.png", device->ReadPixels(), device->BackBufferWidth(),
                      device->BackBufferHeight());

  // The turn passes to the computer, which uses a weapon before its clock runs out.
  level.SetTurnTimeLeft(-1.0);
  for (int i = 0; i < 100 && level.GetActiveWorm() == player; ++i) frames(0.1);
  Worm* cpu = level.GetActiveWorm();
  ASSERT_NE(cpu, nullptr);
  ASSERT_EQ(cpu->GetTeam(), computer);
  for (int i = 0; i < 600 && cpu->GetEigenschaften().weaponsUsed[WormEigenschaften::kRound] == 0 &&
                  level.GetActiveWorm() == cpu;
       ++i)
    frames(0.1);
  EXPECT_GE(cpu->GetEigenschaften().weaponsUsed[WormEigenschaften::kRound], 1) << "the computer fired";
}

}  // namespace
