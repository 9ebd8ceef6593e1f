// The main page (screen 0): the hub with the campaign, the free game, the team manager,
// help, options, credits and the exit of the program. The exit sits where the other pages
// have their back button, so it asks first: a window in the middle of the page quits, or
// stays (as its close button, a click beside it and Escape do).
#pragma once

#include <vector>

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
    kQuitWindow = 8,
    kQuitHolder = 9,
    kQuitClose = 10,
    kQuitHeadline = 11,
    kQuitText = 12,
    kQuitConfirm = 13,
    kQuitStay = 14,
  };
  static constexpr uint8_t kKeyEscape = 0x01;
  // The first button's text while the pointer is on it.
  static constexpr Argb kCampaignHover = 0xFFF8FF84;

  Menu_Main(int32_t id, MainMenu* scene);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;
  void Activate() override;

  bool IsQuitAsked() const;

  // The screen a button leads to; -1 for the root and the exit button.
  static int32_t TargetOf(int32_t elementId);
  // The entries of MenuSpritesNeu the page draws as it first shows (the question to quit
  // shows later).
  static std::vector<int32_t> FirstSprites();

 private:
  void AskQuit(bool shown);

  GUIElement* m_quitWindow = nullptr;
};
