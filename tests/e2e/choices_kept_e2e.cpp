// What the player chose stays chosen across the flows of a game, headless: a campaign level
// replayed after a drawn round still opens the next one, a free game's rules and teams carry
// into its next round and its next game, the team manager leads back to where it was opened
// from, and the program ends only when the player says so.
#include <gtest/gtest.h>

#include <string>

#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/data/unlockliste.h"
#include "frontend/levelpreview.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_ended.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_roundended.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "frontend/screens/menu_startgame.h"
#include "frontend/screens/menu_teammanager.h"
#include "frontend/screens/menu_teammanager_worm.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "platform/window.h"
#include "world/level/levelinfo.h"

namespace {

using Campaign = Menu_SinglePlayerStart;
using S = Menu_StartGame;
using R = Menu_RoundEnded;

constexpr uint8_t kEscape = 0x01;

void GoTo(MenuDriver& game, int32_t id) {
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == id; }, 10)) << "screen " << id;
  game.step();
}

// The worms of the teams fall when the turn ends, which is at once; the round is decided
// and the game goes on to the next screen.
void Fell(MenuDriver& game, std::initializer_list<Mannschaft*> teams) {
  for (Mannschaft* team : teams)
    for (Worm* worm : team->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  game.level().SetTurnTimeLeft(0.2);
  ASSERT_TRUE(game.runUntil([&] { return game.level().IsRoundDecided(); }, 3000));
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() != Menu::kIngame; }, 1000));
  game.step();
}

void AddTeam(MenuDriver& game, int slot, int row) {
  game.click(S::kSlotAdd + slot);
  game.click(S::kTeamRow + row);
}

}  // namespace

// Level 1 with a round that no team wins: the next round plays the campaign's level again by
// its rules, and winning it opens level 2, which the game-ended screen then offers.
TEST(ChoicesKept, ACampaignLevelReplayedAfterADrawStillOpensTheNextLevel) {
  MenuDriver game;
  game.click(Menu_Main::kCampaignButton);
  GoTo(game, Menu::kCampaign);
  auto& campaign = *static_cast<Campaign*>(game.screen(Menu::kCampaign));
  LevelInfo* level = campaign.GetCurrentLevel();
  ASSERT_NE(level, nullptr);
  game.click(Campaign::kStartButton);
  GoTo(game, Menu::kIngame);
  Mannschaft* own = game.scene().GetMatchTeams()[0].team;
  Mannschaft* opponent = game.scene().GetMatchTeams()[1].team;

  Fell(game, {own, opponent});
  ASSERT_EQ(game.currentScreen(), Menu::kRoundEnded);
  EXPECT_TRUE(game.level().IsDraw());
  auto& next = *static_cast<R*>(game.screen(Menu::kRoundEnded));
  EXPECT_EQ(next.GetFixedLevel(), level);
  // The campaign's level and rules are shown, not the player's to change.
  EXPECT_TRUE(game.element(R::kTurnValue).visible);
  EXPECT_EQ(next.GetTurnTime(), Campaign::kTurnTime);
  EXPECT_FALSE(game.element(R::kTurnPlus).visible);
  EXPECT_FALSE(game.element(R::kSeedField).visible);
  EXPECT_TRUE(game.element(R::kStart).visible);

  game.click(R::kStart);
  GoTo(game, Menu::kIngame);
  EXPECT_EQ(game.level().GetUnlockKey(), level->unlocks);
  EXPECT_EQ(game.level().GetRoundTime(), double(Campaign::kTurnTime));
  EXPECT_EQ(game.scene().GetGameSetup().level, level);

  Fell(game, {opponent});
  ASSERT_EQ(game.currentScreen(), Menu::kGameEnded);
  EXPECT_TRUE(game.unlocks().IsUnlocked(u"LEVEL_02"));
  // The game-ended screen says so and offers the level.
  auto& ended = *static_cast<Menu_Ended*>(game.screen(Menu::kGameEnded));
  EXPECT_EQ(ended.GetOpenedLevel(), 1);
  game.click(Menu_Ended::kNextLevelButton);
  GoTo(game, Menu::kCampaign);
  EXPECT_EQ(campaign.GetLevelIndex(), 1);
  EXPECT_TRUE(campaign.IsCurrentLevelOpen());
}

