// The campaign as a player climbs it, headless: from the main page to a level, a battle won
// against the computer, the next level opened now and after a restart; locked levels, the
// level's team slots and the team pickers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/control/humansteuerung.h"
#include "battle/control/steuerungliste.h"
#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/data/kvnode.h"
#include "engine/data/unlockliste.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "world/battleworld/welt.h"
#include "world/level/levelinfo.h"

namespace {

using Campaign = Menu_SinglePlayerStart;

Campaign& OpenCampaign(MenuDriver& game) {
  game.click(Menu_Main::kCampaignButton);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kCampaign; }, 5));
  game.step();
  return *static_cast<Campaign*>(game.screen(Menu::kCampaign));
}

bool IsHuman(MenuDriver& game, const Mannschaft& team) {
  return dynamic_cast<HumanSteuerung*>(game.globals().GetSteuerungListe()->FindByName(team.GetSteuerung()));
}

std::vector<std::u16string> StoredKeys(MenuDriver& game) {
  std::vector<std::u16string> keys;
  auto root = LoadKVFile(platform::Utf8ToU16(game.userFile("data.lck").string()));
  if (root)
    for (unsigned i = 0; i < root->GetValueCount(); ++i) keys.push_back(root->GetValue(i)->Text());
  return keys;
}

// Every worm of the team falls at the end of the turn; the round is decided and booked.
void Defeat(MenuDriver& game, Mannschaft* loser) {
  for (Worm* worm : loser->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  game.level().SetTurnTimeLeft(0.2);
  ASSERT_TRUE(game.runUntil([&] { return game.level().IsRoundDecided(); }, 3000));
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() != Menu::kIngame; }, 1000));
}

TeamSetup SlotsFrom(const char* text) {
  TeamSetup setup;
  auto node = ParseKVText(platform::Utf8ToU16(std::string("<>\n \t<\\>\n") + text));
  setup.Read(node.get());
  return setup;
}

}  // namespace

