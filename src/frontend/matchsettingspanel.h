// The settings of a match that the free game and the next round both offer: the rules (round
// wins, turn time, gravity, wind), the level's location, surround and typed or random seed,
// and the live preview of its landscape. The screen that owns the panel places its element
// rows, draws them in its own text style from the looks the panel gives, and hands it the
// clicks and keys on them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/fontmanager.h"
#include "engine/graphics/gfxtypes.h"
#include "frontend/menu.h"
#include "frontend/textentry.h"

class APIContext;
class APIGraphics;
class LevelInfo;
class LevelPreview;
class MyGlobals;
class MyLoadScreen;
struct GUIRect;
struct InputState;
struct MatchSetup;

class MatchSettingsPanel {
 public:
  // The settings' bounds and steps.
  static constexpr int32_t kRoundsMin = 1, kRoundsMax = 10;
  static constexpr int32_t kTurnStep = 15, kTurnMin = 15, kTurnMax = 90;
  static constexpr double kGravityStep = 0.2, kGravityMin = 0.2, kGravityMax = 4.0;
  static constexpr double kWindStep = 0.5, kWindMin = 0.0, kWindMax = 4.0;
  static constexpr size_t kSeedLength = 10;
  static constexpr const char16_t* kLevelFile = u"rand_level.lvl";
  static constexpr Argb kLabelGreen = 0xFF46DA3B;
  static constexpr uint8_t kKeyEscape = 0x01;

  // The elements of the rounds row, from its first id.
  enum RoundsElement : int32_t { kRoundsLabel = 0, kRoundsValue, kRoundsMinus, kRoundsPlus, kRoundsCount };
  // The other settings' elements, from their first id.
  enum SettingElement : int32_t {
    kTurnLabel = 0,
    kTurnValue,
    kTurnMinus,
    kTurnPlus,
    kGravityLabel,
    kGravityValue,
    kGravityMinus,
    kGravityPlus,
    kWindLabel,
    kWindValue,
    kWindMinus,
    kWindPlus,
    kLocationLabel,
    kLocationValue,
    kLocationPrev,
    kLocationNext,
    kSurroundLabel,
    kSurroundValue,
    kSurroundPrev,
    kSurroundNext,
    kGenerateFromSeed,
    kSeedLabel,
    kSeedField,
    kSeedEdit,
    kGenerateRandom,
    kSettingCount
  };

  // Where the panel's ids lie on its screen, and how the screen has it behave.
  struct Options {
    int32_t generatorId = -1;  // the "level generator" heading
    int32_t propsId = -1;      // the "level properties" heading
    int32_t roundsId = -1;     // the rounds row's first id; -1: no rounds row
    int32_t settingsId = -1;   // the first id of the other settings
    // An empty seed text stands for a random one: the preview and the start draw one into
    // the field first. Without it an empty text is seed 0.
    bool emptySeedIsRandom = true;
    // Escape ends typing of the seed.
    bool escapeEndsTyping = true;
    // Without the level file the level keeps its defaults; else there is no level.
    bool levelWithoutFile = false;
    // A setting whose name the language does not have shows its text key; else nothing.
    bool settingKeyForMissingName = true;
    // The seed field's text may run over its box.
    bool seedFieldUnclipped = false;
  };

  // How the screen draws one of the panel's elements: the text in the font and format, in
  // the label green when `green`.
  struct Look {
    std::u16string text;
    int32_t font = kFontButton;
    uint32_t format = kDtCenter | kDtVCenter;
    bool green = false;
  };

  // The preview's loading screen is the scene's, shown over the picture drawBackdrop draws;
  // the panel's level is read from the archive.
  MatchSettingsPanel(MyGlobals* globals, APIContext* context, MyLoadScreen* loadScreen,
                     std::function<void()> drawBackdrop, const Options& options);
  ~MatchSettingsPanel();
  MatchSettingsPanel(const MatchSettingsPanel&) = delete;
  MatchSettingsPanel& operator=(const MatchSettingsPanel&) = delete;

  // The element rows in reference pixels of the level screens' backdrop: the two headings,
  // and the settings (the rounds row first when the panel has it).
  std::vector<MenuElementSpec> HeadingRows() const;
  std::vector<MenuElementSpec> SettingRows() const;
  // After the rows are placed: the preview's panel and the seed field's width from the
  // root's corner and the layout's scale; the seed is measured in the font.
  void Place(const GUIRect& root, double scale, APIGraphics* graphics, int font);

  // True when the id is one of the panel's.
  bool Owns(int32_t id) const;
  // A click on one of the panel's elements: a rule steps, the location or surround changes,
  // the preview is rebuilt, the seed field takes the focus. False for an id not the panel's
  // or one that does nothing.
  bool Click(int32_t id);
  // The frame's keys while the seed field has the focus: Escape ends typing (where the
  // options say so), else the typing goes to the seed and Return rebuilds the preview.
  void OnKeyDown(const InputState& state);
  void EndTyping() { m_seedFocus = false; }
  // The look of one of the panel's elements, whose text key is `key`; false for an id not
  // the panel's.
  bool LookOf(int32_t id, const std::u16string& key, Look& look) const;

