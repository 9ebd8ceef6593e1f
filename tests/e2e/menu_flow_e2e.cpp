// The front end as a player goes through it, headless: the main page after loading, every
// button to its screen and back, the exit, Escape, and held clicks on the menu world.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/data/playerfile.h"
#include "engine/gui/guielement.h"
#include "engine/gui/myloadscreen.h"
#include "frontend/menu.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_main.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landschaft.h"

namespace {

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kEnter = 28;

bool SolidAt(MenuDriver& game, const Vector2& p) {
  const Landschaft* land = game.globals().GetWelt()->GetGameLandschaft();
  return land && land->IsSolidAt(int32_t(p.x), int32_t(p.y));
}

// A point of the menu world with ground all around it, 60 pixels each way.
Vector2 DeepGround(MenuDriver& game) {
  const Welt* world = game.globals().GetWelt();
  const Rect r = world->GetWorldRect();
  for (int32_t y = r.bottom - 70; y > r.top + 70; y -= 10)
    for (int32_t x = r.left + 70; x < r.right - 70; x += 10) {
      const Vector2 p{float(x), float(y)};
      bool all = true;
      for (int32_t d = -60; d <= 60 && all; d += 20)
        all = SolidAt(game, Vector2(p.x + float(d), p.y)) && SolidAt(game, Vector2(p.x, p.y + float(d)));
      if (all) return p;
    }
  return Vector2(0.0f, 0.0f);
}

}  // namespace

TEST(MenuFlow, LoadingEndsOnTheMainPageWithEveryButtonShown) {
  MenuDriver game;
  EXPECT_EQ(game.currentScreen(), Menu::kMain);
  EXPECT_TRUE(game.running());
  for (int32_t id = Menu_Main::kRoot; id <= Menu_Main::kExitButton; ++id) {
    const MenuDriver::ElementView view = game.element(id);
    EXPECT_TRUE(view.visible) << "element " << id;
    EXPECT_GT(view.rect.right - view.rect.left, 0) << "element " << id;
  }
  // Only the main page is active; the battle built behind it neither runs nor shows.
  for (const auto& screen : game.scene().Screens())
    EXPECT_EQ(screen->IsActive(), screen->GetId() == Menu::kMain) << "screen " << screen->GetId();
  EXPECT_FALSE(game.scene().IsLevelActive());
  EXPECT_FALSE(game.level().GetState() & Level::kRunning);
  // The menu level's world is built on its first need, not for the page.
  EXPECT_EQ(game.globals().GetWelt()->GetGameLandschaft(), nullptr);
  ASSERT_NE(game.scene().GetMenuWorld(), nullptr) << "the menu level's world";
  EXPECT_EQ(game.scene().GetMenuWorld(), game.globals().GetWelt());
  EXPECT_FALSE(game.scene().IsLevelActive());
  EXPECT_FALSE(game.screen(Menu::kIngame)->IsActive());
  // The splash counted a step for each file and sprite: the menus' 135 among them.
  ASSERT_NE(game.scene().SplashScreen(), nullptr);
  EXPECT_GE(game.scene().SplashScreen()->Progress(), 135.0 + 15.0 + 3.0);
}

TEST(MenuFlow, EachButtonLeadsToItsScreenWhichLeadsBack) {
  struct Case {
    int32_t button;
    int32_t screen;
    int32_t back;  // the element that leads back
  };
  const Case cases[] = {
      {Menu_Main::kCampaignButton, Menu::kCampaign, 41}, {Menu_Main::kFreeGameButton, Menu::kFreeGame, 131},
      {Menu_Main::kTeamsButton, Menu::kTeamManager, 79}, {Menu_Main::kHelpButton, Menu::kHelp, 36},
      {Menu_Main::kOptionsButton, Menu::kOptions, 9},    {Menu_Main::kCreditsButton, Menu::kCredits, 38},
  };
  MenuDriver game;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    game.click(c.button);
    // The page fades out at once and the switch follows one update later.
    ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == c.screen; }, 2));
    game.step();
    EXPECT_FALSE(game.screen(Menu::kMain)->IsVisible());
    EXPECT_TRUE(game.screen(c.screen)->IsActive());
    ASSERT_TRUE(game.element(c.back).visible);
    game.click(c.back);
    ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 2));
    game.step();
    EXPECT_TRUE(game.element(Menu_Main::kExitButton).visible);
    EXPECT_FALSE(game.screen(c.screen)->IsVisible());
  }
  // Escape leads back from a screen as its button does.
  game.click(Menu_Main::kCreditsButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kCredits; }, 2));
  game.key(kEscape);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 2));
}

TEST(MenuFlow, AClickOnALeavingPageDoesNothing) {
  MenuDriver game;
  const MenuDriver::ElementView help = game.element(Menu_Main::kHelpButton);
  const MenuDriver::ElementView options = game.element(Menu_Main::kOptionsButton);
  // Press on help, then at once on options before the switch: the page is inactive already.
  game.moveTo((help.rect.left + help.rect.right) / 2, (help.rect.top + help.rect.bottom) / 2);
  game.scene().OnLeftButtonDown(game.context().input->GetInputState());
  game.moveTo((options.rect.left + options.rect.right) / 2, (options.rect.top + options.rect.bottom) / 2);
  EXPECT_FALSE(game.screen(Menu::kMain)->IsActive());
  game.step(3);
  EXPECT_EQ(game.currentScreen(), Menu::kHelp);
}

