// The free-game setup (4): the rules of a free game (round wins, turn time, gravity, wind),
// its teams (six slots filled from the roster through the team chooser, each with the number
// of worms it brings) and its level (location, surround and seed, shown in a live preview).
// Start hands it all to the main scene, which builds and starts the battle. The scene creates
// the screen once; its settings and the teams chosen last the run (a team deleted from the
// roster meanwhile drops out of its slot).
// The rules, the level and its preview are the match settings panel's; the elements and the
// start are in menu_startgame.cpp, the teams in menu_startgame_teams.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/matchsettingspanel.h"
#include "frontend/matchsetup.h"
#include "frontend/menu.h"

class LevelInfo;
class LevelPreview;
class Mannschaft;
class MyLoadScreen;

class Menu_StartGame : public Menu, public MatchSettingsIds<139> {
 public:
  // Element ids.
  static constexpr int32_t kRoot = 130;
  static constexpr int32_t kBack = 131;
  static constexpr int32_t kGeneratorLabel = 132, kPropsLabel = 133, kTeamsHeadline = 134;
  // The match settings: the rounds row from 135, the others from 139.
  static constexpr int32_t kRoundsLabel = 135;
  static constexpr int32_t kRoundsValue = kRoundsLabel + MatchSettingsPanel::kRoundsValue;
  static constexpr int32_t kRoundsMinus = kRoundsLabel + MatchSettingsPanel::kRoundsMinus;
  static constexpr int32_t kRoundsPlus = kRoundsLabel + MatchSettingsPanel::kRoundsPlus;
  static constexpr int32_t kStartLabel = 164, kStart = 165;
  // Per slot i (0 .. 5): add button, slot panel, count label, count, minus, plus, remove, name.
  static constexpr int32_t kSlotAdd = 166, kSlotPanel = 172, kSlotCountLabel = 178, kSlotCount = 184;
  static constexpr int32_t kSlotMinus = 190, kSlotPlus = 196, kSlotRemove = 202, kSlotName = 208;
  static constexpr int32_t kBubble = 214, kBubbleText = 215;
  static constexpr int32_t kChooser = 216, kChooserHolder = 217, kChooserHeadline = 218;
  static constexpr int32_t kChooserClose = 219, kChooserEditTeams = 220, kTeamList = 221, kTeamRow = 222;
  static constexpr int32_t kNoTeams = 232, kNoTeamsHolder = 233, kNoTeamsHeadline = 234;
  static constexpr int32_t kNoTeamsText = 235, kNoTeamsClose = 236, kNoTeamsCreate = 237;

  static constexpr uint8_t kKeyEscape = 0x01;
  static constexpr int32_t kSlots = 6;
  static constexpr int32_t kMaxRows = 10;
  static constexpr int32_t kNewTeamWorms = 2;
  static constexpr double kWarningSeconds = 5.0;

  // The scene's preview loading screen (shown while a preview is built) and its list of the
  // match's teams, which the start fills with the teams chosen here.
  Menu_StartGame(MainMenu* scene, MyLoadScreen* loadScreen, std::vector<MatchTeam>* matchTeams);
  ~Menu_StartGame() override;

