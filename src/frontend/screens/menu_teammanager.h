// The team manager (screen 2): the roster's teams in a list of at most ten rows, a team added
// or the chosen one deleted, and the chosen team in the team editor on the right, which holds
// the member editor in turn. Every edit acts at once on the worm and team manager's teams and
// worms; the roster file is written when the program ends.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/screens/teammenu.h"

class Mannschaft;
class Menu_TeamManager_Team;

class Menu_TeamManager : public TeamMenu {
 public:
  enum : int32_t {
    kRoot = 78,
    kBackButton = 79,
    kAddButton = 80,
    kDeleteButton = 81,
    kHeadline = 82,
    kListPanel = 83,
    kFirstRow = 84,
    kLastRow = 93,
    kEditorArea = 94,
  };
  static constexpr uint8_t kKeyEscape = 0x01;
  // Rows of the list; a roster of more teams shows its first ten, and no more can be added.
  static constexpr int32_t kRowCapacity = 10;
  // The look of a button that can do nothing now.
  static constexpr Argb kDimmed = 0xB4FFFFFF;
  // Room between two rows of the list, in reference pixels.
  static constexpr double kRowGap = 9.0;

  explicit Menu_TeamManager(MainMenu* scene);
  ~Menu_TeamManager() override;

  // The backdrop, the buttons, the editor's area, the list, then the editors' panels.
  void BuildGUI() override;
  // The list panel and one row per team (up to the capacity), made anew.
  void BuildTeamList();
  // The list is made anew from the roster each time the screen opens; the screen it was
  // opened from is where Back and Escape lead (the free game's or the campaign's set-up, else
  // the main page).
  void Activate() override;
  // Leaving the screen forgets the chosen team.
  void Deactivate() override;
  void Update() override;
  void Render() override;
  bool HitTest(const InputState* state) override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void DrawListRow(GUIElement* element, const GUIRect* rect, const Rect* given) override;

  void OnMouseMove(const InputState* state) override;
  void OnLeftButtonUp(const InputState* state) override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;
  void OnKeyUp(const InputState* state) override;
  void OnKeyHeld(const InputState* state) override;

  Mannschaft* GetSelectedTeam() const { return m_selected; }
  int32_t GetReturnScreen() const { return m_returnTo; }
  Menu_TeamManager_Team* GetTeamEditor() const { return m_teamEditor.get(); }

 private:
  int32_t TeamCount() const;
  Mannschaft* TeamAt(int32_t index) const;
  // The team editor is shown and its hover test finds an element under the pointer.
  bool EditorTakes(const InputState* state);
  void PointerMoved(const InputState* state);
  void GoBack();

  int32_t m_rowCapacity = kRowCapacity;
  GUIElement* m_panel = nullptr;
  Mannschaft* m_selected = nullptr;
  std::unique_ptr<Menu_TeamManager_Team> m_teamEditor;
  bool m_editorSwitchPending = false;
  int32_t m_returnTo = kMain;
};