TEST(Campaign, AWonLevelOpensTheNextNowAndAfterARestart) {
  EngineRun::UserFiles saved;
  {
    MenuDriver game;
    Campaign& campaign = OpenCampaign(game);
    ASSERT_EQ(campaign.GetLevels().size(), 5u);
    EXPECT_EQ(campaign.GetLevelIndex(), 0);
    EXPECT_TRUE(campaign.IsCurrentLevelOpen());
    EXPECT_TRUE(game.element(Campaign::kLevelNumber).visible);
    // The shipped roster has no team: both pickers will make one.
    EXPECT_EQ(campaign.GetOwnIndex(), -1);
    EXPECT_EQ(campaign.GetOpponentIndex(), -1);
    EXPECT_TRUE(game.roster().Teams().empty());

    game.click(Campaign::kStartButton);
    ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kIngame; }, 5))
        << platform::U16ToUtf8(game.scene().GetBattle()->GetError());
    // One team for the player, one for the computer, both now in the roster.
    ASSERT_EQ(game.roster().Teams().size(), 2u);
    const std::vector<MatchTeam>& match = game.scene().GetMatchTeams();
    ASSERT_EQ(match.size(), 2u);
    Mannschaft* own = match[0].team;
    Mannschaft* opponent = match[1].team;
    EXPECT_TRUE(IsHuman(game, *own));
    EXPECT_EQ(opponent->GetSteuerung(), u"CPU_LEICHT");
    // The first level's slots: three of the player's worms against two.
    EXPECT_EQ(own->PlayOrder().size(), 3u);
    EXPECT_EQ(opponent->PlayOrder().size(), 2u);
    // The campaign's rules: one won round, 45 s turns, the level built from seed "0".
    EXPECT_EQ(game.level().GetWinsNeeded(), 1);
    EXPECT_EQ(campaign.GetCurrentLevel()->seed, LevelInfo::SeedFromText(u"0"));

    Defeat(game, opponent);
    EXPECT_EQ(game.currentScreen(), Menu::kGameEnded);
    // The key is on disk at once, before the program ends.
    EXPECT_EQ(StoredKeys(game), std::vector<std::u16string>{u"LEVEL_02"});

    game.step();
    game.click(286);
    ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
    OpenCampaign(game);
    // The teams made for the first start are picked now.
    EXPECT_EQ(campaign.GetOwnIndex(), 0);
    EXPECT_EQ(campaign.GetOpponentIndex(), 0);
    game.click(Campaign::kNextLevel);
    EXPECT_EQ(campaign.GetLevelIndex(), 1);
    EXPECT_TRUE(campaign.IsCurrentLevelOpen());
    game.finish();
    for (const char* name : {"data.lck", "teams.man"}) {
      std::ifstream in(game.userFile(name), std::ios::binary);
      saved[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  // The program starts again with the files the first run left.
  EngineRun::NextRunFiles() = saved;
  MenuDriver again;
  Campaign& campaign = OpenCampaign(again);
  EXPECT_TRUE(again.unlocks().IsUnlocked(u"LEVEL_02"));
  again.click(Campaign::kNextLevel);
  EXPECT_TRUE(campaign.IsCurrentLevelOpen());
  again.click(Campaign::kNextLevel);
  EXPECT_FALSE(campaign.IsCurrentLevelOpen());
  // The second start plays the teams of the first.
  const size_t teams = again.roster().Teams().size();
  again.click(Campaign::kPrevLevel);
  again.click(Campaign::kStartButton);
  ASSERT_TRUE(again.runUntil([&] { return again.currentScreen() == Menu::kIngame; }, 5));
  EXPECT_EQ(again.roster().Teams().size(), teams);
}

TEST(Campaign, EveryLevelShowsItsWorldInThePreviewAndKeepsItsQualityForTheBattle) {
  MenuDriver game;
  Campaign& campaign = OpenCampaign(game);
  for (size_t i = 0; i < campaign.GetLevels().size(); ++i) {
    if (i > 0) game.click(Campaign::kNextLevel);
    ASSERT_EQ(campaign.GetLevelIndex(), int32_t(i));
    // Built from the campaign's seed text "0", small, with no loading screen in between.
    Welt* world = campaign.GetPreviewWorld();
    ASSERT_NE(world, nullptr) << "level " << i + 1;
    EXPECT_NE(world->GetGameLandschaft(), nullptr) << "level " << i + 1;
    EXPECT_EQ(campaign.GetCurrentLevel()->seed, 48u) << "level " << i + 1;  // the text "0"
    // The preview's own quality never stays with the level the battle is built from.
    EXPECT_NE(campaign.GetCurrentLevel()->quality, Campaign::kPreviewQuality) << "level " << i + 1;
  }
}

TEST(Campaign, ALockedLevelIsShownButRefusesToStartAndMakesNoTeam) {
  MenuDriver game;
  Campaign& campaign = OpenCampaign(game);
  const int32_t builds = campaign.GetPreviewBuilds();
  // Before the first level nothing moves.
  game.click(Campaign::kPrevLevel);
  EXPECT_EQ(campaign.GetLevelIndex(), 0);
  EXPECT_EQ(campaign.GetPreviewBuilds(), builds);
  for (int i = 1; i < 5; ++i) {
    game.click(Campaign::kNextLevel);
    EXPECT_EQ(campaign.GetLevelIndex(), i);
    EXPECT_FALSE(campaign.IsCurrentLevelOpen());
  }
  EXPECT_EQ(campaign.GetPreviewBuilds(), builds + 4);
  // Past the last level nothing moves.
  game.click(Campaign::kNextLevel);
  EXPECT_EQ(campaign.GetLevelIndex(), 4);
  EXPECT_EQ(campaign.GetPreviewBuilds(), builds + 4);

  game.click(Campaign::kStartButton);
  game.step(5);
  EXPECT_EQ(game.currentScreen(), Menu::kCampaign);
  EXPECT_TRUE(campaign.IsActive());
  EXPECT_TRUE(game.roster().Teams().empty());
  EXPECT_TRUE(game.scene().GetMatchTeams().empty());
}

// The own team takes the first slot a person steers, the opponent the first the computer
// steers, each with that slot's worms and places; without both kinds of slot the start is
// refused before any team is made.
TEST(Campaign, TheLevelsSlotsPlaceTheTeams) {
  struct Case {
    const char* what;
    const char* slots;
    int ownSlot, opponentSlot;  // -1, -1: refused
  };
  const Case cases[] = {
      {"person, computer",
       R"(<DEFAULT_TEAMS> <ANZ_TEAMS> "2" <\ANZ_TEAMS>
          <TEAM> <ANZ_WORMS> "3" <\ANZ_WORMS> <STEUERUNG> "DEFAULT" <\STEUERUNG> <POSITION> "-500" "-100" <\POSITION> <\TEAM>
          <TEAM> <ANZ_WORMS> "2" <\ANZ_WORMS> <STEUERUNG> "CPU_MITTEL" <\STEUERUNG> <POSITION> "400" "-90" "2" <\POSITION> <\TEAM>
        <\DEFAULT_TEAMS>)",
       0, 1},
      {"computer, person",
       R"(<DEFAULT_TEAMS> <ANZ_TEAMS> "2" <\ANZ_TEAMS>
          <TEAM> <ANZ_WORMS> "2" <\ANZ_WORMS> <STEUERUNG> "CPU_SCHWER" <\STEUERUNG> <POSITION> "400" "-90" "2" <\POSITION> <\TEAM>
          <TEAM> <ANZ_WORMS> "3" <\ANZ_WORMS> <STEUERUNG> "DEFAULT" <\STEUERUNG> <POSITION> "-500" "-100" <\POSITION> <\TEAM>
        <\DEFAULT_TEAMS>)",
       1, 0},
      {"a person, an unknown control, then the computer",
       R"(<DEFAULT_TEAMS> <ANZ_TEAMS> "3" <\ANZ_TEAMS>
          <TEAM> <ANZ_WORMS> "3" <\ANZ_WORMS> <STEUERUNG> "DEFAULT" <\STEUERUNG> <\TEAM>
          <TEAM> <ANZ_WORMS> "4" <\ANZ_WORMS> <STEUERUNG> "NOBODY" <\STEUERUNG> <\TEAM>
          <TEAM> <ANZ_WORMS> "5" <\ANZ_WORMS> <STEUERUNG> "CPU_LEICHT" <\STEUERUNG> <\TEAM>
        <\DEFAULT_TEAMS>)",
       0, 2},
      {"no slots given: two of the person's default control", "<DEFAULT_TEAMS> <\\DEFAULT_TEAMS>", -1, -1},
      {"only the computer",
       R"(<DEFAULT_TEAMS> <TEAM> <STEUERUNG> "CPU_LEICHT" <\STEUERUNG> <\TEAM>
          <TEAM> <STEUERUNG> "CPU_MITTEL" <\STEUERUNG> <\TEAM> <\DEFAULT_TEAMS>)",
       -1, -1},
  };
  MenuDriver game;
  Campaign& campaign = OpenCampaign(game);
  LevelInfo& level = *campaign.GetCurrentLevel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t rosterBefore = game.roster().Teams().size();
    level.defaultTeams = SlotsFrom(c.slots);
    const bool placed = campaign.PrepareTeams();
    const std::vector<MatchTeam>& match = game.scene().GetMatchTeams();
    if (c.ownSlot < 0) {
      EXPECT_FALSE(placed);
      EXPECT_TRUE(match.empty());
      EXPECT_EQ(game.roster().Teams().size(), rosterBefore);
      continue;
    }
    ASSERT_TRUE(placed);
    ASSERT_EQ(match.size(), 2u);
    // In slot order; each team with its own slot's worms and places.
    const bool ownFirst = c.ownSlot < c.opponentSlot;
    const MatchTeam& own = match[ownFirst ? 0 : 1];
    const MatchTeam& opponent = match[ownFirst ? 1 : 0];
    const TeamSetupEntry& ownEntry = level.defaultTeams.slots[size_t(c.ownSlot)];
    const TeamSetupEntry& opponentEntry = level.defaultTeams.slots[size_t(c.opponentSlot)];
    EXPECT_EQ(own.wormCount, ownEntry.wormCount);
    EXPECT_EQ(opponent.wormCount, opponentEntry.wormCount);
    ASSERT_EQ(own.positions.size(), ownEntry.positions.size());
    ASSERT_EQ(opponent.positions.size(), opponentEntry.positions.size());
    EXPECT_EQ(opponent.positions[0].x, opponentEntry.positions[0].x);
    EXPECT_EQ(opponent.positions[0].weight, opponentEntry.positions[0].third);
    EXPECT_TRUE(IsHuman(game, *own.team));
    EXPECT_FALSE(IsHuman(game, *opponent.team));
    // Teams are made only for the kinds not picked: the first case makes both, the later
    // ones find them picked after the screen is shown again.
    if (rosterBefore == 0) {
      EXPECT_EQ(game.roster().Teams().size(), 2u);
      EXPECT_EQ(opponent.team->GetSteuerung(), opponentEntry.control);
    } else {
      EXPECT_EQ(game.roster().Teams().size(), rosterBefore);
    }
    campaign.Activate();
  }
}

