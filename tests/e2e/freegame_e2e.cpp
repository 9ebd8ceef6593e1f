// The free game as a player sets it up: from the main page through the setup screen's
// settings, team slots, chooser and seed to a running battle that holds what was chosen.
#include <gtest/gtest.h>

#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_startgame.h"
#include "frontend/teamicons.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "world/battleworld/welt.h"
#include "world/battleworld/worldhash.h"
#include "world/elements/wind.h"
#include "world/level/levelinfo.h"

namespace {

using S = Menu_StartGame;

// The roster holds n teams of as many worms as a new team fields.
void FillRoster(MenuDriver& game, int n) {
  // A roster that already holds n or more teams is left as it is, so calling this again with the
  // same n adds nothing.
  WormManager& roster = game.roster();
  while (int(roster.Teams().size()) < n) roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
}

// The screen object is returned even when the wait fails, because EXPECT lets the test go on and
// screen(kFreeGame) answers whatever screen is shown. Later tests keep a reference from one visit
// and read it after leaving and coming back, so they rely on getting the same object each time.
Menu_StartGame& OpenSetup(MenuDriver& game) {
  game.click(Menu_Main::kFreeGameButton);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kFreeGame; }, 10));
  return *static_cast<Menu_StartGame*>(game.screen(Menu::kFreeGame));
}

// The chooser must be open before a row is clicked. ASSERT inside a void helper ends only this
// helper, so after a failure the calling test goes on.
void AddTeam(MenuDriver& game, int slot, int row) {
  game.click(S::kSlotAdd + slot);
  ASSERT_TRUE(game.element(S::kChooser).visible);
  game.click(S::kTeamRow + row);
}

TEST(FreeGame, StartsTheBattleWithWhatWasChosen) {
  MenuDriver game;
  FillRoster(game, 3);
  Menu_StartGame& setup = OpenSetup(game);
  EXPECT_TRUE(setup.GetMatchTeams().empty());
  ASSERT_NE(setup.GetPreview()->GetWorld(), nullptr);
  // Each setting moves one step from its default, as the checks below read it back: rounds 2 to 3
  // wins needed, turn time 45 to 30 seconds, gravity up to a factor of 1.2 on the level's, and
  // wind 1.0 down to 0.5.
  game.click(S::kRoundsPlus);
  game.click(S::kTurnMinus);
  game.click(S::kGravityPlus);
  game.click(S::kWindMinus);
  // Each team is added with the default of two worms. Slot 0 then gets one more (3) and slot 1 one
  // fewer (1), which is what counted[] expects below.
  AddTeam(game, 0, 2);
  AddTeam(game, 1, 0);
  EXPECT_FALSE(game.element(S::kChooser).visible);
  game.click(S::kSlotPlus + 0);
  game.click(S::kSlotMinus + 1);
  ASSERT_EQ(setup.GetMatchTeams().size(), 2u);
  const WormManager& roster = game.roster();
  // Chooser rows follow roster order, so slot 0 holds roster team 2 and slot 1 holds roster team
  // 0.
  Mannschaft* first = roster.Teams()[2].get();
  Mannschaft* second = roster.Teams()[0].get();

  game.click(S::kStart);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kIngame; }, 20));
  Level& level = game.level();
  EXPECT_TRUE(game.scene().GetBattle()->IsRunning());
  EXPECT_EQ(level.GetWinsNeeded(), 3);
  EXPECT_EQ(level.GetRoundTime(), 30.0);
  const std::vector<Mannschaft*>& playing = roster.PlayingTeams();
  ASSERT_EQ(playing.size(), 2u);
  int counted[2] = {0, 0};
  for (const Mannschaft* team : playing) {
    EXPECT_TRUE(team == first || team == second);
    // The index is 0 only for the first team. Each assignment overwrites, so if the same team were
    // listed twice one count would stay 0 and fail.
    counted[team == first ? 0 : 1] = int(team->PlayOrder().size());
  }
  EXPECT_EQ(counted[0], 3);
  EXPECT_EQ(counted[1], 1);
  const Welt* world = game.globals().GetWelt();
  ASSERT_NE(world, nullptr);
  LevelInfo* info = setup.GetLevelInfo();
  // The world's gravity is the level's own, scaled by the setup's 1.2.
  EXPECT_NEAR(world->GetGravity().y, info->ebenenEigenschaft.gravity.y * 1.2, 1e-3);
  const Wind* wind = game.globals().GetWindManager()->GetCurrentWind();
  ASSERT_NE(wind, nullptr);
  EXPECT_DOUBLE_EQ(wind->GetWindFactor(), 0.5);
  // The battle plays the previewed level: its seed is the seed text's.
  EXPECT_EQ(info->seed, LevelInfo::SeedFromText(setup.GetSeedText()));
  // The running world has the bounds the preview built from the same LevelInfo.
  EXPECT_EQ(world->GetWorldRect(), info->worldRect);
}

