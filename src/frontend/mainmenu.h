// The one top-level scene of the program. Behind the loading screen it loads every data file
// of the game, the menus' sprites and sounds; it owns the battle, the eleven menu screens and
// the teams of the next match; each frame it updates every screen, and the battle while a
// battle screen (8 to 11) is current; it draws the battle only behind those screens, through
// the post-effect chain when effects are active, and the menus over it; it switches screens,
// starts battles for the setup screens, plays the title and in-game songs, and turns a held
// click on empty space into an explosion (left) or a stamped object (right) in the world of
// the last loaded level. It writes the roster of teams back when the player changes it, and
// at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/gfxtypes.h"
#include "engine/gui/guidrawklasse.h"
#include "engine/input/apiinput.h"
#include "frontend/matchsetup.h"
#include "frontend/menu.h"
#include "posteffects/posteffectscene.h"

class APIContext;
class Level;
class LevelInfo;
class LevelSetting;
class MenuBattle;
class MyGlobals;
class MyLoadScreen;
class SoundSet;
class TexturPart;
class Welt;

class MainMenu : public GUIDrawKlasse, public MyControl, public MenuOwner, public PostEffectScene {
 public:
  // The clear colour where no screen draws.
  static constexpr Argb kBackground = 0xFF646464;
  // Random picks of a song at most, should they keep landing on one that cannot be loaded.
  static constexpr int kMaxSongPicks = 64;
  static constexpr const char16_t* kMenuLevel = u"mainmenu.lvl";
  // A held click shorter than this sets nothing off.
  static constexpr double kMinHold = 0.075;
  static constexpr int32_t kScreenCount = 11;
  // Passes between two looks at whether the roster changed (a tenth of a second at the
  // 0.01 s step): a look writes the whole roster out to compare it, about a millisecond for
  // ten teams, too much for every pass.
  static constexpr int kRosterCheckPasses = 10;
  // Frames a second the splash shows at most while the steps come faster.
  static constexpr uint64_t kSplashRate = 60;

  // Registers with the input manager and loads everything behind the splash screen, one
  // frame per step, with the description of "mainmenu.lvl"; then builds the screens and
  // shows the main page. The title songs start with the first pass. Without a context the process-wide one is
  // used. A quit asked for during loading stops it; the half-loaded scene is not to be run.
  explicit MainMenu(MyGlobals* globals, APIContext* context = nullptr);
  // Starts reading the pictures of the loading screen the menu opens with (see
  // MyLoadScreen::ReadPicturesAhead), for a start that has its settings and its archive but no
  // window yet: they are read while the window and the graphics device are made, and the menu's
  // loading screen, made later over the same images, finds them read. Without a context the
  // process-wide one is used.
  static void ReadLoadingPicturesAhead(MyGlobals* globals, APIContext* context = nullptr);
  // Deletes the screens and writes the roster of teams ("teams.man").
  ~MainMenu() override;
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  // Once per pass of the main loop: every screen, the battle behind a battle screen, and
  // the time a click has been held.
  void Update();
  // Grey, the battle behind a battle screen, its display, then every screen.
  void Render();
  // After every pass not skipped for a lost device: pauses the song while the window is
  // inactive, resumes it on return, and starts a random song of the current kind when none
  // is playing.
  void UpdateMusic();

  // Creates the screens (once) and builds every screen's elements for the current screen
  // size; run again after a change of resolution.
  void BuildMenus();
  // Makes the screen with that id current (-1: the previous one), activating it; a screen
  // left by the switch is deactivated. An id no screen has keeps the current screen.
  void SwitchMenu(int32_t id) override;
  // The battle takes input and runs, or stands; the camera follows suit.
  void SetLevelRunning(bool running);
  // Starts a battle (a new game, or the next round of the game with the same play order)
  // from a setup screen and switches to the in-game screen with the in-game songs. The
  // caller keeps the setup. False when the world could not be built or the teams not placed
  // (fewer than two, or no room for their worms); the screen stays then.
  bool StartLevel(MatchSetup& setup, bool newGame);
  // The in-game songs or the title songs; nothing when that kind plays already.
  void StartSong(bool inGame);

  bool IsLevelActive() const { return m_currentId >= Menu::kPause && m_currentId <= Menu::kGameEnded; }
  int32_t GetCurrentId() const { return m_currentId; }
  APIContext* GetContext() const { return m_context; }
  MyGlobals* GetGlobals() const { return m_globals; }
  int32_t GetPreviousId() const { return m_previousId; }
  Level& GetLevel();
  // The battle with its display; null only when the scene was stopped while loading.
  MenuBattle* GetBattle() const { return m_battle.get(); }
  Menu* GetScreen(int32_t id) const;
  Menu* GetCurrentScreen() const { return GetScreen(m_currentId); }
  const std::vector<std::unique_ptr<Menu>>& Screens() const { return m_screens; }
  std::vector<MatchTeam>& GetMatchTeams() { return m_matchTeams; }
  // The setup the running game (or the last one) began with: its rules, its level and
  // whether it is the campaign's (without its teams, which the match list holds). A count that grows with
  // every new game tells one game's setup from the next.
  const MatchSetup& GetGameSetup() const { return m_gameSetup; }
  int32_t GetGameCount() const { return m_gameCount; }
  // The setting of the level last started; null before any.
  const LevelSetting* GetCurrentSetting() const { return m_currentSetting; }
  // The six menu fonts every screen draws with (-1 each before they are made).
  const int* MenuFonts() const { return m_menuFonts; }
  bool IsInGameMusic() const { return m_inGameMusic; }

