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

  // What a typed name never takes: a `"` would end the value in the roster file.
  static constexpr const char16_t* kRefusedInNames = u"\"";

  // The drawn width of the text in one of the screen's fonts.
  int32_t TextWidth(const std::u16string& text, int32_t font) const;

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
  // A name being typed that has no room for one more character is shown in this colour, so
  // that the player sees why typing stops.
  static constexpr Argb kFullNameColour = 0xFFFFA040;
  // Whether the name fills its field: one more character would not be taken.
  bool IsNameFull(const std::u16string& name, int32_t fieldWidth, double room) const;
  // The blinking cursor of a name being typed: shown in the first quarter second of every
  // half second of the running clock.
  bool CursorShown() const;
  // The frame's typing applied to a name in a field of that width: Backspace, then the typed
  // characters while the name stays narrower than `room` of the field. True when it changed.
  bool TypeInto(std::u16string& name, const InputState* state, int32_t fieldWidth, double room) const;
};
