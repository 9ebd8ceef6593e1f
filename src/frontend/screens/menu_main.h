// The main page (screen 0): the hub with the campaign, the free game, the team manager,
// help, options, credits and the exit of the program.
#pragma once

#include "frontend/menu.h"

class Menu_Main : public Menu {
 public:
  // Element ids: the backdrop, then the six buttons in their order on the page, then exit.
  enum : int32_t {
    kRoot = 0,
    kCampaignButton = 1,
    kFreeGameButton = 2,
    kTeamsButton = 3,
    kHelpButton = 4,
    kOptionsButton = 5,
    kCreditsButton = 6,
    kExitButton = 7,
  };
  // The first button's text while the pointer is on it.
  static constexpr Argb kCampaignHover = 0xFFF8FF84;

  Menu_Main(int32_t id, MainMenu* scene);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;

  // The screen a button leads to; -1 for the root and the exit button.
  static int32_t TargetOf(int32_t elementId);
};
