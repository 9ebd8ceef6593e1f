// The team manager and its two editors as a player uses them, headless: teams built from
// nothing, named, coloured, steered and their members shaped, kept across a new start, and
// played in a battle as they were edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/gui/guielement.h"
#include "frontend/matchsetup.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_teammanager.h"
#include "frontend/screens/menu_teammanager_team.h"
#include "frontend/screens/menu_teammanager_worm.h"
#include "objects/base/steuerung.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

using Team = Menu_TeamManager_Team;
using Member = Menu_TeamManager_Worm;

constexpr uint8_t kBackspace = 0x0E;

Menu_TeamManager& Manager(MenuDriver& game) {
  return *dynamic_cast<Menu_TeamManager*>(game.screen(Menu::kTeamManager));
}

void OpenTeams(MenuDriver& game) {
  game.click(Menu_Main::kTeamsButton);
  ASSERT_TRUE(game.runUntil(
      [&] { return game.currentScreen() == Menu::kTeamManager && Manager(game).IsVisible(); }, 10));
}

// The team editor shows the chosen team.
bool EditorShows(MenuDriver& game, const Mannschaft* team) {
  Team* editor = Manager(game).GetTeamEditor();
  return game.runUntil([&] { return editor->GetTeam() == team && editor->IsActive() && editor->IsVisible(); },
                       10);
}

bool MemberEditorShows(MenuDriver& game, const Worm* worm) {
  Member* editor = Manager(game).GetTeamEditor()->GetMemberEditor();
  return game.runUntil([&] { return editor->GetWorm() == worm && editor->IsActive() && editor->IsVisible(); },
                       10);
}

Mannschaft* TeamAt(MenuDriver& game, size_t i) {
  const auto& teams = game.roster().Teams();
  return i < teams.size() ? teams[i].get() : nullptr;
}

// The roster starts empty: teams added through the add button.
void AddTeams(MenuDriver& game, size_t count) {
  while (game.roster().Teams().size() < count) {
    game.click(Menu_TeamManager::kAddButton);
    game.step(2);
  }
}

void DeleteEveryTeam(MenuDriver& game) {
  while (!game.roster().Teams().empty()) {
    Mannschaft* first = TeamAt(game, 0);
    game.click(Menu_TeamManager::kFirstRow);
    ASSERT_TRUE(EditorShows(game, first));
    game.click(Menu_TeamManager::kDeleteButton);
    game.step(2);
  }
}

// Clears the name in the field (the team's or the member's) and types another; a click on a
// headline ends the entry.
void Rename(MenuDriver& game, int32_t nameButton, size_t oldLength, std::u16string_view name,
            int32_t elsewhere) {
  game.click(nameButton);
  for (size_t i = 0; i < oldLength; ++i) game.key(kBackspace);
  game.typeText(name);
  game.click(elsewhere);
  game.step(2);
}

int ColourIndex(MenuDriver& game, Argb colour) {
  for (int i = 0; i < MyGlobals::kTeamColourCount; ++i)
    if (game.globals().GetTeamColours()[i] == colour) return i;
  return -1;
}

// The pointer x at a fraction of the element's width.
int32_t XAt(const MenuDriver::ElementView& view, double f) {
  return view.rect.left + int32_t(std::lround(f * (view.rect.right - view.rect.left)));
}
int32_t MidY(const MenuDriver::ElementView& view) { return (view.rect.top + view.rect.bottom) / 2; }

}  // namespace

