// The team editor: a panel inside the team manager for the team chosen there. It edits the
// team at once: its name (typed in place), its colour (one of the game's ten, swapped with
// the team that bears it), its control (a person, or the computer at three strengths), shows
// its statistics and its six member slots; a slot chosen shows its member in the member
// editor below, and an empty one makes a new member. The team manager owns it and hands it
// updates, drawing and input; it is never a current screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/screens/teammenu.h"

class Mannschaft;
class Menu_TeamManager;
class Menu_TeamManager_Worm;
class Worm;

class Menu_TeamManager_Team : public TeamMenu {
 public:
  enum : int32_t {
    kRoot = 95,
    kHeadline = 96,
    kColourPanel = 97,
    kPrevColour = 98,
    kNextColour = 99,
    kControlPanel = 100,
    kPrevControl = 101,
    kNextControl = 102,
    kNameField = 103,
    kNameButton = 104,
    kStatsHeadline = 105,
    kStatsLabels = 106,
    kStatsValues = 107,
    kMemberArea = 108,
    kFirstSlot = 109,
    kLastSlot = 114,
    kMembersHeadline = 115,
  };
  static constexpr int32_t kSlotCount = 6;
  // Where the panel's corner lies in the reference layout: on the team manager's editor area.
  static constexpr double kPanelX = 363.0, kPanelY = 58.0;
  // A name is always drawn narrower than this part of its field.
  static constexpr double kNameRoom = 0.8;

  // The controls a team cycles through: the person, then the computer from easy to hard.
  static constexpr const char16_t* kControls[4] = {u"DEFAULT", u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"};

  Menu_TeamManager_Team(int32_t id, MainMenu* scene, Menu_TeamManager* owner);
  ~Menu_TeamManager_Team() override;

  // The team to edit: activates the editor for a team, deactivates it for none.
  void SetTeam(Mannschaft* team);
  Mannschaft* GetTeam() const { return m_team; }
  Worm* GetSelectedMember() const { return m_selectedMember; }
  Menu_TeamManager_Worm* GetMemberEditor() const { return m_memberEditor.get(); }
  bool IsNameEntry() const { return m_nameEntry; }
  // Name entry ends in this editor and in the member editor.
  void EndNameEntry();
  // The team's statistics as the values column shows them, by the language's format.
  std::u16string StatisticsText() const;

  void Deactivate() override;
  void BuildGUI() override;
  void Update() override;
  void Render() override;
  bool HitTest(const InputState* state) override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnMouseMove(const InputState* state) override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;

  // The control after (step 1) or before (step -1) the named one in the cycle; the name
  // itself when it is none of the four.
  static std::u16string CycleControl(const std::u16string& name, int step);

 private:
  // The next (step 1) or previous (-1) of the game's colours, swapped with the first of the
  // roster's first ten teams that bears it.
  void CycleColour(int step);
  void ChooseSlot(int32_t slot);
  // The member editor is shown and its hover test finds an element under the pointer.
  bool MemberEditorTakes(const InputState* state);

  Menu_TeamManager* m_owner;
  Mannschaft* m_team = nullptr;
  Worm* m_selectedMember = nullptr;
  std::unique_ptr<Menu_TeamManager_Worm> m_memberEditor;
  bool m_memberSwitchPending = false;
  bool m_nameEntry = false;
  int m_lastNameEntry = -1;
};
