// Leaving and ending a battle as a player does, headless: the pause with its blur, its way
// to help and options and back, and its way out of the battle; a decided game to its
// ended screen, with what the round booked in the roster file.
#include "e2e/battle_exits.h"

using namespace battle_exits;

TEST(BattleExits, ThePauseBlursTheStandingBattleAndItsWaysLeadBackToIt) {
  MenuDriver game;
  StartBattle(game);
  ASSERT_NE(Pause(game).GetBlurAnimator(), nullptr) << "the shipped effects have the pause's blur";
  EXPECT_FLOAT_EQ(Blur(game), -1.0f);

  // Opening: the timer and the battle stand, and the blur blends in over its 0.3 s.
  game.key(kEscape);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  EXPECT_TRUE(TimerPaused(game));
  EXPECT_FALSE(Running(game));
  const double gameTime = game.context().timer->gameTotal;
  float last = Blur(game);
  EXPECT_GE(last, 0.0f);
  EXPECT_LT(last, 0.2f);
  for (int i = 0; i < 40; ++i) {
    game.step();
    EXPECT_GE(Blur(game), last) << "update " << i;
    last = Blur(game);
  }
  EXPECT_FLOAT_EQ(last, 1.0f);
  EXPECT_EQ(game.context().timer->gameTotal, gameTime) << "no game time passes in the pause";

  // Help and options show over the standing, blurred battle; each leads back to the pause,
  // which stops the timer again.
  for (const auto& [button, screen, back] :
       {std::tuple{Menu_LevelPause::kHelpButton, Menu::kHelp, kHelpBack},
        std::tuple{Menu_LevelPause::kOptionsButton, Menu::kOptions, kOptionsBack}}) {
    game.click(button);
    GoTo(game, screen);
    EXPECT_FALSE(TimerPaused(game));
    EXPECT_FALSE(Running(game));
    game.step(20);
    EXPECT_FLOAT_EQ(Blur(game), 1.0f) << "screen " << screen;
    game.click(back);
    GoTo(game, Menu::kPause);
    EXPECT_TRUE(TimerPaused(game));
    EXPECT_FALSE(Running(game));
    EXPECT_FLOAT_EQ(Blur(game), 1.0f);
  }

  // The pause key continues: the timer and the battle run, the blur blends out and its effect
  // leaves the list.
  game.key(kEscape);
  GoTo(game, Menu::kIngame);
  EXPECT_FALSE(TimerPaused(game));
  EXPECT_TRUE(Running(game));
  last = Blur(game);
  EXPECT_LT(last, 1.0f);
  for (int i = 0; i < 40 && last >= 0.0f; ++i) {
    game.step();
    const float now = Blur(game);
    if (now >= 0.0f) {
      EXPECT_LE(now, last);
    }
    last = now;
  }
  EXPECT_FLOAT_EQ(Blur(game), -1.0f);
  EXPECT_EQ(game.currentScreen(), Menu::kIngame) << "the key that continued opened no second pause";

  // The continue button leaves the same state.
  game.scene().GetBattle()->GetDisplay().OpenPauseScreen();
  GoTo(game, Menu::kPause);
  game.step(40);
  game.click(Menu_LevelPause::kContinueButton);
  GoTo(game, Menu::kIngame);
  EXPECT_FALSE(TimerPaused(game));
  EXPECT_TRUE(Running(game));
  game.step(40);
  EXPECT_FLOAT_EQ(Blur(game), -1.0f);
}

TEST(BattleExits, EndingFromThePauseBooksNothing) {
  MenuDriver game;
  StartBattle(game);
  const std::vector<Mannschaft*> playing = game.roster().PlayingTeams();
  ASSERT_GE(playing.size(), 2u);
  const auto before = RosterFile(game);
  // The second team is wiped out, but the player leaves before the round is decided.
  WipeOut(game, playing[1]);
  game.key(kEscape);
  GoTo(game, Menu::kPause);
  game.click(Menu_LevelPause::kEndButton);
  GoTo(game, Menu::kMain);
  EXPECT_FALSE(game.scene().IsInGameMusic());
  EXPECT_FALSE(TimerPaused(game));
  game.step(500);
  EXPECT_EQ(game.currentScreen(), Menu::kMain);
  EXPECT_FALSE(game.level().IsRoundDecided());
  EXPECT_FLOAT_EQ(Blur(game), -1.0f);
  for (const Mannschaft* team : playing) {
    EXPECT_EQ(team->winsThisGame + team->wins, 0);
    EXPECT_EQ(team->lossesThisGame + team->losses, 0);
  }
  EXPECT_EQ(RosterFile(game).size(), before.size());
  for (const auto& [name, standing] : RosterFile(game)) {
    EXPECT_EQ(standing.won, before.count(name) ? before.at(name).won : 0);
    EXPECT_EQ(standing.lost, before.count(name) ? before.at(name).lost : 0);
  }
}

TEST(BattleExits, AWonGameEndsOnItsScreenWithTheRoundInTheRosterFile) {
  MenuDriver game;
  StartBattle(game);
  const std::vector<Mannschaft*> playing = game.roster().PlayingTeams();
  ASSERT_GE(playing.size(), 2u);
  WipeOut(game, playing[1]);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kGameEnded; }, 2000));
  game.step();

  // Booked, and in the roster file at once, before any clean exit.
  const auto file = RosterFile(game);
  ASSERT_TRUE(file.count(playing[0]->GetName()));
  EXPECT_EQ(file.at(playing[0]->GetName()).won, playing[0]->wins);
  EXPECT_EQ(playing[0]->wins, 1);
  if (file.count(playing[1]->GetName())) {
    EXPECT_EQ(file.at(playing[1]->GetName()).lost, 1);
  }

  // The winner's line names the winner; both columns have their lines.
  const std::u16string headline = game.level().BuildGameEndHeadline();
  EXPECT_NE(headline.find(playing[0]->GetName()), std::u16string::npos) << platform::U16ToUtf8(headline);
  for (int32_t id : {Menu_Ended::kHeadline, Menu_Ended::kWinnerLine, Menu_Ended::kLeftColumn,
                     Menu_Ended::kRightColumn, Menu_Ended::kEndButton})
    EXPECT_TRUE(game.element(id).visible) << id;
  EXPECT_FALSE(game.level().BuildGameEndTable(0).empty());
  EXPECT_FALSE(game.level().BuildGameEndTable(1).empty());

  // Only the button leads on: a click on the table does nothing.
  game.click(Menu_Ended::kLeftColumn);
  game.step(3);
  EXPECT_EQ(game.currentScreen(), Menu::kGameEnded);
  game.click(Menu_Ended::kEndButton);
  GoTo(game, Menu::kMain);
  EXPECT_FALSE(game.scene().IsInGameMusic());
}