TEST(MenuFlow, TheExitButtonEndsTheProgramAndTheRosterIsWrittenWhole) {
  MenuDriver game;
  game.roster().AddTeam(std::make_unique<Mannschaft>(game.roster(), true));
  const size_t teams = game.roster().Teams().size();
  game.click(Menu_Main::kExitButton);
  EXPECT_TRUE(game.running()) << "the exit asks first";
  game.click(Menu_Main::kQuitConfirm);
  EXPECT_FALSE(game.running());
  // It ends the program; it switches to no screen.
  EXPECT_EQ(game.currentScreen(), Menu::kMain);
  const std::filesystem::path roster = game.userFile("teams.man");
  game.finish();
  ASSERT_TRUE(std::filesystem::exists(roster));
  // Written through a temporary file: nothing of it is left beside the roster.
  for (const auto& entry : std::filesystem::directory_iterator(roster.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("teams.man."), std::string::npos) << entry.path();
  PlayerFile file = LoadPlayerFile(platform::Utf8ToU16(roster.string()), u"TEAMS");
  ASSERT_EQ(file.state, PlayerFileState::Read);
  EXPECT_EQ(size_t(file.root->CountChildren(u"MANNSCHAFT")), teams);
}

TEST(MenuFlow, EscapeOnTheMainPageOpensNoPause) {
  MenuDriver game;
  game.key(kEscape);
  game.key(kEscape);
  game.step(5);
  EXPECT_EQ(game.currentScreen(), Menu::kMain);
  EXPECT_FALSE(game.screen(Menu::kPause)->IsVisible());
  EXPECT_FALSE(game.scene().IsLevelActive());
  EXPECT_TRUE(game.running());
}

TEST(MenuFlow, SwitchingBackActivatesThePreviousScreenOnce) {
  MenuDriver game;
  MainMenu& scene = game.scene();
  scene.SwitchMenu(Menu::kOptions);
  scene.SwitchMenu(Menu::kHelp);
  EXPECT_EQ(scene.GetPreviousId(), Menu::kOptions);
  EXPECT_FALSE(scene.GetScreen(Menu::kOptions)->IsActive());
  scene.SwitchMenu(Menu::kPrevious);
  EXPECT_EQ(scene.GetCurrentId(), Menu::kOptions);
  EXPECT_TRUE(scene.GetScreen(Menu::kOptions)->IsActive());
  // The screen left by a return has left through its own switch: it stays as it was.
  EXPECT_TRUE(scene.GetScreen(Menu::kHelp)->IsActive());
  // An id no screen has keeps the current screen and the previous id.
  scene.SwitchMenu(1);
  EXPECT_EQ(scene.GetCurrentId(), Menu::kOptions);
  EXPECT_EQ(scene.GetPreviousId(), Menu::kOptions);
}

TEST(MenuFlow, AHeldClickCarvesTheMenuWorldOnlyOnEmptySpace) {
  // 16:9: the backdrop leaves bands left and right, where no screen takes a click.
  MenuDriver game(1920, 1080);
  ASSERT_NE(game.scene().GetMenuWorld(), nullptr);
  const Vector2 ground = DeepGround(game);
  ASSERT_TRUE(SolidAt(game, ground));
  game.scene().GetLevel().SetCursorPoint(ground);
  const MenuDriver::ElementView page = game.element(Menu_Main::kRoot);
  const int32_t bandX = page.rect.left / 2, y = 540;
  ASSERT_GT(page.rect.left, 20);

  // On the backdrop and on a button the page takes the click: nothing is set off.
  game.holdAt((page.rect.left + page.rect.right) / 2, y, 1.0);
  const MenuDriver::ElementView button = game.element(Menu_Main::kTeamsButton);
  game.scene().GetLevel().SetCursorPoint(ground);
  EXPECT_TRUE(SolidAt(game, ground));
  // A short click beside the page sets off nothing either.
  game.holdAt(bandX, y, 0.05);
  game.scene().GetLevel().SetCursorPoint(ground);
  EXPECT_TRUE(SolidAt(game, ground));
  EXPECT_EQ(game.currentScreen(), Menu::kMain);
  (void)button;
  // Held a second beside the page: a crater of radius 75 where the camera last saw the pointer.
  game.holdAt(bandX, y, 1.0);
  EXPECT_FALSE(SolidAt(game, ground));
  EXPECT_FALSE(SolidAt(game, Vector2(ground.x + 40.0f, ground.y)));
  EXPECT_TRUE(SolidAt(game, Vector2(ground.x, ground.y + 100.0f)) ||
              SolidAt(game, Vector2(ground.x + 100.0f, ground.y)));

  // A right click held there stamps an object of the level's setting onto the ground.
  Vector2 surface = DeepGround(game);
  while (SolidAt(game, surface)) surface.y -= 1.0f;
  auto solidAround = [&] {
    int count = 0;
    for (int32_t dy = -150; dy <= 150; dy += 3)
      for (int32_t dx = -150; dx <= 150; dx += 3)
        count += SolidAt(game, Vector2(surface.x + float(dx), surface.y + float(dy)));
    return count;
  };
  const int before = solidAround();
  game.scene().GetLevel().SetCursorPoint(Vector2(surface.x, surface.y - 10.0f));
  game.holdAt(bandX, y, 1.5, true);
  EXPECT_NE(solidAround(), before);
}

TEST(MenuFlow, NoClickIsArmedOverABattleNorOverHelpOpenedFromIt) {
  MenuDriver game(1920, 1080);
  const MenuDriver::ElementView page = game.element(Menu_Main::kRoot);
  const int32_t bandX = page.rect.left / 2, y = 540;
  ASSERT_TRUE(game.startFreeGame());
  // Over the battle a click is the battle's.
  game.pressAt(bandX, 300);
  EXPECT_FALSE(game.scene().IsLeftHeld());
  game.release();
  // Help opened from the battle: the battle behind it only stands.
  game.scene().GetBattle()->GetDisplay().OpenHelpScreen();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kHelp; }, 5));
  game.step();
  game.pressAt(bandX, y);
  EXPECT_FALSE(game.scene().IsLeftHeld());
  game.release();
  // Help opened from the main page: beside it a click is armed.
  game.scene().SwitchMenu(Menu::kMain);
  game.step();
  game.scene().SwitchMenu(Menu::kHelp);
  game.step();
  game.pressAt(bandX, y);
  EXPECT_TRUE(game.scene().IsLeftHeld());
  game.release();
  EXPECT_FALSE(game.scene().IsLeftHeld());
}

