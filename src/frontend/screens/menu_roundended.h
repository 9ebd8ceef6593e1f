// The round-ended screen (10): after a decided round of a game not yet won, over the booked
// battle. It shows the round's outcome and its standouts, and sets up the next round of the
// same game: turn time, gravity, wind, location, surround and seed, with a live preview of
// the landscape. Start plays the next round with the game's teams; back leaves the game for
// the main page. A game's first visit offers the rules the game began with, later visits of
// the same game what was chosen last. A round of the campaign that no team won is played
// again on its level, by the campaign's rules: the screen then shows that level and the
// rules without their buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/matchsettingspanel.h"
#include "frontend/matchsetup.h"
#include "frontend/menu.h"

class Level;
class LevelInfo;
class LevelPreview;
class MyLoadScreen;

class Menu_RoundEnded : public Menu, public MatchSettingsIds<242> {
 public:
  static constexpr int32_t kRoot = 238;
  static constexpr int32_t kBack = 239;
  static constexpr int32_t kGeneratorLabel = 240, kPropsLabel = 241;
  // The match settings from 242 (MatchSettingsIds); the next round has no rounds row.
  static constexpr int32_t kStartLabel = 267, kStart = 268;
  // The band over the statistics shows the round's outcome, the row under it the game's
  // score (the teams' round wins so far).
  static constexpr int32_t kResultLabel = 269, kHeadline = 270;
  static constexpr int32_t kColumn = 271;  // 271 to 274: labels, values, labels, values
  static constexpr Argb kLabelGreen = MatchSettingsPanel::kLabelGreen;

  // The scene's preview loading screen, its list of the game's teams and its battle.
  Menu_RoundEnded(MainMenu* scene, MyLoadScreen* loadScreen, std::vector<MatchTeam>* matchTeams);
  ~Menu_RoundEnded() override;

  void BuildGUI() override;
  // The first visit of the run draws a random seed; every visit builds the preview from the
  // seed text.
  void Activate() override;
  void Update() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  // Typing of the seed while its field has the focus; Return rebuilds the preview and keeps
  // the focus.
  void OnKeyDown(const InputState* state) override;

  void StepLocation(int32_t delta) { m_panel.StepLocation(delta); }
  void MakeRandomSeed() { m_panel.MakeRandomSeed(); }
  void UpdateLevelPreview() { m_panel.UpdateLevelPreview(); }

  int32_t GetTurnTime() const { return m_panel.GetTurnTime(); }
  double GetGravity() const { return m_panel.GetGravity(); }
  double GetWind() const { return m_panel.GetWind(); }
  int32_t GetLocation() const { return m_panel.GetLocation(); }
  const std::u16string& GetSeedText() const { return m_panel.GetSeedText(); }
  bool IsSeedFocused() const { return m_panel.IsSeedFocused(); }
  LevelInfo* GetLevelInfo() const { return m_panel.GetLevelInfo(); }
  // Why the last start did not begin its battle; empty after the next click.
  const std::u16string& GetRefusal() const { return m_refusal; }
  // The campaign level the next round replays; null for a free game.
  LevelInfo* GetFixedLevel() const { return m_panel.GetFixedLevel(); }
  LevelPreview* GetPreview() const { return m_panel.GetPreview(); }

 private:
  void Start();
  // The round's outcome, the game's score and the statistics columns.
  std::u16string ElementText(int32_t id) const;

  std::vector<MatchTeam>* m_matchTeams;
  Level* m_level;
  MatchSettingsPanel m_panel;
  // The rules' buttons and the level's elements shown, or hidden while a campaign level is
  // fixed.
  void ShowSettings(bool shown);

  bool m_previewMade = false;
  // The scene's count of the game whose setup the panel took.
  int32_t m_game = 0;
  std::u16string m_refusal;
  double m_scale = 1.0;
};
