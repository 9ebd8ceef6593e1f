// The member editor: a panel inside the team editor for the member chosen there. It edits the
// worm at once: its name, typed in place, and its build, two sliders that each trade one
// property against another in tenths (turn time against health, speed against size). The
// team editor owns it and hands it updates, drawing and input; it is never a current screen.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/screens/teammenu.h"

class Menu_TeamManager_Team;
class Worm;

class Menu_TeamManager_Worm : public TeamMenu {
 public:
  enum : int32_t {
    kRoot = 116,
    kHeadline = 117,
    kNameField = 118,
    kNameButton = 119,
    kTimeSlider = 120,
    kMoreTime = 121,
    kMoreHealth = 122,
    kSpeedSlider = 123,
    kMoreSpeed = 124,
    kMoreSize = 125,
    kTimeLabel = 126,
    kHealthLabel = 127,
    kSpeedLabel = 128,
    kSizeLabel = 129,
  };
  // Where the panel's corner lies in the reference layout: on the team editor's member area.
  static constexpr double kPanelX = 619.0, kPanelY = 289.0;
  static constexpr Argb kHeadlineColour = 0xFF46DA3B;
  // A name is always drawn narrower than this part of its field.
  static constexpr double kNameRoom = 0.65;

  Menu_TeamManager_Worm(int32_t id, MainMenu* scene, Menu_TeamManager_Team* owner);

  // The member to edit: activates the editor for a worm, deactivates it for none.
  void SetWorm(Worm* worm);
  Worm* GetWorm() const { return m_worm; }
  void Deactivate() override;
  bool IsNameEntry() const { return m_nameEntry; }
  void EndNameEntry() { m_nameEntry = false; }

  void BuildGUI() override;
  void Update() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnMouseMove(const InputState* state) override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;

  // The nearest tenth of where x lies along the slider (0 at its left end, 1 at its right).
  static double RatioAt(const Rect& slider, int32_t x);
  // The sliders' sides: turn time (left) against health (right), speed against size. The
  // left side's ratio is t and the right one's 1 - t; the worm moves and is hit as they say.
  static void SetTimeSide(Worm& worm, double t);
  static void SetSpeedSide(Worm& worm, double t);
  // What the build gives, shown beside a side's label: the turn time added to the game's
  // (in per cent), the start health, the walking speed and the size (the radius it is hit
  // within).
  static std::u16string FigureOf(const Worm& worm, int32_t label);

 private:
  // A click or a drag on a slider at the pointer.
  void SetSliderAt(int32_t id, const GUIElement* slider, int32_t x);

  Menu_TeamManager_Team* m_teamEditor;
  Worm* m_worm = nullptr;
  bool m_nameEntry = false;
  // The name-entry flag at the previous update; unknown before the first.
  int m_lastNameEntry = -1;
};
