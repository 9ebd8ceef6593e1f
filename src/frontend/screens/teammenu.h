// What the team manager and its two editors share: the reference layout of the screen, the
// sizes of menu sprites, the sprite look of an element (normal, hover, or the hover fading
// over the normal one, tinted), styled text in a font, and typing into a name.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/menu.h"
#include "frontend/menuresources.h"

class TeamMenu : public Menu {
 public:
  using Menu::Menu;

  // A name typed into a field: a typed `"` would end the value in the roster file, so it
  // never enters a name.
  static bool IsNameCharacter(char16_t c) { return c != u'"' && c >= 0x20; }

 protected:
  // The reference layout on the current screen.
  MenuLayout Layout() const;
  // The sprite's size in reference pixels; the fallback where it is missing.
  static double SpriteWidth(int32_t sprite, double fallback);
  static double SpriteHeight(int32_t sprite, double fallback);
  // The element's sprites (its value1 and value2) as every menu screen draws them, times the
  // fade colour and the tint. Without `hoverLook` only the normal sprite is drawn.
  void DrawElementSprite(GUIElement* element, const Rect& rect, const ColorF& tint, bool hoverLook = true);
  // The text in one of the game's text styles (its ring and shadow as the style says), faded;
  // `colour` replaces the style's colour when given.
  void DrawStyledText(const std::u16string& text, const Rect& area, int32_t font, int32_t style,
                      uint32_t format, const Argb* colour = nullptr);
  // Whether the text in the font is narrower than the width.
  bool TextNarrowerThan(const std::u16string& text, int32_t font, double width) const;
  // The blinking cursor of a name being typed: shown in the first quarter second of every
  // half second of the running clock.
  bool CursorShown() const;
  // The frame's typing applied to a name: characters only while there is room (Shift for
  // capitals), Backspace whatever the room. True when the name changed.
  bool TypeInto(std::u16string& name, const InputState* state, bool roomLeft) const;
};