// A player builds three teams from an empty roster, names, colours and steers them, shapes a
// member, and finds everything as it was when the game starts again.
TEST(TeamManager, TeamsBuiltFromNothingAreReadBackByTheNextRun) {
  TempDir saved;
  struct Expected {
    std::u16string name;
    Argb colour;
    std::u16string control;
  };
  std::vector<Expected> expected;
  std::u16string memberName;
  double timeRatio = 0.0, sizeRatio = 0.0;
  {
    MenuDriver game;
    OpenTeams(game);
    // Whatever the roster holds goes first.
    AddTeams(game, 1);
    DeleteEveryTeam(game);
    ASSERT_TRUE(game.roster().Teams().empty());
    EXPECT_FALSE(Manager(game).GetTeamEditor()->IsActive());

    const std::u16string names[3] = {u"Alpha", u"Bravo Zwei", u"Charlie"};
    for (int i = 0; i < 3; ++i) {
      game.click(Menu_TeamManager::kAddButton);
      ASSERT_EQ(game.roster().Teams().size(), size_t(i + 1));
      Mannschaft* team = TeamAt(game, size_t(i));
      EXPECT_EQ(Manager(game).GetSelectedTeam(), team);
      ASSERT_TRUE(EditorShows(game, team));
      EXPECT_TRUE(game.element(Menu_TeamManager::kFirstRow + i).visible);
      Rename(game, Team::kNameButton, team->GetName().size(), names[i], Team::kHeadline);
      EXPECT_EQ(team->GetName(), names[i]);
    }

    // The colour the third team asks for is the first one's: they swap.
    Mannschaft* first = TeamAt(game, 0);
    Mannschaft* third = TeamAt(game, 2);
    const int firstIndex = ColourIndex(game, first->GetColour());
    ASSERT_GE(firstIndex, 0);
    third->SetColour(game.globals().GetTeamColours()[(firstIndex + 9) % 10]);
    const Argb thirdBefore = third->GetColour();
    game.click(Team::kNextColour);
    EXPECT_EQ(third->GetColour(), game.globals().GetTeamColours()[firstIndex]);
    EXPECT_EQ(first->GetColour(), thirdBefore);

    // The third team to the medium computer, every member along.
    game.click(Team::kNextControl);
    game.click(Team::kNextControl);
    EXPECT_EQ(third->GetSteuerung(), u"CPU_MITTEL");
    for (const Worm* worm : third->Worms()) {
      ASSERT_NE(worm->GetControl(), nullptr);
      EXPECT_EQ(worm->GetControl()->GetName(), u"CPU_MITTEL");
    }

    // Its first member: renamed, more turn time, the largest size.
    Worm* member = third->GetWorm(0);
    ASSERT_NE(member, nullptr);
    game.click(Team::kFirstSlot);
    ASSERT_TRUE(MemberEditorShows(game, member));
    Rename(game, Member::kNameButton, member->GetName().size(), u"Dora", Member::kHeadline);
    EXPECT_EQ(member->GetName(), u"Dora");
    game.click(Member::kMoreTime);
    game.click(Member::kMoreTime);
    const MenuDriver::ElementView slider = game.element(Member::kSpeedSlider);
    ASSERT_TRUE(slider.visible);
    game.clickAt(slider.rect.right - 1, MidY(slider));
    EXPECT_NEAR(member->GetEigenschaften().timeRatio, 0.7, 1e-9);
    EXPECT_NEAR(member->GetEigenschaften().healthRatio, 0.3, 1e-9);
    EXPECT_NEAR(member->GetEigenschaften().sizeRatio, 1.0, 1e-9);
    EXPECT_NEAR(member->GetEigenschaften().speedRatio, 0.0, 1e-9);

    for (const auto& team : game.roster().Teams())
      expected.push_back({team->GetName(), team->GetColour(), team->GetSteuerung()});
    memberName = member->GetName();
    timeRatio = member->GetEigenschaften().timeRatio;
    sizeRatio = member->GetEigenschaften().sizeRatio;
    game.finish();
    for (const auto& entry : std::filesystem::directory_iterator(game.userFolder()))
      std::filesystem::copy_file(entry.path(), saved.Path() / entry.path().filename());
  }

  MenuDriver again(1024, 768, saved.Path());
  ASSERT_EQ(again.roster().Teams().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Mannschaft* team = TeamAt(again, i);
    EXPECT_EQ(team->GetName(), expected[i].name) << i;
    EXPECT_EQ(team->GetColour(), expected[i].colour) << i;
    EXPECT_EQ(team->GetSteuerung(), expected[i].control) << i;
  }
  const Worm* member = TeamAt(again, 2)->GetWorm(0);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->GetName(), memberName);
  EXPECT_NEAR(member->GetEigenschaften().timeRatio, timeRatio, 1e-6);
  EXPECT_NEAR(member->GetEigenschaften().sizeRatio, sizeRatio, 1e-6);
  // The person moves as the file says.
  EXPECT_FLOAT_EQ(member->GetPersonEigenschaften().size.x, member->GetEigenschaften().size.x);
}

