// The credits (7): a full-screen picture of who and what made the game, in the active
// language, and the way back to the main page.
#pragma once

#include <cstdint>

#include "frontend/menu.h"

class Menu_Credits : public Menu {
 public:
  enum : int32_t { kRoot = 37, kBackButton = 38 };

  explicit Menu_Credits(MainMenu* scene);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  // Escape goes back as the back button does.
  void OnKeyDown(const InputState* state) override;

  // The picture shown now: the active language's own (German, English, Russian, French), the
  // English one for any other.
  int32_t BackdropSprite() const;
};
