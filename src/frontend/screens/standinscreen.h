// What a screen shows until its own issue builds it: its backdrop, its title and the one
// button that leads back (with Escape doing the same), so that a player who reaches it is
// never stuck. A screen's class derives from this until it gets its own elements.
#pragma once

#include <cstdint>

#include "frontend/menu.h"

class StandInScreen : public Menu {
 public:
  struct Look {
    int32_t rootId = 0;           // the screen's first element id
    int32_t backId = 0;           // the id its back button will have
    int32_t background = -1;      // MenuSpritesNeu index, -1 for none (the battle shows through)
    const char16_t* title = u"";  // language key
    int32_t backSprite = -1;      // MenuSpritesNeu index of the back button (its hover look follows it)
    double backX = 954.0;         // reference position of the back button
    double backY = 16.0;
    int32_t backTo = Menu::kMain;  // screen id, -1 for the previous one
  };

  StandInScreen(int32_t id, MainMenu* scene, const Look& look);

  void BuildGUI() override;
  void DrawElement(GUIElement* element, const GUIRect* rect, const Rect* given) override;
  void OnLeftButtonDown(const InputState* state) override;
  void OnKeyDown(const InputState* state) override;

 protected:
  // Leaving through the back button or Escape; a screen may do more first.
  virtual void GoBack();
  const Look& GetLook() const { return m_look; }

 private:
  Look m_look;
};
