// The scene's test battle.
#include "support/menu_battle.h"

#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "objects/persons/mannschaft.h"

bool StartMenuBattle(MainMenu& menu, const std::u16string& opponent, uint32_t seed) {
  MenuBattle* battle = menu.GetBattle();
  // Without a battle or a menu level nothing starts and the result is false.
  if (!battle || !menu.GetMenuLevel()) return false;
  MatchSetup setup;
  for (const Level::TeamEntry& entry : battle->ChooseTeams(opponent)) {
    // Only an entry that carries a control overrides its team's steering.
    if (!entry.control.empty()) entry.team->SetSteuerung(entry.control);
    setup.teams.push_back({entry.team, 0, {}});
  }
  setup.wins = 1;
  setup.turnTime = int32_t(MenuBattle::kRoundTime);
  setup.level = menu.GetMenuLevel();
  // The last argument is true only while no battle has been started yet.
  return menu.StartLevelWith(setup, true, seed, battle->GetBattlesStarted() == 0);
}
