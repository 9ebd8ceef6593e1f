// The campaign start (3): the campaign's levels one at a time with a preview of each and a
// lock over those not yet earned, the own team (a person's) and the opponent (the
// computer's) picked with arrows or from a chooser of the roster, and the start, which
// turns the level's team slots into the match's teams, making teams where none was picked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/gfxtypes.h"
#include "frontend/matchsetup.h"
#include "frontend/menu.h"

class DataArchive;
class GUIElement;
class LevelInfo;
class LevelPreview;
class Mannschaft;
class Welt;
struct LevelSources;

class Menu_SinglePlayerStart : public Menu {
 public:
  enum ElementId : int32_t {
    kRoot = 39,
    kStartButton = 40,
    kBackButton = 41,
    kNextLevel = 42,
    kPrevLevel = 43,
    kLevelHeadline = 44,
    kLevelNumber = 45,
    kOwnHeadline = 46,
    kOwnBox = 47,
    kOwnName = 48,
    kOwnNext = 49,
    kOwnPrev = 50,
    kOpponentHeadline = 51,
    kOpponentBox = 52,
    kOpponentName = 53,
    kOpponentNext = 54,
    kOpponentPrev = 55,
    kChooser = 56,
    kChooserHolder = 57,
    kChooserHeadline = 58,
    kChooserClose = 59,
    kChooserEdit = 60,
    kTeamList = 61,
    kFirstTeamRow = 62,
    kNoTeams = 72,
    kNoTeamsHolder = 73,
    kNoTeamsHeadline = 74,
    kNoTeamsText = 75,
    kNoTeamsClose = 76,
    kNoTeamsCreate = 77,
  };
  // The chooser lists the roster's first teams, this many at most.
  static constexpr int32_t kMaxRows = 10;
  static constexpr double kPreviewQuality = 30.0;
  // Every campaign level is built from this seed text, for its preview and its battle.
  static constexpr const char16_t* kLevelSeed = u"0";
  static constexpr const char16_t* kCampaignFile = u"kampagne\\kampagne.kam";
  // The campaign's rules.
  static constexpr int32_t kWinsNeeded = 1;
  static constexpr int32_t kTurnTime = 45;

  // The campaign's levels in the file's order: only the root's values count, each the
  // archive name of a level file; a level file that cannot be read is left out. Empty when
  // the campaign file is missing or names no level that can be read.
  static std::vector<std::unique_ptr<LevelInfo>> ReadCampaign(const DataArchive* archive,
                                                              const LevelSources& sources);

  // Reads the campaign from the scene's archive; the teams of the match are the scene's.
  Menu_SinglePlayerStart(MainMenu* scene, std::vector<MatchTeam>* matchTeams);
  ~Menu_SinglePlayerStart() override;

  void BuildGUI() override;
  // Picks a team of each kind when there is one, builds the preview and the chooser's list.
  void Activate() override;
  void Update() override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void DrawListRow(GUIElement* element, const GUIRect* rect, const Rect* given) override;

  // The roster's teams steered by a person, and those steered by the computer, in roster
  // order. A team whose control is unknown is in neither.
  std::vector<Mannschaft*> GetHumanTeams() const;
  std::vector<Mannschaft*> GetCPUTeams() const;
  // Fills the match's teams from the current level's slots: the own team on the first slot
  // a person steers, the opponent on the first slot the computer steers; a kind not picked
  // is made and joins the roster. A level without both slots makes nothing and leaves the
  // match empty. True when two teams were placed.
  bool PrepareTeams();
  // Starts the current level when it is earned and its teams could be placed; false when
  // nothing started (the screen stays).
  bool StartCampaignLevel();
  void UpdateLevelPreview();
  // The campaign level that winning `level` opens (the one whose key it grants), by its
  // index; -1 when it opens none.
  int32_t LevelOpenedBy(const LevelInfo& level) const;
  // Makes the level of that index the one shown (out of range: nothing changes).
  void SelectLevel(int32_t index);
  void BuildTeamList();
  void UpdateArrowButtons();

  const std::vector<std::unique_ptr<LevelInfo>>& GetLevels() const { return m_levels; }
  // Null when the campaign yielded no level.
  LevelInfo* GetCurrentLevel() const { return m_currentLevel; }
  int32_t GetLevelIndex() const { return m_levelIndex; }
  int32_t GetOwnIndex() const { return m_ownIndex; }
  int32_t GetOpponentIndex() const { return m_opponentIndex; }
  bool IsChoosingOwn() const { return m_choosingOwn; }
  Welt* GetPreviewWorld() const;
  // Whether the current level may be played now.
  bool IsCurrentLevelOpen() const;
  // How often a preview was built (each level step and activation builds one).
  int32_t GetPreviewBuilds() const { return m_previewBuilds; }
  const Rect& GetPreviewRect() const { return m_previewRect; }
  // Why the last start did not begin its battle; empty after the next click.
  const std::u16string& GetRefusal() const { return m_refusal; }

 private:
  void ShowWindow(GUIElement* window, bool shown);
  // The team selected for a kind: the own team or the opponent; null when none is.
  Mannschaft* SelectedTeam(bool own) const;
  bool IsHuman(const Mannschaft& team) const;
  void ChooseRow(int32_t row);
  void StepLevel(int32_t by);
  void DrawCommon(GUIElement* element, const Rect& r, Argb tint);
  void DrawRoot(const Rect& r);
  void DrawText(int32_t font, const std::u16string& text, Rect area, uint32_t format, Argb colour);

  std::vector<MatchTeam>* m_matchTeams;
  std::unique_ptr<LevelPreview> m_preview;
  std::vector<std::unique_ptr<LevelInfo>> m_levels;
  LevelInfo* m_currentLevel = nullptr;
  Rect m_previewRect{0, 0, 0, 0};
  int32_t m_levelIndex = 0;
  int32_t m_ownIndex = -1;
  int32_t m_opponentIndex = -1;
  bool m_choosingOwn = true;
  int32_t m_previewBuilds = 0;
  GUIElement* m_ownBox = nullptr;
  GUIElement* m_ownPrev = nullptr;
  GUIElement* m_ownNext = nullptr;
  GUIElement* m_opponentBox = nullptr;
  GUIElement* m_opponentPrev = nullptr;
  GUIElement* m_opponentNext = nullptr;
  GUIElement* m_chooser = nullptr;
  GUIElement* m_chooserHolder = nullptr;
  GUIElement* m_teamList = nullptr;
  GUIElement* m_noTeams = nullptr;
  GUIElement* m_start = nullptr;
  std::u16string m_refusal;
};