// Ten teams at most; the add button then does nothing; deleting the chosen team takes its row
// and the selection away.
TEST(TeamManager, TenTeamsAtMostAndTheChosenTeamDeleted) {
  MenuDriver game;
  OpenTeams(game);
  AddTeams(game, size_t(Menu_TeamManager::kRowCapacity));
  const Mannschaft* tenth = TeamAt(game, 9);
  EXPECT_EQ(Manager(game).GetSelectedTeam(), tenth);
  EXPECT_TRUE(EditorShows(game, tenth));
  EXPECT_TRUE(game.element(Menu_TeamManager::kLastRow).visible);
  game.click(Menu_TeamManager::kAddButton);
  game.step(2);
  EXPECT_EQ(game.roster().Teams().size(), 10u);
  EXPECT_EQ(Manager(game).GetSelectedTeam(), tenth);

  // The fourth row, chosen and deleted.
  Mannschaft* fourth = TeamAt(game, 3);
  game.click(Menu_TeamManager::kFirstRow + 3);
  ASSERT_TRUE(EditorShows(game, fourth));
  game.click(Menu_TeamManager::kDeleteButton);
  game.step(2);
  EXPECT_EQ(game.roster().Teams().size(), 9u);
  for (const auto& team : game.roster().Teams()) EXPECT_NE(team.get(), fourth);
  EXPECT_EQ(Manager(game).GetSelectedTeam(), nullptr);
  EXPECT_FALSE(Manager(game).GetTeamEditor()->IsVisible());
  EXPECT_FALSE(game.element(Menu_TeamManager::kLastRow).visible);
  // Without a chosen team the delete button deletes nothing.
  game.click(Menu_TeamManager::kDeleteButton);
  EXPECT_EQ(game.roster().Teams().size(), 9u);

  // Back to the main page: the choice is forgotten.
  game.click(Menu_TeamManager::kFirstRow);
  game.click(Menu_TeamManager::kBackButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 10));
  EXPECT_EQ(Manager(game).GetSelectedTeam(), nullptr);
}

// The colour cycle runs through the game's ten colours and back; the team that bears the
// colour asked for takes the asking team's; a colour outside the table starts at its first.
TEST(TeamManager, ColoursCycleThroughTheTableAndSwapWithTheirHolder) {
  MenuDriver game;
  OpenTeams(game);
  AddTeams(game, 2);
  Mannschaft* first = TeamAt(game, 0);
  Mannschaft* second = TeamAt(game, 1);
  game.click(Menu_TeamManager::kFirstRow);
  ASSERT_TRUE(EditorShows(game, first));
  const Argb* table = game.globals().GetTeamColours();

  const Argb start = first->GetColour();
  for (int i = 0; i < 10; ++i) {
    const Argb before = first->GetColour();
    const int index = ColourIndex(game, before);
    ASSERT_GE(index, 0);
    const Argb wanted = table[(index + 1) % 10];
    const bool secondHolds = second->GetColour() == wanted;
    game.click(Team::kNextColour);
    EXPECT_EQ(first->GetColour(), wanted) << i;
    if (secondHolds) {
      EXPECT_EQ(second->GetColour(), before) << i;
    }
    EXPECT_NE(first->GetColour(), second->GetColour()) << i;
  }
  EXPECT_EQ(first->GetColour(), start);

  struct Case {
    int32_t button;
    Argb expected;
  };
  for (const Case c : {Case{Team::kNextColour, table[1]}, Case{Team::kPrevColour, table[9]}}) {
    second->SetColour(0xFF123456);
    first->SetColour(0xFF010203);
    game.click(c.button);
    EXPECT_EQ(first->GetColour(), c.expected);
  }
}

