// The round-ended screen (10): after a decided round of a game not yet won, over the booked
// battle. It shows the round's outcome and its standouts, and sets up the next round of the
// same game: turn time, gravity, wind, location, surround and seed, with a live preview of
// the landscape. Start plays the next round with the game's teams; back leaves the game for
// the main page. Its settings, seed and preview last the whole run: each later visit offers
// what was chosen last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/matchsetup.h"
#include "frontend/menu.h"
#include "frontend/textentry.h"

class Level;
class LevelInfo;
class LevelPreview;
class MyLoadScreen;

class Menu_RoundEnded : public Menu {
 public:
  static constexpr int32_t kRoot = 238;
  static constexpr int32_t kBack = 239;
  static constexpr int32_t kPropsLabel = 241;
  static constexpr int32_t kTurnValue = 243, kTurnMinus = 244, kTurnPlus = 245;
  static constexpr int32_t kGravityValue = 247, kGravityMinus = 248, kGravityPlus = 249;
  static constexpr int32_t kWindValue = 251, kWindMinus = 252, kWindPlus = 253;
  static constexpr int32_t kLocationValue = 255, kLocationPrev = 256, kLocationNext = 257;
  static constexpr int32_t kSurroundValue = 259, kSurroundPrev = 260, kSurroundNext = 261;
  static constexpr int32_t kGenerateFromSeed = 262;
  static constexpr int32_t kSeedField = 264, kSeedEdit = 265;
  static constexpr int32_t kGenerateRandom = 266;
  static constexpr int32_t kStart = 268;
  static constexpr int32_t kHeadline = 270;
  static constexpr int32_t kColumn = 271;  // 271 to 274: labels, values, labels, values
  static constexpr Argb kLabelGreen = 0xFF46DA3B;

  static constexpr int32_t kTurnStep = 15, kTurnMin = 15, kTurnMax = 90;
  static constexpr double kGravityStep = 0.2, kGravityMin = 0.2, kGravityMax = 4.0;
  static constexpr double kWindStep = 0.5, kWindMin = 0.0, kWindMax = 4.0;
  static constexpr size_t kSeedLength = 10;
  static constexpr const char16_t* kLevelFile = u"rand_level.lvl";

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

  void StepLocation(int32_t delta);
  void MakeRandomSeed();
  void UpdateLevelPreview();

  int32_t GetTurnTime() const { return m_turnTime; }
  double GetGravity() const { return m_gravity; }
  double GetWind() const { return m_wind; }
  int32_t GetLocation() const { return m_location; }
  const std::u16string& GetSeedText() const { return m_seedText; }
  bool IsSeedFocused() const { return m_seedFocus; }
  LevelInfo* GetLevelInfo() const { return m_levelInfo.get(); }
  LevelPreview* GetPreview() const { return m_preview.get(); }

 private:
  void Start();
  std::u16string ElementText(int32_t id) const;
  int32_t MeasureSeed(const std::u16string& text) const;

  MyLoadScreen* m_loadScreen;
  std::vector<MatchTeam>* m_matchTeams;
  Level* m_level;
  std::unique_ptr<LevelInfo> m_levelInfo;
  std::unique_ptr<LevelPreview> m_preview;
  std::u16string m_seedText = u"2";
  TextEntry m_seedEntry;
  bool m_seedFocus = false;
  bool m_previewMade = false;
  int32_t m_winsForStart = 2;
  int32_t m_turnTime = 45;
  double m_gravity = 1.0;
  double m_wind = 1.0;
  int32_t m_location = 0;
  double m_scale = 1.0;
};
