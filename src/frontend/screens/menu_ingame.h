// The in-game screen (9): current while a battle is played. It has no elements; it opens the
// pause screen on the pause action and on the battle's pause button, help on the battle's
// help button, and once a round is decided it waits four seconds of real time, has the
// battle book the round and leads to the round-ended or the game-ended screen.
#pragma once

#include "battle/display/leveldisplay.h"
#include "frontend/menu.h"

class Level;

class Menu_Ingame : public Menu, public BattleScreens {
 public:
  static constexpr double kRoundEndDelay = 4.0;
  // The control's pause action, asked for the front end's consumer.
  static constexpr int kPauseAction = 24;
  static constexpr int kPauseConsumer = 1;

  // Registers with the battle's display so that its pause and help buttons reach this
  // screen. Without a Level it only opens the pause screen on the pause action.
  Menu_Ingame(int32_t id, MainMenu* scene, Level* level, LevelDisplay* display);
  ~Menu_Ingame() override;

  // No elements; a begun battle's display is laid out again for the screen size.
  void BuildGUI() override;
  void Update() override;
  // A press of the pause action that is still held when the battle comes back (the key that
  // left the pause) opens no second pause.
  void Activate() override;
  // The battle stands, and the pause (or help) screen follows once this one has faded out.
  // Only while this screen is current: a click on the standing battle opens nothing.
  void OpenPause() override;
  void OpenHelp() override;

  double GetRoundEndDelay() const { return m_roundEndDelay; }

 private:
  Level* m_level;
  LevelDisplay* m_display;
  double m_roundEndDelay = kRoundEndDelay;
  double m_roundEndDelayReload = kRoundEndDelay;
};