// The control cycles person, easy, medium, hard and round, backwards the other way; a name
// outside the cycle stays.
TEST(TeamManager, ControlsCycleBothWays) {
  struct Case {
    const char16_t* from;
    int step;
    const char16_t* to;
  };
  const Case cases[] = {{u"DEFAULT", 1, u"CPU_LEICHT"},     {u"CPU_LEICHT", 1, u"CPU_MITTEL"},
                        {u"CPU_MITTEL", 1, u"CPU_SCHWER"},  {u"CPU_SCHWER", 1, u"DEFAULT"},
                        {u"DEFAULT", -1, u"CPU_SCHWER"},    {u"CPU_LEICHT", -1, u"DEFAULT"},
                        {u"CPU_SCHWER", -1, u"CPU_MITTEL"}, {u"NETZWERK", 1, u"NETZWERK"}};
  for (const Case& c : cases)
    EXPECT_EQ(Team::CycleControl(c.from, c.step), c.to) << platform::U16ToUtf8(c.from);
}

// The sliders in tenths from the pointer, the step buttons by 0.1 held to 0..1 (and not
// rounded), a drag with the button held.
TEST(TeamManager, MemberSlidersMoveInTenths) {
  MenuDriver game;
  OpenTeams(game);
  AddTeams(game, 1);
  Mannschaft* team = TeamAt(game, 0);
  game.click(Menu_TeamManager::kFirstRow);
  ASSERT_TRUE(EditorShows(game, team));
  Worm* worm = team->GetWorm(0);
  ASSERT_NE(worm, nullptr);
  game.click(Team::kFirstSlot);
  ASSERT_TRUE(MemberEditorShows(game, worm));
  WormEigenschaften& e = worm->GetEigenschaften();

  const MenuDriver::ElementView time = game.element(Member::kTimeSlider);
  ASSERT_TRUE(time.visible);
  struct Case {
    double at;
    double health;
  };
  for (const Case c : {Case{0.5, 0.5}, Case{0.03, 0.0}, Case{0.26, 0.3}, Case{0.97, 1.0}}) {
    game.clickAt(XAt(time, c.at), MidY(time));
    EXPECT_NEAR(e.healthRatio, c.health, 1e-9) << c.at;
    EXPECT_NEAR(e.timeRatio, 1.0 - c.health, 1e-9) << c.at;
  }
  // Health and turn time follow their ratios between the ranges' ends.
  EXPECT_NEAR(e.startHealth, e.startHealthRange[1], 1e-9);
  EXPECT_NEAR(e.turnTime, e.turnTimeRange[0], 1e-9);

  // Repeated steps stop at the end.
  for (int i = 0; i < 12; ++i) game.click(Member::kMoreTime);
  EXPECT_NEAR(e.timeRatio, 1.0, 1e-9);
  EXPECT_NEAR(e.healthRatio, 0.0, 1e-9);
  // A ratio between tenths stays between them.
  Member::SetTimeSide(*worm, 0.45);
  game.click(Member::kMoreTime);
  EXPECT_NEAR(e.timeRatio, 0.55, 1e-9);
  EXPECT_NEAR(e.healthRatio, 0.45, 1e-9);
  game.click(Member::kMoreHealth);
  EXPECT_NEAR(e.timeRatio, 0.45, 1e-9);

  // Dragging the size knob with the button held moves it in tenths; released, it stays.
  const MenuDriver::ElementView speed = game.element(Member::kSpeedSlider);
  game.pressAt(XAt(speed, 0.1), MidY(speed));
  EXPECT_NEAR(e.sizeRatio, 0.1, 1e-9);
  game.moveTo(XAt(speed, 0.62), MidY(speed));
  EXPECT_NEAR(e.sizeRatio, 0.6, 1e-9);
  EXPECT_NEAR(e.speedRatio, 0.4, 1e-9);
  EXPECT_FLOAT_EQ(worm->GetPersonEigenschaften().size.y, e.size.y);
  EXPECT_DOUBLE_EQ(worm->GetPersonEigenschaften().walkSpeed,
                   e.walkRange[0] + (e.walkRange[1] - e.walkRange[0]) * 0.4);
  game.release();
  game.moveTo(XAt(speed, 0.9), MidY(speed));
  EXPECT_NEAR(e.sizeRatio, 0.6, 1e-9);
}