  // The loading screens of the start, of a battle start and of level previews.
  MyLoadScreen* SplashScreen() const { return m_splashScreen.get(); }
  MyLoadScreen* StartScreen() const { return m_startScreen.get(); }
  MyLoadScreen* PreviewScreen() const { return m_previewScreen.get(); }
  // The description of "mainmenu.lvl"; null when it could not be read.
  LevelInfo* GetMenuLevel() const { return m_levelInfo.get(); }
  // The world of the last loaded level, where held clicks set things off. Until a level has
  // been loaded it is the menu level's, built here behind the start's loading screen on this
  // first need. Null when none could be built.
  Welt* GetMenuWorld();

  // StartLevel with the battle's draws seeded apart from the level, and with reuseWorld the
  // world of the level last loaded kept when it was built (the menu level's): for tools and
  // tests that play battles without the setup screens.
  bool StartLevelWith(MatchSetup& setup, bool newGame, uint32_t seed, bool reuseWorld);

  // The hold of a click on empty space.
  bool IsLeftHeld() const { return m_leftHeld; }
  bool IsRightHeld() const { return m_rightHeld; }
  double GetHoldTime() const { return m_holdTime; }
  // The explosion a left click held `hold` seconds sets off: its radius.
  static double ClickRadius(double hold);

  void OnMouseMove(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnLeftButtonUp(const InputState* state) override;
  void OnRightButtonDown(const InputState* state) override;
  void OnRightButtonUp(const InputState* state) override;

  // The battle in the post-effect chain.
  void RenderPass() override;
  bool CoversWholePicture() override;
  bool RenderForEffect(const std::u16string& name) override;

 private:
  // Loads a random song of the current kind, rewinds, plays it and applies the music
  // volume. When no song of the kind can be loaded the kind stays silent for the run.
  void StartRandomSong();
  // The level's world and, with teams, its begun round (`started`): the battle's start up to
  // the screen switch. False when the world could not be built or the teams not placed.
  bool LoadLevel(MatchSetup& setup, bool newGame, uint32_t seed, bool reuseWorld, bool* started);
  // A button went down: true when a screen took it; every screen hears of it.
  bool OfferClick(const InputState* state, bool left);
  // A click on empty space arms the hold, except over a battle, over the options opened from
  // the pause, and over a screen opened from a battle screen (its battle only stands).
  bool MayArmHold() const;
  // Where the camera last put the pointer in the battle's world.
  Vector2 CursorPoint() const;
  void Blast(const InputState* state);
  void Stamp(const InputState* state);
  // Writes the roster of teams when the player changed it (see Update).
  void KeepRoster();
  void LoadSceneResources();
  void LoadDataFiles();
  // One loading step: the splash screen draws a frame and its progress grows by one; a quit
  // asked for meanwhile is noted, and the loading stops at the next step.
  void Step();
  bool Quitting();

  MyGlobals* m_globals;
  std::unique_ptr<MenuBattle> m_battle;
  std::vector<MatchTeam> m_matchTeams;
  MatchSetup m_gameSetup;
  int32_t m_gameCount = 0;
  std::vector<const TexturPart*> m_sceneSprites;
  std::vector<SoundSet*> m_explosionSounds;
  std::unique_ptr<MyLoadScreen> m_splashScreen;
  std::unique_ptr<MyLoadScreen> m_startScreen;
  std::unique_ptr<MyLoadScreen> m_previewScreen;
  int32_t m_currentId = 0;
  // Frames drawn in a row with the battle standing (see Render).
  uint32_t m_standingFrames = 0;
  // The frame timer's real total when the last frame of a running battle went through the
  // effects; negative after any other frame. The time between two such frames is what the
  // effects' step-down is told.
  double m_effectFrameAt = -1.0;
  // The time that frame took to make (its pass from the frame timer's tick to the present).
  double m_effectFrameBusy = 0.0;
  int32_t m_previousId = 0;
  std::vector<std::unique_ptr<Menu>> m_screens;
  double m_holdTime = 0.0;
  bool m_leftHeld = false;
  bool m_rightHeld = false;
  const LevelSetting* m_currentSetting = nullptr;
  bool m_inGameMusic = false;
  // A level's world was built (the menu level's is built on first need).
  bool m_worldLoaded = false;
  int m_menuFonts[kMenuFontCount] = {-1, -1, -1, -1, -1, -1};
  std::unique_ptr<LevelInfo> m_levelInfo;
  // The splash's frames: how many, and the counter when the last was drawn.
  int32_t m_splashFrames = 0;
  uint64_t m_lastSplashFrame = 0;
  // A quit came during loading: what is left is not loaded, and the scene never runs.
  bool m_quitting = false;
  // Passes since the roster was last compared with its file.
  int m_rosterPasses = 0;
  // Per kind (title, in-game): no song of it could be loaded.
  bool m_silent[2] = {false, false};
};
