// Drives the whole game as a player would, headless: the main scene on the null graphics
// device with scripted input, silent sound, a fresh per-user folder, the shipped archive and
// a manual clock (each update is 0.01 s, which is also the tick count's step).
//
//   MenuDriver game;                        // loads everything; the main page shows
//   game.click(Menu_Main::kFreeGameButton); // pointer to the element's centre, press, release
//   ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kFreeGame; }, 10));
//   game.key(kKeyEscape); game.type(u"SEED42");
//   game.roster(), game.unlocks(), game.level() for what the game holds;
//   game.finish();                          // ends as the program ends: files written
//
// A click acts on the element under the pointer (the deepest visible one), so element(id)
// says whether it is shown and where; click(id) fails the test when it is not shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/gfxtypes.h"
#include "frontend/mainmenu.h"
#include "support/engine_run.h"

class GUIElement;
class Level;
class UnlockListe;
class WormManager;

class MenuDriver {
 public:
  // The display of that size (its one mode), in a window; the intro is off. With an earlier
  // run's per-user folder its files are copied in before the scene loads, so the same
  // player's roster is read again (the engine's own files are read before that). With a
  // desktop given, the display is that large and offers every mode size that fits it, and the
  // game starts in the mode of the size asked for.
  explicit MenuDriver(int32_t width = 1024, int32_t height = 768,
                      const std::filesystem::path& playerFiles = {}, platform::Size desktop = {});
  ~MenuDriver();
  MenuDriver(const MenuDriver&) = delete;
  MenuDriver& operator=(const MenuDriver&) = delete;

  // What a screen shows of an element: whether it is there and shown, and where.
  struct ElementView {
    GUIElement* element = nullptr;
    Menu* screen = nullptr;
    bool visible = false;
    Rect rect;
  };
  // The element with that id on the current screen, else on any other visible screen.
  ElementView element(int32_t id) const;
  int32_t currentScreen() const { return m_scene->GetCurrentId(); }
  Menu* screen(int32_t id) const { return m_scene->GetScreen(id); }

  // Updates of 0.01 s each (a frame is drawn every other update, as the main loop caps it).
  void step(int updates = 1);
  // Steps until the predicate holds; false when it still does not after maxUpdates.
  bool runUntil(const std::function<bool()>& predicate, int maxUpdates);
  // The pointer moves there.
  void moveTo(int32_t x, int32_t y);
  // Moves to the element's centre, presses, steps, releases, steps. Fails the test when the
  // element is not shown.
  void click(int32_t id);
  void clickAt(int32_t x, int32_t y);
  // A button pressed there (and left down), and released where the pointer is.
  void pressAt(int32_t x, int32_t y, bool rightButton = false);
  void release(bool rightButton = false);
  // Presses there, holds for the seconds (in updates), releases.
  void holdAt(int32_t x, int32_t y, double seconds, bool rightButton = false);
  // A key (DirectInput code) pressed for one update and released.
  void key(uint8_t code);
  // Letters, digits and blanks, each as its key; upper-case letters with Shift.
  void type(std::u16string_view text);
  // Text as the platform's text input gives it (any character: umlauts, Cyrillic), one
  // message per character, each taken in by an update of its own; '\b' presses Backspace and
  // '\n' Return instead.
  void typeText(std::u16string_view text);

  // The free game as a player starts it, from the main page: the free game's button, with
  // rounds > 0 the round wins set to that, the roster's first `teams` teams into the slots
  // (new teams are made where the roster has fewer), Start. True once a battle runs on the
  // in-game screen.
  bool startFreeGame(int teams = 2, int rounds = 0);

  // The program still runs (nothing ended its main loop).
  bool running() const { return m_run->context.running; }
  // Ends as the program ends: the scene goes (the roster is written), then the engine writes
  // the configuration and the player's files.
  void finish();

  MainMenu& scene() { return *m_scene; }
  APIContext& context() { return m_run->context; }
  MyGlobals& globals() { return *m_run->globals; }
  EngineRun& engine() { return *m_run; }
  WormManager& roster();
  UnlockListe& unlocks();
  Level& level();
  // The per-user folder's file of that name, and the folder.
  std::filesystem::path userFile(const char* name) const;
  std::filesystem::path userFolder() const { return userFile("x").parent_path(); }
  uint64_t updates() const { return m_updates; }

 private:
  void Send(platform::MessageType type);

  std::unique_ptr<EngineRun> m_run;
  std::unique_ptr<MainMenu> m_scene;
  uint64_t m_updates = 0;
  bool m_finished = false;
};