// Members: an empty slot makes a new member in the first free slot; a name cleared and left
// gets a fresh one.
TEST(TeamManager, MembersAreAddedAndNeverKeepAnEmptyName) {
  MenuDriver game;
  OpenTeams(game);
  game.click(Menu_TeamManager::kAddButton);
  Mannschaft* team = Manager(game).GetSelectedTeam();
  ASSERT_NE(team, nullptr);
  ASSERT_TRUE(EditorShows(game, team));
  // Down to two members for the case.
  while (team->GetWormCount() > 2) team->GetWorm(team->GetWormCount() - 1)->SetTeam(nullptr);
  game.click(Team::kFirstSlot + 3);
  ASSERT_EQ(team->GetWormCount(), 3);
  Worm* third = team->GetWorm(2);
  EXPECT_EQ(Manager(game).GetTeamEditor()->GetSelectedMember(), third);
  ASSERT_TRUE(MemberEditorShows(game, third));
  EXPECT_FALSE(third->GetName().empty());
  EXPECT_NE(third->GetName(), team->GetWorm(0)->GetName());
  EXPECT_NE(third->GetName(), team->GetWorm(1)->GetName());
  EXPECT_EQ(third->GetControl(), team->GetWorm(0)->GetControl());

  Rename(game, Member::kNameButton, third->GetName().size(), u"", Member::kHeadline);
  EXPECT_FALSE(third->GetName().empty());
  // The team's name too.
  Rename(game, Team::kNameButton, team->GetName().size(), u"", Team::kHeadline);
  EXPECT_FALSE(team->GetName().empty());
}

// What is edited is what plays: a battle started after editing fields the team with its
// name, colour and control, and its members with their health, speed and size.
TEST(TeamManager, ABattleAfterEditingPlaysTheEditedTeams) {
  MenuDriver game;
  OpenTeams(game);
  AddTeams(game, 2);
  Mannschaft* team = TeamAt(game, 0);
  game.click(Menu_TeamManager::kFirstRow);
  ASSERT_TRUE(EditorShows(game, team));
  Rename(game, Team::kNameButton, team->GetName().size(), u"Echo", Team::kHeadline);
  game.click(Team::kNextControl);
  Worm* worm = team->GetWorm(0);
  game.click(Team::kFirstSlot);
  ASSERT_TRUE(MemberEditorShows(game, worm));
  for (int i = 0; i < 10; ++i) game.click(Member::kMoreHealth);
  const MenuDriver::ElementView speed = game.element(Member::kSpeedSlider);
  game.clickAt(speed.rect.left, MidY(speed));
  game.click(Menu_TeamManager::kBackButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 10));

  MatchSetup setup;
  setup.teams = {{team, 0, {}}, {TeamAt(game, 1), 0, {}}};
  setup.level = game.scene().GetMenuLevel();
  ASSERT_TRUE(game.scene().StartLevel(setup, true));
  game.step(2);
  const auto& playing = game.roster().PlayingTeams();
  ASSERT_NE(std::find(playing.begin(), playing.end(), team), playing.end());
  EXPECT_EQ(team->GetName(), u"Echo");
  const WormEigenschaften& e = worm->GetEigenschaften();
  EXPECT_DOUBLE_EQ(worm->GetHealth(), e.startHealthRange[1]);
  EXPECT_DOUBLE_EQ(worm->GetPersonEigenschaften().walkSpeed, e.walkRange[1]);
  EXPECT_FLOAT_EQ(worm->GetSize()->x, e.sizeRange[0].x);
  ASSERT_NE(worm->GetControl(), nullptr);
  EXPECT_EQ(worm->GetControl()->GetName(), u"CPU_LEICHT");
}