// A campaign level lost offers nothing; the next-level button stays hidden.
TEST(ChoicesKept, ALostCampaignLevelOffersNoNextLevel) {
  MenuDriver game;
  game.click(Menu_Main::kCampaignButton);
  GoTo(game, Menu::kCampaign);
  game.click(Campaign::kStartButton);
  GoTo(game, Menu::kIngame);
  Fell(game, {game.scene().GetMatchTeams()[0].team});
  ASSERT_EQ(game.currentScreen(), Menu::kGameEnded);
  EXPECT_EQ(static_cast<Menu_Ended*>(game.screen(Menu::kGameEnded))->GetOpenedLevel(), -1);
  EXPECT_FALSE(game.element(Menu_Ended::kNextLevelButton).visible);
  EXPECT_FALSE(game.unlocks().IsUnlocked(u"LEVEL_02"));
}

// A free game of two rounds with its rules changed: round 2 is offered and plays those rules;
// after the game the free game still holds its teams, and a team deleted meanwhile in the
// team manager, reached from the free game's chooser and left by Back, drops out.
TEST(ChoicesKept, AFreeGameKeepsItsRulesForRoundTwoAndItsTeamsForTheNextGame) {
  MenuDriver game;
  WormManager& roster = game.roster();
  for (int i = 0; i < 3; ++i) roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
  game.click(Menu_Main::kFreeGameButton);
  GoTo(game, Menu::kFreeGame);
  auto& setup = *static_cast<S*>(game.screen(Menu::kFreeGame));
  for (int i = 0; i < 3; ++i) game.click(S::kTurnPlus);
  game.click(S::kGravityPlus);
  game.click(S::kWindMinus);
  ASSERT_EQ(setup.GetTurnTime(), 90);
  AddTeam(game, 0, 0);
  AddTeam(game, 1, 1);
  game.click(S::kSlotPlus + 1);
  game.click(S::kStart);
  GoTo(game, Menu::kIngame);
  EXPECT_EQ(game.level().GetRoundTime(), 90.0);
  Mannschaft* first = roster.Teams()[0].get();
  Mannschaft* second = roster.Teams()[1].get();

  Fell(game, {second});
  ASSERT_EQ(game.currentScreen(), Menu::kRoundEnded);
  auto& next = *static_cast<R*>(game.screen(Menu::kRoundEnded));
  EXPECT_EQ(next.GetTurnTime(), 90);
  EXPECT_DOUBLE_EQ(next.GetGravity(), setup.GetGravity());
  EXPECT_DOUBLE_EQ(next.GetWind(), 0.5);
  EXPECT_EQ(next.GetLocation(), setup.GetLocation());
  EXPECT_EQ(next.GetFixedLevel(), nullptr);
  // The score of the game so far.
  const std::u16string score = game.level().BuildScore();
  EXPECT_EQ(score, first->GetName() + u" 1, " + second->GetName() + u" 0") << platform::U16ToUtf8(score);
  game.click(R::kStart);
  GoTo(game, Menu::kIngame);
  EXPECT_EQ(game.level().GetRoundTime(), 90.0);

  Fell(game, {second});
  ASSERT_EQ(game.currentScreen(), Menu::kGameEnded);
  game.click(Menu_Ended::kEndButton);
  GoTo(game, Menu::kMain);
  game.click(Menu_Main::kFreeGameButton);
  GoTo(game, Menu::kFreeGame);
  ASSERT_EQ(setup.GetMatchTeams().size(), 2u);
  EXPECT_EQ(setup.GetMatchTeams()[0].team, first);
  EXPECT_EQ(setup.GetMatchTeams()[1].team, second);
  EXPECT_EQ(setup.GetMatchTeams()[1].wormCount, 3);
  EXPECT_TRUE(game.element(S::kSlotPanel + 1).visible);

  // To the team manager from the chooser; the first team goes; Back leads to the free game.
  game.click(S::kSlotAdd + 2);
  game.click(S::kChooserEditTeams);
  GoTo(game, Menu::kTeamManager);
  game.click(Menu_TeamManager::kFirstRow);
  game.step(30);
  game.click(Menu_TeamManager::kDeleteButton);
  game.click(Menu_TeamManager::kBackButton);
  GoTo(game, Menu::kFreeGame);
  ASSERT_EQ(setup.GetMatchTeams().size(), 1u);
  EXPECT_EQ(setup.GetMatchTeams()[0].team, second);
  EXPECT_FALSE(game.element(S::kSlotPanel + 1).visible);
}