// Picking teams: the arrows show with more than one team of a kind, the chooser lists the
// roster and takes only a team of its kind, and without teams of a kind the other window
// leads to the team manager.
TEST(Campaign, ThePickersTakeOnlyTeamsOfTheirKind) {
  MenuDriver game;
  WormManager& roster = game.roster();
  auto make = [&](const char16_t* control) {
    Mannschaft* team = roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
    team->SetSteuerung(control);
    return team;
  };
  Mannschaft* human = make(u"DEFAULT");
  Mannschaft* easy = make(u"CPU_LEICHT");
  Mannschaft* hard = make(u"CPU_SCHWER");
  Campaign& campaign = OpenCampaign(game);
  EXPECT_EQ(campaign.GetOwnIndex(), 0);
  EXPECT_EQ(campaign.GetOpponentIndex(), 0);
  EXPECT_FALSE(game.element(Campaign::kOwnNext).visible);
  EXPECT_TRUE(game.element(Campaign::kOpponentNext).visible);
  game.click(Campaign::kOpponentNext);
  EXPECT_EQ(campaign.GetOpponentIndex(), 1);
  game.click(Campaign::kOpponentNext);
  EXPECT_EQ(campaign.GetOpponentIndex(), 1);

  game.click(Campaign::kOpponentBox);
  ASSERT_TRUE(game.element(Campaign::kChooser).visible);
  EXPECT_TRUE(game.element(Campaign::kFirstTeamRow + 2).visible);
  EXPECT_EQ(game.element(Campaign::kFirstTeamRow + 3).element, nullptr);
  // The person's team and the team picked already leave the window open.
  game.click(Campaign::kFirstTeamRow + 0);
  game.click(Campaign::kFirstTeamRow + 2);
  EXPECT_TRUE(game.element(Campaign::kChooser).visible);
  EXPECT_EQ(campaign.GetOpponentIndex(), 1);
  game.click(Campaign::kFirstTeamRow + 1);
  EXPECT_FALSE(game.element(Campaign::kChooser).visible);
  EXPECT_EQ(campaign.GetOpponentIndex(), 0);

  ASSERT_TRUE(campaign.PrepareTeams());
  EXPECT_EQ(game.scene().GetMatchTeams()[0].team, human);
  EXPECT_EQ(game.scene().GetMatchTeams()[1].team, easy);
  (void)hard;

  // With the person's team gone, the own box offers the team manager.
  roster.RemoveTeam(human);
  campaign.Activate();
  EXPECT_EQ(campaign.GetOwnIndex(), -1);
  game.click(Campaign::kOwnBox);
  EXPECT_FALSE(game.element(Campaign::kChooser).visible);
  ASSERT_TRUE(game.element(Campaign::kNoTeams).visible);
  game.click(Campaign::kNoTeamsCreate);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kTeamManager; }, 5));
}