// Names keep every character a keyboard gives (the roster file's syntax characters, Cyrillic,
// accents, characters beyond the basic plane) across a new start.
TEST(TeamManager, NamesWithTheFilesOwnCharactersAreReadBack) {
  TempDir saved;
  const std::u16string names[] = {u"<\\MANNSCHAFT> <NAME>", u"back\\slash \\", u"Жуки ñ é ü",
                                  u"Rakete \U0001F680"};
  {
    MenuDriver game;
    OpenTeams(game);
    AddTeams(game, 4);
    for (size_t i = 0; i < 4; ++i) {
      TeamAt(game, i)->SetName(names[i]);
      TeamAt(game, i)->GetWorm(0)->SetName(names[3 - i]);
    }
    game.finish();
    for (const auto& entry : std::filesystem::directory_iterator(game.userFolder()))
      std::filesystem::copy_file(entry.path(), saved.Path() / entry.path().filename());
  }
  MenuDriver again(1024, 768, saved.Path());
  ASSERT_EQ(again.roster().Teams().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TeamAt(again, i)->GetName(), names[i]) << i;
    ASSERT_GT(TeamAt(again, i)->GetWormCount(), 0);
    EXPECT_EQ(TeamAt(again, i)->GetWorm(0)->GetName(), names[3 - i]) << i;
  }
}

// Typed names: any character the keyboard gives but `"`, which would end the value in the
// roster file; at most 80 % of the team's field and 65 % of the member's, Backspace working
// at the limit.
TEST(TeamManager, TypedNamesKeepWithinTheirFieldsAndDropQuotes) {
  MenuDriver game;
  OpenTeams(game);
  AddTeams(game, 1);
  Mannschaft* team = TeamAt(game, 0);
  Worm* worm = team->GetWorm(0);
  ASSERT_TRUE(EditorShows(game, team));
  game.click(Team::kFirstSlot);
  ASSERT_TRUE(MemberEditorShows(game, worm));
  Team& editor = *Manager(game).GetTeamEditor();
  Member& memberEditor = *editor.GetMemberEditor();

  Rename(game, Team::kNameButton, team->GetName().size(), u"\"Жуки\" & ü", Team::kHeadline);
  EXPECT_EQ(team->GetName(), u"Жуки & ü");

  struct Case {
    TeamMenu* screen;
    int32_t button, field, elsewhere;
    double room;
    std::function<std::u16string()> name;
  };
  const Case cases[] = {
      {&editor, Team::kNameButton, Team::kNameField, Team::kHeadline, Team::kNameRoom,
       [&] { return team->GetName(); }},
      {&memberEditor, Member::kNameButton, Member::kNameField, Member::kHeadline, Member::kNameRoom,
       [&] { return worm->GetName(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const double room = c.room * game.element(c.field).rect.Width();
    Rename(game, c.button, c.name().size(), std::u16string(60, u'W'), c.elsewhere);
    const std::u16string full = c.name();
    ASSERT_GT(full.size(), 2u);
    ASSERT_LT(full.size(), 60u);
    EXPECT_LT(c.screen->TextWidth(full, kFontTextScaled), room);
    EXPECT_GE(c.screen->TextWidth(full + u"W", kFontTextScaled), room);
    // At the limit Backspace still works, and a narrower letter fits again.
    game.click(c.button);
    game.typeText(u"\bii");
    game.click(c.elsewhere);
    EXPECT_EQ(c.name(), full.substr(0, full.size() - 1) + u"ii");
  }
}
