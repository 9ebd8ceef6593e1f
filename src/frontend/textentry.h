// Typing into a text of a screen: the text the keyboard gave this frame (any character the
// platform composes: umlauts, Cyrillic, accents) is appended while the text keeps within its
// limits, Backspace takes the last character away and Return or Enter hands the text in.
// The screen owns the text and its focus; this only edits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct InputState;

class TextEntry {
 public:
  static constexpr uint8_t kKeyBackspace = 0x0E;
  static constexpr uint8_t kKeyReturn = 0x1C;
  static constexpr uint8_t kKeyNumpadEnter = 0x9C;
  // What a frame's typing did, as bits.
  enum Result : uint32_t { kNothing = 0, kChanged = 1, kSubmitted = 2 };

  // At most this many characters (a character outside the basic plane counts once); 0: no
  // limit.
  size_t maxLength = 0;
  // With a measure: a character is taken only when the text with it measures narrower than
  // this; 0: no limit.
  int32_t maxWidth = 0;
  // The drawn width of a text in the field's font.
  std::function<int32_t(const std::u16string&)> measure;
  // Characters never taken (a name's quotes would break the file it is stored in).
  std::u16string refused;

  // The frame's Backspace presses, then its typed text, character by character until one
  // does not fit (the rest of the frame's text is dropped with it). Control characters are
  // never taken.
  uint32_t Apply(const InputState& state, std::u16string& text) const;
  // The same for a text given directly (what Apply takes from the frame).
  uint32_t Type(std::u16string_view typed, std::u16string& text) const;

  // Characters, a pair of surrogates counting as one.
  static size_t Length(std::u16string_view text);
  // Removes the last character (both halves of a pair); false when the text is empty.
  static bool RemoveLast(std::u16string& text);
  // The text as a field shows it: with a bar after it in the first quarter of every half
  // second while the field has the focus.
  static std::u16string WithCursor(const std::u16string& text, bool focus, double seconds);
};