  void StepLocation(int32_t delta);
  // The rules a game began with (turn time, gravity, wind), and unless it is the
  // campaign's, its location and surround: what its next round offers first.
  void TakeRules(const MatchSetup& game);
  // A level the panel shows in place of its own and whose settings are fixed (a campaign
  // level, built from its seed text): the rule and level elements then do nothing, and the
  // generator heading names the campaign. Null gives the panel its own level back.
  void FixLevel(LevelInfo* level, std::u16string seedText = {});
  LevelInfo* GetFixedLevel() const { return m_fixedLevel; }
  void MakeRandomSeed();
  // The level takes the seed text and its world is built into the preview panel.
  void UpdateLevelPreview();
  // The level with the seed of the field, for a start; null without a level.
  LevelInfo* SeededLevel();
  // The rules and the level into the setup.
  void FillSetup(MatchSetup& setup);

  int32_t GetRounds() const { return m_rounds; }
  int32_t GetTurnTime() const { return m_turnTime; }
  double GetGravity() const { return m_gravity; }
  double GetWind() const { return m_wind; }
  int32_t GetLocation() const { return m_location; }
  const std::u16string& GetSeedText() const { return m_seedText; }
  void SetSeedText(std::u16string text) { m_seedText = std::move(text); }
  bool IsSeedFocused() const { return m_seedFocus; }
  LevelInfo* GetLevelInfo() const { return m_level.get(); }
  LevelPreview* GetPreview() const { return m_preview.get(); }
  // The number of preview builds so far.
  int32_t GetPreviewBuilds() const { return m_previewBuilds; }

 private:
  // The setting element or rounds element the id is, or -1.
  int32_t Setting(int32_t id) const;
  int32_t Rounds(int32_t id) const;
  std::u16string Text(std::u16string_view key) const;
  std::u16string ValueText(int32_t element) const;
  int32_t MeasureSeed(const std::u16string& text) const;

  MyGlobals* m_globals;
  APIContext* m_context;
  MyLoadScreen* m_loadScreen;
  Options m_options;
  std::unique_ptr<LevelInfo> m_level;
  std::unique_ptr<LevelPreview> m_preview;
  std::function<void()> m_drawBackdrop;
  // The seed field's width, the font manager and the font the seed is measured in.
  std::u16string m_seedText = u"2";
  bool m_seedFocus = false;
  TextEntry m_seedEntry;
  int32_t m_seedFieldWidth = 0;
  APIGraphics* m_graphics = nullptr;
  int m_seedFont = -1;
  int32_t m_rounds = 2;
  int32_t m_turnTime = 45;
  double m_gravity = 1.0;
  double m_wind = 1.0;
  int32_t m_location = 0;
  int32_t m_previewBuilds = 0;
  LevelInfo* m_fixedLevel = nullptr;
  std::u16string m_fixedSeed;
};

// The panel's element ids and bounds as constants of a screen whose settings start at id
// `First`: the screen derives from it to name them as its own.
template <int32_t First>
struct MatchSettingsIds {
  static constexpr int32_t kSettings = First;
  static constexpr int32_t kTurnValue = First + MatchSettingsPanel::kTurnValue;
  static constexpr int32_t kTurnMinus = First + MatchSettingsPanel::kTurnMinus;
  static constexpr int32_t kTurnPlus = First + MatchSettingsPanel::kTurnPlus;
  static constexpr int32_t kGravityValue = First + MatchSettingsPanel::kGravityValue;
  static constexpr int32_t kGravityMinus = First + MatchSettingsPanel::kGravityMinus;
  static constexpr int32_t kGravityPlus = First + MatchSettingsPanel::kGravityPlus;
  static constexpr int32_t kWindValue = First + MatchSettingsPanel::kWindValue;
  static constexpr int32_t kWindMinus = First + MatchSettingsPanel::kWindMinus;
  static constexpr int32_t kWindPlus = First + MatchSettingsPanel::kWindPlus;
  static constexpr int32_t kLocationValue = First + MatchSettingsPanel::kLocationValue;
  static constexpr int32_t kLocationPrev = First + MatchSettingsPanel::kLocationPrev;
  static constexpr int32_t kLocationNext = First + MatchSettingsPanel::kLocationNext;
  static constexpr int32_t kSurroundValue = First + MatchSettingsPanel::kSurroundValue;
  static constexpr int32_t kSurroundPrev = First + MatchSettingsPanel::kSurroundPrev;
  static constexpr int32_t kSurroundNext = First + MatchSettingsPanel::kSurroundNext;
  static constexpr int32_t kGenerateFromSeed = First + MatchSettingsPanel::kGenerateFromSeed;
  static constexpr int32_t kSeedField = First + MatchSettingsPanel::kSeedField;
  static constexpr int32_t kSeedEdit = First + MatchSettingsPanel::kSeedEdit;
  static constexpr int32_t kGenerateRandom = First + MatchSettingsPanel::kGenerateRandom;

  static constexpr int32_t kRoundsMin = MatchSettingsPanel::kRoundsMin;
  static constexpr int32_t kRoundsMax = MatchSettingsPanel::kRoundsMax;
  static constexpr int32_t kTurnMin = MatchSettingsPanel::kTurnMin;
  static constexpr int32_t kTurnMax = MatchSettingsPanel::kTurnMax;
  static constexpr double kGravityMin = MatchSettingsPanel::kGravityMin;
  static constexpr double kGravityMax = MatchSettingsPanel::kGravityMax;
  static constexpr double kWindMin = MatchSettingsPanel::kWindMin;
  static constexpr double kWindMax = MatchSettingsPanel::kWindMax;
  static constexpr size_t kSeedLength = MatchSettingsPanel::kSeedLength;
};
