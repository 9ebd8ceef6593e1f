// The menu driver's way into a battle: the free game, as a player starts it.
#include <memory>

#include "e2e/menudriver.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_startgame.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"

// Adds new teams until the roster holds at least `teams` or has no default worm. Returns false
// unless the main page is current.
bool MenuDriver::startFreeGame(int teams, int rounds) {
  WormManager& manager = roster();
  while (int(manager.Teams().size()) < teams && manager.GetDefaultWorm())
    manager.AddTeam(std::make_unique<Mannschaft>(manager, true));
  if (currentScreen() != Menu::kMain) return false;
  click(Menu_Main::kFreeGameButton);
  if (!runUntil([&] { return currentScreen() == Menu::kFreeGame; }, 10)) return false;
  if (rounds > 0) {
    auto* setup = static_cast<Menu_StartGame*>(m_scene->GetScreen(Menu::kFreeGame));
    // At most kRoundsMax clicks, stopping as soon as the rounds match.
    for (int i = 0; i < Menu_StartGame::kRoundsMax && setup->GetRounds() != rounds; ++i)
      click(setup->GetRounds() < rounds ? Menu_StartGame::kRoundsPlus : Menu_StartGame::kRoundsMinus);
  }
  // For each slot i, the slot's add button, then team row i.
  for (int i = 0; i < teams; ++i) {
    click(Menu_StartGame::kSlotAdd + i);
    click(Menu_StartGame::kTeamRow + i);
  }
  click(Menu_StartGame::kStart);
  // Waits up to 20 updates for the in-game screen with a running battle.
  return runUntil([&] { return currentScreen() == Menu::kIngame && m_scene->GetBattle()->IsRunning(); }, 20);
}
