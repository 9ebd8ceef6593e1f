// A game of several rounds as a player plays it, headless: each decided round leads to the
// round-ended screen, where the next round is set up and started, until the game's end.
#include "e2e/battle_exits.h"
#include "frontend/levelpreview.h"
#include "frontend/screens/menu_roundended.h"
#include "world/level/levelinfo.h"

using namespace battle_exits;

namespace {

Menu_RoundEnded& RoundEnded(MenuDriver& game) {
  return *static_cast<Menu_RoundEnded*>(game.screen(Menu::kRoundEnded));
}

bool IsRandomSeedText(const std::u16string& text) {
  if (text.size() < 4 || text.size() > 8) return false;
  for (char16_t c : text)
    if (c < u'A' || c > u'Z') return false;
  return true;
}

}  // namespace

TEST(BattleExits, RoundsOfAGamePassTheRoundEndedScreenToTheGameEndedOne) {
  MenuDriver game;
  StartGame(game, 2);
  Mannschaft* winner = game.roster().Teams()[0].get();
  Mannschaft* loser = game.roster().Teams()[1].get();

  // Round 1: decided, booked, and the next round set up.
  WipeOut(game, loser);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() != Menu::kIngame; }, 2000));
  EXPECT_EQ(game.currentScreen(), Menu::kRoundEnded);
  game.step();
  EXPECT_EQ(winner->winsThisGame, 1);
  EXPECT_EQ(loser->lossesThisGame, 1);
  Menu_RoundEnded& screen = RoundEnded(game);
  EXPECT_TRUE(IsRandomSeedText(screen.GetSeedText())) << platform::U16ToUtf8(screen.GetSeedText());
  ASSERT_NE(screen.GetPreview()->GetWorld(), nullptr) << "the next round's landscape is shown";
  const std::u16string headline = game.level().BuildRoundEndHeadline();
  EXPECT_NE(headline.find(winner->GetName()), std::u16string::npos) << platform::U16ToUtf8(headline);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(game.element(Menu_RoundEnded::kColumn + i).visible);
    EXPECT_FALSE(game.level().BuildRoundEndTable(i).empty()) << i;
  }

  // The settings stop at their bounds.
  for (int i = 0; i < 4; ++i) game.click(Menu_RoundEnded::kTurnMinus);
  EXPECT_EQ(screen.GetTurnTime(), Menu_RoundEnded::kTurnMin);
  for (int i = 0; i < 3; ++i) game.click(Menu_RoundEnded::kWindMinus);
  EXPECT_DOUBLE_EQ(screen.GetWind(), 0.0);
  for (int i = 0; i < 20; ++i) game.click(Menu_RoundEnded::kGravityPlus);
  EXPECT_DOUBLE_EQ(screen.GetGravity(), Menu_RoundEnded::kGravityMax);
  game.click(Menu_RoundEnded::kLocationPrev);
  EXPECT_EQ(screen.GetLocation(), 0);

  // The seed is typed; Enter builds its landscape and typing goes on.
  game.click(Menu_RoundEnded::kSeedField);
  ASSERT_TRUE(screen.IsSeedFocused());
  for (size_t i = screen.GetSeedText().size(); i > 0; --i) game.typeText(u"\b");
  game.typeText(u"ROUND2\n");
  EXPECT_EQ(screen.GetSeedText(), u"ROUND2");
  EXPECT_TRUE(screen.IsSeedFocused());
  game.typeText(u"0123456789");
  EXPECT_LE(screen.GetSeedText().size(), Menu_RoundEnded::kSeedLength);

  // Start: the next round of the same game on that seed with those rules.
  game.click(Menu_RoundEnded::kStart);
  GoTo(game, Menu::kIngame);
  EXPECT_EQ(game.level().GetRoundTime(), double(Menu_RoundEnded::kTurnMin));
  EXPECT_EQ(screen.GetLevelInfo()->seed, LevelInfo::SeedFromText(screen.GetSeedText()));
  EXPECT_EQ(winner->winsThisGame, 1) << "the teams keep their standing";

  // Round 2 wins the game: the game's wins and losses reach the roster file at once.
  WipeOut(game, loser);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() != Menu::kIngame; }, 2000));
  EXPECT_EQ(game.currentScreen(), Menu::kGameEnded);
  game.step();
  const auto file = RosterFile(game);
  ASSERT_TRUE(file.count(winner->GetName()) && file.count(loser->GetName()));
  EXPECT_EQ(file.at(winner->GetName()).won, 2);
  EXPECT_EQ(file.at(loser->GetName()).lost, 2);
  game.click(Menu_Ended::kEndButton);
  GoTo(game, Menu::kMain);

  // The next game's round-ended screen offers that game's rules and a landscape of its own;
  // its back button leaves the game for the main page with the title songs.
  StartGame(game, 2);
  WipeOut(game, winner);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kRoundEnded; }, 2000));
  game.step();
  EXPECT_TRUE(IsRandomSeedText(screen.GetSeedText())) << platform::U16ToUtf8(screen.GetSeedText());
  EXPECT_EQ(screen.GetTurnTime(), game.scene().GetGameSetup().turnTime);
  EXPECT_DOUBLE_EQ(screen.GetGravity(), game.scene().GetGameSetup().gravity);
  EXPECT_DOUBLE_EQ(screen.GetWind(), game.scene().GetGameSetup().wind);

  // The seed is typed as on the free game: Escape ends typing, and an empty seed is a random
  // one.
  game.click(Menu_RoundEnded::kSeedField);
  for (size_t i = screen.GetSeedText().size(); i > 0; --i) game.typeText(u"\b");
  EXPECT_TRUE(screen.GetSeedText().empty());
  game.key(kEscape);
  EXPECT_FALSE(screen.IsSeedFocused());
  game.click(Menu_RoundEnded::kGenerateFromSeed);
  EXPECT_TRUE(IsRandomSeedText(screen.GetSeedText())) << platform::U16ToUtf8(screen.GetSeedText());
  game.click(Menu_RoundEnded::kBack);
  GoTo(game, Menu::kMain);
  EXPECT_FALSE(game.scene().IsInGameMusic());
}