// The shipped campaign is a chain to climb: each level opened by the one before, a
// landscape of its own, one slot for the player and one for the computer, and the computer
// stronger from level to level (its strength, then its worms against the player's).
TEST(Campaign, TheShippedLevelsGetHarderOneByOne) {
  MenuDriver game;
  Campaign& campaign = OpenCampaign(game);
  const std::vector<std::u16string> strengths = {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"};
  std::u16string previousKey;
  std::vector<std::u16string> settings;
  double previous = 0.0;
  for (const auto& level : campaign.GetLevels()) {
    SCOPED_TRACE(platform::U16ToUtf8(level->unlocks));
    EXPECT_EQ(level->keyToUnlock, previousKey);
    previousKey = level->unlocks;
    ASSERT_NE(level->setting, nullptr);
    EXPECT_EQ(std::count(settings.begin(), settings.end(), level->setting->GetNameId()), 0);
    settings.push_back(level->setting->GetNameId());
    const std::vector<TeamSetupEntry>& slots = level->defaultTeams.slots;
    ASSERT_EQ(level->defaultTeams.teamCount, 2);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].control, u"DEFAULT");
    const auto strength = std::find(strengths.begin(), strengths.end(), slots[1].control);
    ASSERT_NE(strength, strengths.end());
    const double hardness =
        double(strength - strengths.begin()) + double(slots[1].wormCount) / (2.0 * slots[0].wormCount);
    EXPECT_GT(hardness, previous);
    previous = hardness;
  }
  EXPECT_TRUE(previousKey.empty()) << "the last level opens nothing";
}