  void BuildGUI() override;
  // Keeps the teams chosen that the roster still has, hides the bubble, lists the roster
  // in the chooser and builds the preview (with a new random seed the first time).
  void Activate() override;
  void Update() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void DrawListRow(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  // Typing of the seed while its field has the focus; Return rebuilds the preview. Escape
  // ends typing, or leads back.
  void OnKeyDown(const InputState* state) override;

  // The team half.
  //
  // Shows exactly the slots below the number of match teams.
  void EnableRows();
  // The chooser's rows: the roster's first ten teams.
  void BuildTeamList();

  // The level half.
  //
  // The location moves by delta (0 random, k the catalogue's setting k - 1); a change
  // rebuilds the preview.
  void StepLocation(int32_t delta) { m_panel.StepLocation(delta); }
  void MakeRandomSeed() { m_panel.MakeRandomSeed(); }
  // The level takes the seed text (a random one for an empty text) and its world is built
  // into the preview panel.
  void UpdateLevelPreview() { m_panel.UpdateLevelPreview(); }

  int32_t GetRounds() const { return m_panel.GetRounds(); }
  int32_t GetTurnTime() const { return m_panel.GetTurnTime(); }
  double GetGravity() const { return m_panel.GetGravity(); }
  double GetWind() const { return m_panel.GetWind(); }
  int32_t GetLocation() const { return m_panel.GetLocation(); }
  const std::u16string& GetSeedText() const { return m_panel.GetSeedText(); }
  // The seed text as if typed whole (without the field's limits).
  void SetSeedText(std::u16string text) { m_panel.SetSeedText(std::move(text)); }
  bool IsSeedFocused() const { return m_panel.IsSeedFocused(); }
  int32_t GetChosenSlot() const { return m_chosenSlot; }
  double GetWarningTime() const { return m_warningTime; }
  const std::u16string& GetBubbleText() const { return m_bubbleText; }
  LevelInfo* GetLevelInfo() const { return m_panel.GetLevelInfo(); }
  LevelPreview* GetPreview() const { return m_panel.GetPreview(); }
  const std::vector<MatchTeam>& GetMatchTeams() const { return *m_matchTeams; }
  // The number of preview builds so far.
  int32_t GetPreviewBuilds() const { return m_panel.GetPreviewBuilds(); }

 private:
  // Clicks on the team half; true when the id was one of its.
  bool ClickTeams(int32_t id);
  void Start();
  // Opens the chooser, or the window that says there are no teams, for slot i.
  void OpenChooser(int32_t slot);
  void CloseChooser();
  void ChooseTeam(int32_t row);
  // The most worms slot i may bring: its team's members, at most the game's maximum.
  int32_t MaxWorms(int32_t slot) const;
  bool IsInMatch(const Mannschaft* team) const;
  // Drops the chosen teams the roster no longer has; a slot brings no more worms than its
  // team has members now.
  void KeepRosterTeams();
  // Draws the element's text in the font and format, in the third text style (or the given
  // first colour), with its halo and shadow passes.
  void DrawStyledText(const std::u16string& text, Rect area, int32_t font, uint32_t format,
                      const Argb* colour = nullptr, float alphaFactor = 1.0f);
  // The sprite with the hover cross-fade, tinted.
  void DrawElementSprite(GUIElement* element, const Rect& r, const ColorF& tint, bool crossFade);
  // The team's control icons: human or computer, and the computer's strength badge (-1 for
  // none).
  void ControlIcons(const Mannschaft& team, int32_t& icon, int32_t& icon2, int32_t& badge) const;
  static Argb TeamColour(const Mannschaft& team);
  void ShowBubble(bool shown);
  // The text as it fits the width in the font: cut with an ellipsis where it is wider.
  std::u16string FitToWidth(const std::u16string& text, int32_t width, int32_t font) const;

  std::vector<MatchTeam>* m_sceneTeams;
  // The teams chosen, in slot order.
  std::vector<MatchTeam> m_chosenTeams;
  std::vector<MatchTeam>* m_matchTeams;
  MatchSettingsPanel m_panel;
  // Per slot: panel, remove button, name label.
  GUIElement* m_slotPanels[kSlots] = {};
  GUIElement* m_slotRemoves[kSlots] = {};
  GUIElement* m_slotNames[kSlots] = {};
  GUIElement* m_chooser = nullptr;
  GUIElement* m_listHolder = nullptr;
  GUIElement* m_listPanel = nullptr;
  int32_t m_chosenSlot = -1;
  GUIElement* m_noTeams = nullptr;
  GUIElement* m_noTeamsHolder = nullptr;
  GUIElement* m_bubble = nullptr;
  double m_warningTime = 0.0;
  // What the bubble says: empty for the call for two teams, else why the battle did not
  // begin.
  std::u16string m_bubbleText;
};
