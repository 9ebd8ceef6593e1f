/*
 * Checks the platform's text parsing and formatting, its code page conversions, its per-thread
 * random generator and its numeric truncation against fixed cases. The tests share process-wide
 * state: the locale test changes the C locale and sets it back to "C" before it ends, and the
 * random tests seed the calling thread's generator with SRand before they draw. Each case table is
 * built first and then checked in one loop, so a failure message names the input.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/numeric.h"
#include "platform/random.h"

using platform::FormatW;

// The parse skips leading whitespace, takes one sign and stops at the first non-digit, so "1e3"
// gives 1 and "ff" gives 0; values beyond the 32-bit range clamp to INT32_MAX or INT32_MIN instead
// of wrapping.
TEST(Text, WToIReadsLikeTheRuntime) {
  struct Case {
    const char16_t* text;
    int32_t expected;
  } cases[] = {
      {u"12", 12},
      {u"  -7", -7},
      {u"+5", 5},
      {u"12\r", 12},
      {u"1e3", 1},
      {u"true", 0},
      {u"", 0},
      {u"-", 0},
      {u"\t\n 42abc", 42},
      {u"2.000000", 2},
      {u"ff", 0},
      {u"1a", 1},
      {u"2147483647", 2147483647},
      {u"2147483648", 2147483647},
      {u"-2147483648", INT32_MIN},
      {u"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WToI(c.text), c.expected) << platform::U16ToUtf8(c.text);
}

// A comma, a dangling exponent ("1e", "1e+"), a 'd' exponent, "inf", "nan" and hex all end the
// parse at the last valid digit; underflow gives 0.0, while overflow (1e400) gives infinity.
TEST(Text, WToFReadsDecimalNotationOnly) {
  struct Case {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"1,5", 1.0}, {u".5", 0.5},        {u"-1.5e2", -150.0}, {u"12\r", 12.0}, {u"2.000000", 2.0},
      {u"1e", 1.0},  {u"1e+", 1.0},       {u"inf", 0.0},       {u"nan", 0.0},   {u"0x10", 0.0},
      {u"1d3", 1.0}, {u"  +3.25x", 3.25}, {u"", 0.0},          {u"-.", 0.0},    {u"1e-400", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WToF(c.text), c.expected) << platform::U16ToUtf8(c.text);
  EXPECT_TRUE(std::isinf(platform::WToF(u"1e400")));
}

// An optional "0x" prefix is accepted; too many digits saturate at 0xFFFFFFFF, and a minus sign
// negates in unsigned arithmetic, so "-1" also gives 0xFFFFFFFF.
TEST(Text, WToUL16ReadsHexLikeWcstoul) {
  EXPECT_EQ(platform::WToUL16(u"0xFF646464"), 0xFF646464u);
  EXPECT_EQ(platform::WToUL16(u"FF646464"), 0xFF646464u);
  EXPECT_EQ(platform::WToUL16(u"1FFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_EQ(platform::WToUL16(u"zz"), 0u);
  EXPECT_EQ(platform::WToUL16(u"-1"), 0xFFFFFFFFu);
}

// %f prints the exact decimal of the double nearest 1e23, not the shortest form; %+.1f of 2.25, an
// exact tie, rounds to the even digit; a directive with no argument left gives empty text.
TEST(Text, FormatWFollowsTheWideRuntime) {
  struct Case {
    std::u16string got;
    const char16_t* expected;
  } cases[] = {
      {FormatW(u"%f", 2.0), u"2.000000"},
      {FormatW(u"%f", -0.0), u"-0.000000"},
      {FormatW(u"%f", 1.5), u"1.500000"},
      {FormatW(u"%.2f", 3.14159), u"3.14"},
      {FormatW(u"%f", 1e23), u"99999999999999991611392.000000"},
      {FormatW(u"%d", -42), u"-42"},
      {FormatW(u"%x", -1), u"ffffffff"},
      {FormatW(u"%x", 255), u"ff"},
      {FormatW(u"%X", 0xabcu), u"ABC"},
      {FormatW(u"%05d|%-4d|%4d", 42, 7, 7), u"00042|7   |   7"},
      {FormatW(u"%s and %s", u"this", std::u16string(u"that")), u"this and that"},
      {FormatW(u"%c%%", u'x'), u"x%"},
      {FormatW(u"%d %s", 1), u"1 "},
      {FormatW(u"%.3s", u"abcdef"), u"abc"},
      {FormatW(u"%+.1f", 2.25), u"+2.2"},
      {FormatW(u"%e", 12345.0), u"1.234500e+04"},
      {FormatW(u"Runde %d/%d", 2, 5), u"Runde 2/5"},
      {FormatW(u"%02d:%02d", 3, 9), u"03:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Texts from the language table are filled by FormatText, never used as printf formats.
TEST(Text, FormatTextFillsDataTextsSafely) {
  using platform::FormatText;
  struct Case {
    std::u16string got, expected;
  };
  // 300 units, so a filled text is checked at a length far beyond the other cases.
  const std::u16string longName(300, u'W');
  // The sign counts toward a zero-padded width (-3 in %03d gives "-03"), and a value wider than
  // the width is never cut (-12 in %02d).
  const Case cases[] = {
      // The directives a data text may use.
      {FormatText(u"%d / %d", 3, 12), u"3 / 12"},
      {FormatText(u"%s gewinnt!", u"Rot"), u"Rot gewinnt!"},
      {FormatText(u"%d:%02d", 4, 7), u"4:07"},
      {FormatText(u"%d:%02d", 4, 59), u"4:59"},
      {FormatText(u"%02d|%03d|%02d", 123, -3, -12), u"123|-03|-12"},
      {FormatText(u"100%% %s", u"Team"), u"100% Team"},
      {FormatText(u"%s %d\n%s %d", u"Anna", 17, u"Bert", -2), u"Anna 17\nBert -2"},
      {FormatText(u"%s", longName), longName},
      {FormatText(u"ohne Platzhalter", 1, u"x"), u"ohne Platzhalter"},
      {FormatText(u""), u""},
      // Missing or mistyped arguments give empty text in place of the directive.
      {FormatText(u"%s %d", u"Anna"), u"Anna "},
      {FormatText(u"[%s][%d][%02d]"), u"[][][]"},
      {FormatText(u"%d", u"text"), u""},
      {FormatText(u"%d", 2.5), u""},
      {FormatText(u"%s|%s", 42, u'x'), u"42|x"},
      // Hostile texts: any other directive leaves the whole text as it stands.
      {FormatText(u"%n%n%n", 1), u"%n%n%n"},
      {FormatText(u"%999999999d", 1), u"%999999999d"},
      {FormatText(u"%.999999999f", 1.0), u"%.999999999f"},
      {FormatText(u"%*d", 1000000000, 1), u"%*d"},
      {FormatText(u"%s %x", u"Anna", 255), u"%s %x"},
      {FormatText(u"%ls", u"Anna"), u"%ls"},
      {FormatText(u"%010d", 5), u"%010d"},
      {FormatText(u"%00d", 5), u"%00d"},
      {FormatText(u"100%", 1), u"100%"},
      {FormatText(u"%", 1), u"%"},
      {FormatText(u"%0", 1), u"%0"},
      {FormatText(u"%02", 1), u"%02"},
      {FormatText(u"50%\u00fc %d", 1), u"50%\u00fc %d"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Text, FormatWIgnoresTheLocale) {
  // A comma locale must not leak into data files.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
  // If the comma locale is not installed, C.UTF-8 is used instead; the test still passes, but then
  // nothing with a comma decimal point is exercised.
  EXPECT_EQ(FormatW(u"%f", 0.5), u"0.500000");
  EXPECT_EQ(platform::WToF(u"0.5"), 0.5);
  // Restores the default so later tests in the same process do not run under the changed locale.
  std::setlocale(LC_ALL, "C");
}

TEST(Text, CodePageConversions) {
  // Windows-1252 maps 0x80 to the euro sign and 0xE4 to a-umlaut; units it cannot hold become blanks.
  EXPECT_EQ(platform::Cp1252ToU16("\x80\xE4"), u"\u20AC\u00E4");
  EXPECT_EQ(platform::U16ToCp1252(u"\u20AC\u00E4\u0416"), "\x80\xE4 ");
  EXPECT_EQ(platform::Utf8ToU16("H\xC3\x96HE \xF0\x9F\x99\x82"), u"H\u00D6HE \U0001F642");
  EXPECT_EQ(platform::U16ToUtf8(u"H\u00D6HE \U0001F642"), "H\xC3\x96HE \xF0\x9F\x99\x82");
  const uint8_t odd[] = {0x41, 0x00, 0x42};
  // The bytes are read as little-endian pairs; a trailing odd byte is dropped, so three bytes give
  // one unit.
  EXPECT_EQ(platform::Utf16LEToU16(odd, 3), u"A");
  // Only A to Z are lowered; U+00C4 stays as it is.
  EXPECT_EQ(platform::AsciiLower(u"MENU.Prt\u00C4"), u"menu.prt\u00C4");
}

TEST(Random, MatchesTheClassicGeneratorPerThread) {
  platform::SRand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(platform::Rand(), e);
  platform::SRand(0);
  const int fromZero[] = {38, 7719, 21238, 2437, 8855};
  for (int e : fromZero) EXPECT_EQ(platform::Rand(), e);
  // Each thread starts from 1 whatever the main thread did.
  int first = -1;
  // The generator state is per thread: a fresh thread draws 41, the first value after seed 1, even
  // though the main thread was reseeded with 0.
  std::thread([&] { first = platform::Rand(); }).join();
  EXPECT_EQ(first, 41);
  platform::SRand(12345);
  int a = platform::Rand();
  platform::SRand(12345);
  EXPECT_EQ(platform::Rand(), a);
  platform::SRand(0);
  for (int i = 0; i < 1000; ++i) {
    double r = platform::RandFraction();
    ASSERT_GE(r, 0.0);
    // Both ends of the range are allowed, so the check is inclusive on 1.0.
    ASSERT_LE(r, 1.0);
  }
}

TEST(Numeric, TruncationTowardZeroWithADefinedOutOfRange) {
  EXPECT_EQ(platform::TruncToInt(2.9), 2);
  EXPECT_EQ(platform::TruncToInt(-2.9), -2);
  // Just below 2^31 the value is still in range and truncates to INT32_MAX instead of being
  // treated as overflow.
  EXPECT_EQ(platform::TruncToInt(2147483647.5), 2147483647);
  EXPECT_EQ(platform::TruncToInt(NAN), INT32_MIN);
  EXPECT_EQ(platform::TruncToInt(1e10), INT32_MIN);
  EXPECT_EQ(platform::TruncToInt(-INFINITY), INT32_MIN);

  // At and around every edge of the range, and far beyond, both widths give what the
  // range test says: the value toward zero inside, the smallest integer outside.
  auto within32 = [](double v) { return v > -2147483649.0 && v < 2147483648.0 ? int32_t(v) : INT32_MIN; };
  // The upper bound 2^63 is excluded because int64_t cannot hold it; -2^63 also falls outside the
  // strict test but maps to INT64_MIN, the same value.
  auto within64 = [](double v) {
    return v > -9223372036854775808.0 && v < 9223372036854775808.0 ? int64_t(v) : INT64_MIN;
  };
  std::vector<double> values = {0.0,     -0.0,     0.5,       -0.5, 0.999999, -0.999999, 1e-300,
                                -1e-300, INFINITY, -INFINITY, NAN,  -NAN,     1e300,     -1e300};
  for (double edge : {2147483648.0, -2147483649.0, -2147483648.0, 2147483647.0, 9223372036854775808.0,
                      -9223372036854775808.0}) {
    values.push_back(edge);
    // Each edge is tried one ulp toward zero and one ulp away; near 2^63 the spacing is 1024 below
    // and 2048 above, so edge ± 0.5 rounds back to the edge itself.
    values.push_back(std::nextafter(edge, 0.0));
    values.push_back(std::nextafter(edge, edge > 0 ? INFINITY : -INFINITY));
    values.push_back(edge + (edge > 0 ? 0.5 : -0.5));
    values.push_back(edge - (edge > 0 ? 0.5 : -0.5));
  }
  for (double v : values) {
    EXPECT_EQ(platform::TruncToInt(v), within32(v)) << v;
    EXPECT_EQ(platform::TruncToInt64(v), within64(v)) << v;
    // The float overload sees a rounded value: 2147483647.0 becomes 2147483648.0f, which is out of
    // range and must give INT32_MIN.
    EXPECT_EQ(platform::TruncToInt(float(v)), within32(double(float(v)))) << float(v);
  }
}