TEST(FreeGame, OneTeamIsNotEnough) {
  MenuDriver game;
  FillRoster(game, 2);
  Menu_StartGame& setup = OpenSetup(game);
  EXPECT_FALSE(game.element(S::kBubble).visible);
  // With no teams chosen, Start shows the warning bubble at once, with no frame stepped.
  game.click(S::kStart);
  EXPECT_TRUE(game.element(S::kBubble).visible);
  AddTeam(game, 0, 0);
  game.click(S::kStart);
  game.step(5);
  EXPECT_EQ(game.currentScreen(), Menu::kFreeGame);
  EXPECT_TRUE(game.element(S::kBubble).visible);
  // After five frames the warning timer is still above 4, so it starts near five seconds and
  // counts down with frame time.
  EXPECT_GT(setup.GetWarningTime(), 4.0);
  // Five seconds of real time take the bubble away.
  EXPECT_TRUE(game.runUntil([&] { return !game.element(S::kBubble).visible; }, 510));
  EXPECT_FALSE(game.scene().GetBattle()->IsRunning());
}

TEST(FreeGame, SlotsAndTheChooser) {
  MenuDriver game;
  FillRoster(game, 8);
  Menu_StartGame& setup = OpenSetup(game);
  // Three teams fill slots 0 to 2 with two worms each; a team in the match is not taken twice.
  AddTeam(game, 0, 0);
  AddTeam(game, 1, 1);
  AddTeam(game, 2, 1);
  // Row 1 is already in slot 1, so the click adds nothing and the chooser stays open. Close shuts
  // it before slot 2 is filled from row 2.
  EXPECT_TRUE(game.element(S::kChooser).visible);
  game.click(S::kChooserClose);
  AddTeam(game, 2, 2);
  ASSERT_EQ(setup.GetMatchTeams().size(), 3u);
  for (const MatchTeam& entry : setup.GetMatchTeams()) EXPECT_EQ(entry.wormCount, 2);
  EXPECT_TRUE(game.element(S::kSlotPanel + 2).visible);
  EXPECT_FALSE(game.element(S::kSlotPanel + 3).visible);
  // Removing slot 0 moves the others up.
  const Mannschaft* second = setup.GetMatchTeams()[1].team;
  game.click(S::kSlotRemove + 0);
  ASSERT_EQ(setup.GetMatchTeams().size(), 2u);
  EXPECT_EQ(setup.GetMatchTeams()[0].team, second);
  EXPECT_FALSE(game.element(S::kSlotPanel + 2).visible);
  // Six teams: a chosen team replaces the opened slot's and keeps its count.
  for (int row : {0, 3, 4, 5}) AddTeam(game, int(setup.GetMatchTeams().size()), row);
  ASSERT_EQ(setup.GetMatchTeams().size(), 6u);
  // Slot 3 drops to one worm. Clicking its panel reopens the chooser for that slot, and row 6 then
  // takes the slot without changing the size or the count of 1.
  game.click(S::kSlotMinus + 3);
  game.click(S::kSlotPanel + 3);
  game.click(S::kTeamRow + 6);
  ASSERT_EQ(setup.GetMatchTeams().size(), 6u);
  EXPECT_EQ(setup.GetMatchTeams()[3].team, game.roster().Teams()[6].get());
  EXPECT_EQ(setup.GetMatchTeams()[3].wormCount, 1);
  // Counts stay within 1 and the team's members (at most six).
  const int members = std::min(6, setup.GetMatchTeams()[0].team->GetWormCount());
  for (int i = 0; i < 8; ++i) game.click(S::kSlotPlus + 0);
  EXPECT_EQ(setup.GetMatchTeams()[0].wormCount, members);
  for (int i = 0; i < 8; ++i) game.click(S::kSlotMinus + 0);
  EXPECT_EQ(setup.GetMatchTeams()[0].wormCount, 1);
  // Leaving and coming back keeps the match as it was.
  const std::vector<MatchTeam> chosen = setup.GetMatchTeams();
  game.click(S::kBack);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 10));
  OpenSetup(game);
  ASSERT_EQ(setup.GetMatchTeams().size(), chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    EXPECT_EQ(setup.GetMatchTeams()[i].team, chosen[i].team);
    EXPECT_EQ(setup.GetMatchTeams()[i].wormCount, chosen[i].wormCount);
  }
  EXPECT_TRUE(game.element(S::kSlotPanel + 0).visible);
}

