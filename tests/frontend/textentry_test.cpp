// Typing into a screen's text: limits, Backspace, Return and the characters taken.
#include "frontend/textentry.h"

#include <gtest/gtest.h>

#include "engine/input/apiinput.h"

namespace {

// Builds one frame of input: the typed text, plus each listed key marked held in `keys` and also
// listed in `pressed`.
InputState Frame(std::u16string typed, std::vector<uint8_t> pressed = {}) {
  InputState state;
  state.typed = std::move(typed);
  for (uint8_t key : pressed) {
    state.keyboard.keys[key] = 0x80;
    state.keyboard.pressed.push_back(key);
  }
  return state;
}

TEST(TextEntry, TakesWhatFitsAndDropsTheRest) {
  struct Case {
    const char* what;
    size_t maxLength;
    int32_t maxWidth;  // each character measures 10
    std::u16string refused;
    std::u16string before, typed, after;
    uint32_t result;
  };
  // Each case starts from `before`, applies one frame typing `typed`, and expects `after` and the
  // result code. A limit of 0 means that limit is off. For example, width 35 keeps "ABC" (30)
  // because a fourth letter would measure 40. "Zürich Ёлка" has 11 characters, so the length limit
  // of 10 cuts its last letter.
  const Case cases[] = {
      {"any letters", 10, 0, u"", u"", u"Zürich Ёлка", u"Zürich Ёлк", TextEntry::kChanged},
      {"the count stops it", 4, 0, u"", u"AB", u"CDEF", u"ABCD", TextEntry::kChanged},
      {"full: nothing", 2, 0, u"", u"AB", u"C", u"AB", TextEntry::kNothing},
      {"the width stops it", 0, 35, u"", u"", u"ABCDE", u"ABC", TextEntry::kChanged},
      {"one that does not fit ends the frame", 0, 25, u"", u"A", u"BC", u"AB", TextEntry::kChanged},
      {"control characters", 0, 0, u"", u"", u"A\tB\rC\x7f", u"ABC", TextEntry::kChanged},
      {"refused characters", 0, 0, u"\"", u"", u"a\"b", u"ab", TextEntry::kChanged},
      {"a pair counts once", 2, 0, u"", u"A", u"\U0001F600B", u"A\U0001F600", TextEntry::kChanged},
      {"a lone half is dropped", 0, 0, u"", u"",
       u"A\xD800"
       u"B",
       u"AB", TextEntry::kChanged},
  };
  for (const Case& c : cases) {
    TextEntry entry;
    entry.maxLength = c.maxLength;
    entry.maxWidth = c.maxWidth;
    entry.refused = c.refused;
    // Width is 10 per character as counted by Length, so a surrogate pair measures 10, just like
    // one letter.
    entry.measure = [](const std::u16string& s) { return int32_t(TextEntry::Length(s) * 10); };
    std::u16string text = c.before;
    // These frames press no keys, so only the typed text is applied.
    EXPECT_EQ(entry.Apply(Frame(c.typed), text), c.result) << c.what;
    EXPECT_EQ(text, c.after) << c.what;
  }
}

TEST(TextEntry, BackspaceAndReturn) {
  TextEntry entry;
  entry.maxLength = 10;
  std::u16string text = u"Ab\U0001F600";
  // Backspace takes a whole pair, then a letter; on an empty text it changes nothing.
  EXPECT_EQ(entry.Apply(Frame(u"", {TextEntry::kKeyBackspace}), text), TextEntry::kChanged);
  EXPECT_EQ(text, u"Ab");
  // The second and third presses remove "b" and then "A"; the fourth finds an empty text and
  // reports kNothing.
  EXPECT_EQ(entry.Apply(Frame(u"", {TextEntry::kKeyBackspace}), text), TextEntry::kChanged);
  EXPECT_EQ(entry.Apply(Frame(u"", {TextEntry::kKeyBackspace}), text), TextEntry::kChanged);
  EXPECT_EQ(entry.Apply(Frame(u"", {TextEntry::kKeyBackspace}), text), TextEntry::kNothing);
  EXPECT_EQ(text, u"");
  // Backspace first, then the frame's text: a full text takes a character after a deletion.
  entry.maxLength = 2;
  text = u"XY";
  // "XY" already fills the limit of 2, so "Z" alone would be refused. Backspace is handled first,
  // which removes "Y" and leaves room for "Z".
  EXPECT_EQ(entry.Apply(Frame(u"Z", {TextEntry::kKeyBackspace}), text), TextEntry::kChanged);
  EXPECT_EQ(text, u"XZ");
  // Return and numpad Enter both report kSubmitted and leave the text unchanged.
  EXPECT_EQ(entry.Apply(Frame(u"", {TextEntry::kKeyReturn}), text), TextEntry::kSubmitted);
  EXPECT_EQ(entry.Apply(Frame(u"", {TextEntry::kKeyNumpadEnter}), text), TextEntry::kSubmitted);
  EXPECT_EQ(text, u"XZ");
}

TEST(TextEntry, CursorBlinksTwiceASecondWithTheFocus) {
  // With focus, the cursor bar is appended at 1.1 s and absent at 1.3 s; without focus it is
  // absent even at 1.1 s.
  EXPECT_EQ(TextEntry::WithCursor(u"AB", true, 1.1), u"AB|");
  EXPECT_EQ(TextEntry::WithCursor(u"AB", true, 1.3), u"AB");
  EXPECT_EQ(TextEntry::WithCursor(u"AB", false, 1.1), u"AB");
}

}  // namespace