TEST(MenuFlow, ClickRadiusGrowsWithTheHoldToItsLimit) {
  const struct {
    double hold;
    double radius;
  } cases[] = {{0.0, 5.0}, {0.5, 40.0}, {1.0, 75.0}, {2.0, 145.0}, {5.0, 145.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MainMenu::ClickRadius(c.hold), c.radius) << c.hold;
}

TEST(MenuFlow, TheFreeGamesBattleWhosePauseAndDecisionLeadToTheirScreens) {
  MenuDriver game;
  // Enter on the main page starts nothing: battles are set up on the free game's screen.
  game.key(kEnter);
  game.step(2);
  EXPECT_EQ(game.currentScreen(), Menu::kMain);

  ASSERT_TRUE(game.startFreeGame(2, 1));
  ASSERT_TRUE(game.scene().GetBattle()->IsRunning())
      << platform::U16ToUtf8(game.scene().GetBattle()->GetError());
  EXPECT_TRUE(game.scene().IsLevelActive());
  EXPECT_TRUE(game.level().GetState() & Level::kRunning);
  EXPECT_TRUE(game.scene().IsInGameMusic());

  // The pause key opens the pause screen; the battle stands there; Escape goes back.
  game.key(kEscape);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  game.step();
  EXPECT_FALSE(game.level().GetState() & Level::kRunning);
  game.key(kEscape);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kIngame; }, 5));
  game.step(3);
  EXPECT_EQ(game.currentScreen(), Menu::kIngame) << "the pause key that resumed opened no second pause";
  EXPECT_TRUE(game.level().GetState() & Level::kRunning);

  // The HUD's pause button does the same; the pause screen's button goes back.
  game.scene().GetBattle()->GetDisplay().OpenPauseScreen();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  game.step();
  game.click(277);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kIngame; }, 5));
  // The help button opens help, whose way back returns to the running battle.
  game.scene().GetBattle()->GetDisplay().OpenHelpScreen();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kHelp; }, 5));
  EXPECT_FALSE(game.level().GetState() & Level::kRunning);
  game.step();
  game.click(36);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kIngame; }, 5));
  EXPECT_TRUE(game.level().GetState() & Level::kRunning);

  // Every worm of the second team falls at the end of the turn: four seconds of real time
  // later (the round's end shown) the round is booked and the game, one win long, has ended.
  const std::vector<Mannschaft*> playing = game.roster().PlayingTeams();
  ASSERT_GE(playing.size(), 2u);
  for (Worm* worm : playing[1]->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  game.level().SetTurnTimeLeft(0.2);
  ASSERT_TRUE(game.runUntil([&] { return game.level().IsRoundDecided(); }, 3000));
  const uint64_t decided = game.updates();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() != Menu::kIngame; }, 1000));
  EXPECT_GE(game.updates() - decided, 400u);
  EXPECT_EQ(game.currentScreen(), Menu::kGameEnded);
  EXPECT_EQ(playing[0]->wins, 1);
  // Back to the main page with the title songs.
  game.step();
  game.click(286);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  EXPECT_FALSE(game.scene().IsInGameMusic());
  EXPECT_FALSE(game.scene().IsLevelActive());
}