TEST(FreeGame, TheChooserListsTenTeamsAtMost) {
  MenuDriver game;
  FillRoster(game, 12);
  OpenSetup(game);
  game.click(S::kSlotAdd);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(game.element(S::kTeamRow + k).visible) << k;
  // The rows stop at 231: the next id is the no-teams window's.
  ASSERT_NE(game.element(S::kTeamList).element, nullptr);
  // The roster has twelve teams, yet the list holds ten children, so the cap is on the list itself
  // and not only on which rows are visible.
  EXPECT_EQ(game.element(S::kTeamList).element->GetChildCount(), 10u);
}

TEST(FreeGame, WithoutTeamsTheWindowLeadsToTheTeamManager) {
  MenuDriver game;
  ASSERT_TRUE(game.roster().Teams().empty());
  OpenSetup(game);
  // With an empty roster, the add button opens the no-teams window instead of the chooser.
  game.click(S::kSlotAdd + 0);
  EXPECT_FALSE(game.element(S::kChooser).visible);
  ASSERT_TRUE(game.element(S::kNoTeams).visible);
  game.click(S::kNoTeamsClose);
  EXPECT_FALSE(game.element(S::kNoTeams).visible);
  game.click(S::kSlotAdd + 0);
  game.click(S::kNoTeamsCreate);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kTeamManager; }, 10));
}

TEST(FreeGame, SettingsStopAtTheirBounds) {
  MenuDriver game;
  Menu_StartGame& setup = OpenSetup(game);
  EXPECT_EQ(setup.GetRounds(), 2);
  EXPECT_EQ(setup.GetTurnTime(), 45);
  for (int i = 0; i < 12; ++i) game.click(S::kRoundsPlus);
  EXPECT_EQ(setup.GetRounds(), 10);
  for (int i = 0; i < 12; ++i) game.click(S::kRoundsMinus);
  EXPECT_EQ(setup.GetRounds(), 1);
  // Turn time moves in steps of 15 between 15 and 90. From 45, three of the five clicks reach 90
  // and the rest are stopped; seven clicks down stop at 15.
  for (int i = 0; i < 5; ++i) game.click(S::kTurnPlus);
  EXPECT_EQ(setup.GetTurnTime(), 90);
  for (int i = 0; i < 7; ++i) game.click(S::kTurnMinus);
  EXPECT_EQ(setup.GetTurnTime(), 15);
  // Gravity stops at 0.2 below and 4.0 above, and wind stops at 0.0 and 4.0. Wind moves by 0.5, so
  // nine clicks up from 0.0 reach the cap after eight.
  for (int i = 0; i < 5; ++i) game.click(S::kGravityMinus);
  EXPECT_NEAR(setup.GetGravity(), 0.2, 1e-9);
  for (int i = 0; i < 25; ++i) game.click(S::kGravityPlus);
  EXPECT_DOUBLE_EQ(setup.GetGravity(), 4.0);
  for (int i = 0; i < 3; ++i) game.click(S::kWindMinus);
  EXPECT_DOUBLE_EQ(setup.GetWind(), 0.0);
  for (int i = 0; i < 9; ++i) game.click(S::kWindPlus);
  EXPECT_DOUBLE_EQ(setup.GetWind(), 4.0);
  // They last while the screen is left.
  game.click(S::kBack);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 10));
  OpenSetup(game);
  // Only rounds and turn time are checked after coming back, at the bounds they were left on.
  EXPECT_EQ(setup.GetRounds(), 1);
  EXPECT_EQ(setup.GetTurnTime(), 15);
}