// The team manager opened from the campaign's chooser leads back there, by Escape too, and a
// key pressed and let go between two frames still counts.
TEST(ChoicesKept, TheTeamManagerLeadsBackWhereItWasOpenedFrom) {
  MenuDriver game;
  game.click(Menu_Main::kCampaignButton);
  GoTo(game, Menu::kCampaign);
  game.click(Campaign::kOwnBox);
  game.click(Campaign::kNoTeamsCreate);
  GoTo(game, Menu::kTeamManager);
  // Escape as a quick tap: down and up again before the keyboard is read.
  for (platform::MessageType type : {platform::MessageType::KeyDown, platform::MessageType::KeyUp}) {
    platform::WindowMessage message;
    message.type = type;
    message.scancode = platform::kScancodeEscape;
    platform::PostMessage(message);
  }
  game.step(2);
  GoTo(game, Menu::kCampaign);

  // From the main page it leads back to the main page.
  game.key(kEscape);
  GoTo(game, Menu::kMain);
  game.click(Menu_Main::kTeamsButton);
  GoTo(game, Menu::kTeamManager);
  game.key(kEscape);
  GoTo(game, Menu::kMain);
}

// Back, then Back again where it was: the main page's exit sits there, and it only asks.
TEST(ChoicesKept, TheExitAsksBeforeTheProgramEnds) {
  MenuDriver game;
  game.click(Menu_Main::kTeamsButton);
  GoTo(game, Menu::kTeamManager);
  const MenuDriver::ElementView back = game.element(Menu_TeamManager::kBackButton);
  const int32_t x = (back.rect.left + back.rect.right) / 2, y = (back.rect.top + back.rect.bottom) / 2;
  game.clickAt(x, y);
  GoTo(game, Menu::kMain);
  game.clickAt(x, y);
  EXPECT_TRUE(game.running());
  EXPECT_TRUE(game.element(Menu_Main::kQuitConfirm).visible);
  // A third click there, or Escape, keeps the game.
  game.clickAt(x, y);
  EXPECT_TRUE(game.running());
  EXPECT_FALSE(game.element(Menu_Main::kQuitConfirm).visible);
  game.click(Menu_Main::kExitButton);
  game.key(kEscape);
  EXPECT_FALSE(game.element(Menu_Main::kQuitConfirm).visible);
  game.click(Menu_Main::kExitButton);
  game.click(Menu_Main::kQuitStay);
  EXPECT_TRUE(game.running());
  game.click(Menu_Main::kExitButton);
  game.click(Menu_Main::kQuitConfirm);
  EXPECT_FALSE(game.running());
}

// A start the battle refuses leaves the player on the free game with the reason shown.
TEST(ChoicesKept, ARefusedStartSaysWhy) {
  MenuDriver game;
  WormManager& roster = game.roster();
  for (int i = 0; i < 2; ++i) roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
  game.click(Menu_Main::kFreeGameButton);
  GoTo(game, Menu::kFreeGame);
  auto& setup = *static_cast<S*>(game.screen(Menu::kFreeGame));
  AddTeam(game, 0, 0);
  AddTeam(game, 1, 1);
  // The second team loses its members behind the screen's back.
  Mannschaft* team = roster.Teams()[1].get();
  while (!team->Worms().empty()) team->RemoveWorm(team->Worms().back());
  game.click(S::kStart);
  game.step(5);
  EXPECT_EQ(game.currentScreen(), Menu::kFreeGame);
  EXPECT_TRUE(game.element(S::kBubble).visible);
  EXPECT_NE(setup.GetBubbleText().find(game.scene().GetBattle()->GetError()), std::u16string::npos)
      << platform::U16ToUtf8(setup.GetBubbleText());
  EXPECT_FALSE(game.scene().GetBattle()->GetError().empty());
}

// The member editor shows what a build gives: the share of the game's turn time a member
// adds (why its clock starts above the turn time set) and the health it trades for it, at
// both ends of the slider.
TEST(ChoicesKept, TheMemberEditorShowsWhatABuildGives) {
  MenuDriver game;
  WormManager& roster = game.roster();
  Mannschaft* team = roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
  Worm& worm = *team->Worms().front();
  using Member = Menu_TeamManager_Worm;
  const WormEigenschaften& e = worm.GetEigenschaften();
  const auto percent = [](double v) { return platform::FormatW(u"+%d %%", int(v * 100.0 + 0.5)); };
  const auto whole = [](double v) { return platform::FormatW(u"%d", int(v + 0.5)); };
  Member::SetTimeSide(worm, 1.0);
  EXPECT_EQ(Member::FigureOf(worm, Member::kTimeLabel), percent(e.turnTimeRange[1]));
  EXPECT_EQ(Member::FigureOf(worm, Member::kHealthLabel), whole(e.startHealthRange[0]));
  Member::SetTimeSide(worm, 0.0);
  EXPECT_EQ(Member::FigureOf(worm, Member::kTimeLabel), percent(e.turnTimeRange[0]));
  EXPECT_EQ(Member::FigureOf(worm, Member::kHealthLabel), whole(e.startHealthRange[1]));
}
