// The main scene's battle: the one Level of the run with the battle's display (HUD, team
// panels, weapon store) and its drawing passes. The scene starts it through
// MainMenu::StartLevel; the in-game screen decides what follows a decided round.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/display/leveldisplay.h"
#include "battle/level.h"

class APIContext;
class LevelInfo;
class MyGlobals;
class MyLoadScreen;

class MenuBattle {
 public:
  static constexpr int32_t kTeamCount = 2;
  static constexpr double kRoundTime = 40.0;
  // The second team's control of ChooseTeams for a battle against the computer of middle
  // strength, and for two players at one keyboard.
  static constexpr const char16_t* kOpponent = u"CPU_MITTEL";
  static constexpr const char16_t* kHotSeat = u"DEFAULT";

  MenuBattle(MyGlobals* globals, APIContext* context);
  ~MenuBattle();
  MenuBattle(const MenuBattle&) = delete;
  MenuBattle& operator=(const MenuBattle&) = delete;

  // Builds the level's world (or keeps the one built already, with reuseWorld) and, with two
  // or more teams, places them and begins the round: the display takes the mouse and the
  // camera starts near the first worm. Without teams only the world is built. False, with
  // the reason, when the world or the teams could not be set up.
  bool Start(const LevelInfo& level, uint32_t seed, const std::vector<Level::TeamEntry>& teams, bool newGame,
             MyLoadScreen* loadScreen, bool reuseWorld);
  // The roster's first two teams that field worms, or new teams (kept out of the roster)
  // where it has fewer; the second plays with `opponent`'s control when there is one. For
  // battles set up without the setup screens (tools and tests).
  std::vector<Level::TeamEntry> ChooseTeams(const std::u16string& opponent);
  // One frame of the display and the Level (while a round was begun).
  void Update();
  // The battle's world in depth order (and, for a post effect, in a render extra's key
  // colours), and the display over it.
  void RenderPass();
  bool CoversWholePicture();
  bool RenderForEffect(const std::u16string& name);
  void RenderOverlay();

  Level& GetLevel() { return m_level; }
  LevelDisplay& GetDisplay() { return m_display; }
  // A round was begun (and not yet closed by the front end).
  bool IsRunning() const { return m_started; }
  // The round is over for the display: it lets the mouse go.
  void EndRound();
  const std::u16string& GetError() const { return m_error; }
  int32_t GetBattlesStarted() const { return m_battles; }

 private:
  MyGlobals* m_globals;
  APIContext* m_context;
  Level m_level;
  LevelDisplay m_display;
  std::u16string m_error;
  bool m_started = false;
  int32_t m_battles = 0;
};