TEST(FreeGame, TypedSeeds) {
  MenuDriver game;
  Menu_StartGame& setup = OpenSetup(game);
  const std::u16string random = setup.GetSeedText();
  EXPECT_GE(random.size(), 4u);
  // Typing goes nowhere until the field is clicked.
  game.typeText(u"X");
  EXPECT_EQ(setup.GetSeedText(), random);
  game.click(S::kSeedField);
  ASSERT_TRUE(setup.IsSeedFocused());
  // One backspace per character empties the field whatever random seed it held.
  for (size_t i = 0; i < random.size(); ++i) game.typeText(u"\b");
  EXPECT_EQ(setup.GetSeedText(), u"");
  const int32_t builds = setup.GetPreviewBuilds();
  // The input is eleven characters with the '!', so the ten-character limit drops only that last
  // one.
  game.typeText(u"Ёжик Grüße!");
  // Ten characters at most; typing alone rebuilds nothing.
  EXPECT_EQ(setup.GetSeedText(), u"Ёжик Grüße");
  EXPECT_EQ(setup.GetPreviewBuilds(), builds);
  // Two backspaces remove the 'e' and the 'ß'.
  game.typeText(u"\b\b");
  EXPECT_EQ(setup.GetSeedText(), u"Ёжик Grü");
  // Enter rebuilds the preview exactly once from the typed text and leaves the field focused.
  game.typeText(u"\n");
  EXPECT_EQ(setup.GetPreviewBuilds(), builds + 1);
  EXPECT_EQ(setup.GetLevelInfo()->seed, LevelInfo::SeedFromText(u"Ёжик Grü"));
  EXPECT_TRUE(setup.IsSeedFocused());
  // A click elsewhere ends typing.
  game.click(S::kRoundsPlus);
  EXPECT_FALSE(setup.IsSeedFocused());
  game.typeText(u"Q");
  EXPECT_EQ(setup.GetSeedText(), u"Ёжик Grü");
}

TEST(FreeGame, TheSameSeedGivesTheSameWorld) {
  MenuDriver game;
  Menu_StartGame& setup = OpenSetup(game);
  // Twelve backspaces are more than the ten-character limit, so the field is always empty before
  // the seed is typed. A missing preview world gives 0, which the checks below treat as a failure.
  auto worldOf = [&](std::u16string_view seed) {
    game.click(S::kSeedField);
    for (int i = 0; i < 12; ++i) game.typeText(u"\b");
    game.typeText(seed);
    game.click(S::kGenerateFromSeed);
    return setup.GetPreview()->GetWorld() ? WorldHash(*setup.GetPreview()->GetWorld()) : 0;
  };
  const uint64_t ab = worldOf(u"AB");
  EXPECT_NE(ab, 0u);
  // The test holds that swapping two characters gives the same world, while changing one character
  // gives a different one.
  EXPECT_EQ(worldOf(u"BA"), ab);
  EXPECT_NE(worldOf(u"AC"), ab);
  // An empty seed makes a random one, shown in the field.
  EXPECT_NE(worldOf(u""), 0u);
  EXPECT_GE(setup.GetSeedText().size(), 4u);
  EXPECT_EQ(setup.GetLevelInfo()->seed, LevelInfo::SeedFromText(setup.GetSeedText()));
}

// The path other tools click at 1024 x 768 to reach a battle: the free game's button, slot 0,
// the chooser's first row, slot 1, its second row, Start.
TEST(FreeGame, TheClickPathAt1024x768) {
  MenuDriver game;
  FillRoster(game, 2);
  const struct {
    int32_t x, y;
  } path[] = {{235, 302}, {282, 676}, {515, 207}, {373, 676}, {515, 261}, {976, 733}};
  // Two frames after each click let the screen react before the next click lands, such as the
  // chooser opening before its row is clicked.
  for (const auto& p : path) {
    game.clickAt(p.x, p.y);
    game.step(2);
  }
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kIngame; }, 20));
  EXPECT_TRUE(game.scene().GetBattle()->IsRunning());
}

TEST(FreeGame, TeamIconsShowWhoPlays) {
  MenuDriver game;
  const struct {
    const char16_t* control;
    int32_t icon, badge;
  } cases[] = {{u"DEFAULT", kIconHuman, -1},
               {u"CPU_LEICHT", kIconKi, kIconKiDiff0},
               {u"CPU_MITTEL", kIconKi, kIconKiDiff1},
               {u"CPU_SCHWER", kIconKi, kIconKiDiff2},
               {u"NO_SUCH_CONTROL", kIconKi, -1}};
  // One team built without a roster serves every case; only its control name changes between
  // cases.
  Mannschaft team;
  for (const auto& c : cases) {
    team.SetSteuerung(c.control);
    const TeamIcons icons = IconsOfTeam(team, game.globals().GetSteuerungListe());
    EXPECT_EQ(icons.icon, c.icon);
    // The second icon follows the first: the human pair for the human control and the Ki pair
    // otherwise, including for an unknown control name.
    EXPECT_EQ(icons.icon2, c.icon == kIconHuman ? kIconHuman2 : kIconKi2);
    EXPECT_EQ(icons.badge, c.badge);
  }
}

}  // namespace
