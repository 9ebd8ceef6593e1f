// Typing into a screen's text.
#include "frontend/textentry.h"

#include <cmath>

#include "engine/input/apiinput.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// C0 controls below 0x20, plus DEL and the C1 range 0x7F..0x9F.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

size_t TextEntry::Length(std::u16string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(IsLow(text[i]) && i > 0 && IsHigh(text[i - 1]))) ++n;
  return n;
}

bool TextEntry::RemoveLast(std::u16string& text) {
  if (text.empty()) return false;
  const size_t n = text.size();
  // Two units go only when the last two form a high-low pair. A lone trailing half of either kind
  // is removed alone.
  const bool pair = n >= 2 && IsLow(text[n - 1]) && IsHigh(text[n - 2]);
  text.resize(n - (pair ? 2 : 1));
  return true;
}

uint32_t TextEntry::Type(std::u16string_view typed, std::u16string& text) const {
  uint32_t result = kNothing;
  for (size_t i = 0; i < typed.size();) {
    // One character: a whole pair of surrogates, or one unit (a lone half is dropped).
    size_t units = 1;
    if (IsHigh(typed[i])) {
      if (i + 1 < typed.size() && IsLow(typed[i + 1])) {
        units = 2;
      } else {
        ++i;
        continue;
      }
    } else if (IsLow(typed[i]) || IsControl(typed[i]) || refused.find(typed[i]) != std::u16string::npos) {
      ++i;
      continue;
    }
    // The length check comes before each character, so text already at maxLength takes nothing
    // more.
    if (maxLength > 0 && Length(text) >= maxLength) break;
    std::u16string candidate = text;
    candidate.append(typed.substr(i, units));
    // The width test is made on a copy. A character that does not fit leaves the text unchanged
    // and ends the loop.
    if (maxWidth > 0 && measure && measure(candidate) >= maxWidth) break;
    text.swap(candidate);
    result |= kChanged;
    i += units;
  }
  return result;
}

uint32_t TextEntry::Apply(const InputState& state, std::u16string& text) const {
  uint32_t result = kNothing;
  // Every Backspace in this frame's pressed list removes one character, and all of them run before
  // the typed text is appended.
  for (uint8_t key : state.keyboard.pressed)
    if (key == kKeyBackspace && RemoveLast(text)) result |= kChanged;
  result |= Type(state.typed, text);
  // Submitting is reported independently of any change. The text is left as it is.
  if (state.keyboard.WasKeyPressed(kKeyReturn) || state.keyboard.WasKeyPressed(kKeyNumpadEnter))
    result |= kSubmitted;
  return result;
}

std::u16string TextEntry::WithCursor(const std::u16string& text, bool focus, double seconds) {
  // At 0.6 s, fmod gives 0.1, so the bar is shown. At 0.8 s, fmod gives 0.3, so it is not.
  if (focus && std::fmod(seconds, 0.5) < 0.25) return text + u"|";
  return text;
}
