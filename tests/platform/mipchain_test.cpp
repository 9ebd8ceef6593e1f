#include "platform/mipchain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using platform::HalveLevel;

TEST(HalveLevel, AveragesEachRowPairThenTheTwoRoundingHalfUpChannelByChannel) {
  struct Case {
    const char* name;
    uint32_t a, b, c, d;  // the 2 x 2 block: a b over c d
    uint32_t expected;
  } cases[] = {
      {"equal pixels stay", 0x80FF1020, 0x80FF1020, 0x80FF1020, 0x80FF1020, 0x80FF1020},
      // (0 + 1) / 2 rounds up to 1, and (1 + 0) / 2 again: a plain mean of four would give 0.
      {"rounding of the row pairs", 0x00000001, 0x00000000, 0x00000000, 0x00000000, 0x00000001},
      // Rows first: 1 1 over 0 2 gives row means 1 and 1, so 1; columns first would give
      // 1 and 2, so 2.
      {"rows before columns", 0x00000001, 0x00000001, 0x00000000, 0x00000002, 0x00000001},
      // Bytes never carry or borrow into their neighbours.
      {"channels apart", 0xFF00FF00, 0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0x80808080},
      {"full and empty", 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0x00000000, 0x80808080},
      {"white beside nothing", 0xFFFFFFFF, 0x00000000, 0x00000000, 0x00000000, 0x40404040},
  };
  for (const Case& c : cases) {
    const uint32_t block[4] = {c.a, c.b, c.c, c.d};
    uint32_t out = 0;
    HalveLevel(block, 2, 2, 2, &out);
    EXPECT_EQ(out, c.expected) << c.name << std::hex << " got " << out;
  }
}

TEST(HalveLevel, ReadsRowsByTheirPitchAndPairsASideOfOneWithItself) {
  // 4 x 2 pixels in rows 6 apart; the two words after each row are not the picture's.
  const uint32_t wide[12] = {0x10, 0x30, 0x00, 0x02, 0xEEEE, 0xEEEE,  //
                             0x10, 0x10, 0x04, 0x04, 0xEEEE, 0xEEEE};
  std::vector<uint32_t> out(2, 0);
  HalveLevel(wide, 4, 2, 6, out.data());
  EXPECT_EQ(out, (std::vector<uint32_t>{0x18, 0x03}));

  // One column: each pixel of a row pair is its own partner, so only rows are averaged.
  const uint32_t column[4] = {0x00, 0x0A, 0xFF, 0x01};
  out.assign(2, 0);
  HalveLevel(column, 1, 4, 1, out.data());
  EXPECT_EQ(out, (std::vector<uint32_t>{0x05, 0x80}));

  // One row: only the pairs along it.
  const uint32_t row[4] = {0x01, 0x02, 0x7F, 0x80};
  out.assign(2, 0);
  HalveLevel(row, 4, 1, 4, out.data());
  EXPECT_EQ(out, (std::vector<uint32_t>{0x02, 0x80}));

  // One pixel stays itself.
  const uint32_t one = 0xDEADBEEF;
  uint32_t single = 0;
  HalveLevel(&one, 1, 1, 1, &single);
  EXPECT_EQ(single, one);
}

TEST(ShrunkArea, HoldsEveryPixelOfEachLevelThatAChangeInsideTheAreaReaches) {
  // Whole chains made before and after the area's pixels change: every pixel of a level that
  // differs lies in ShrunkArea of that level, which is no wider than the halvings make it.
  struct Case {
    const char* name;
    int32_t width, height;
    platform::Rect area;
    std::vector<platform::Rect> levels;  // expected from level 1 on
  } cases[] = {
      {"inside", 16, 16, {5, 6, 9, 7}, {{2, 3, 5, 4}, {1, 1, 3, 2}, {0, 0, 2, 1}, {0, 0, 1, 1}}},
      {"the top-left pixel", 16, 16, {0, 0, 1, 1}, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
      {"the bottom-right corner",
       16,
       16,
       {13, 14, 16, 16},
       {{6, 7, 8, 8}, {3, 3, 4, 4}, {1, 1, 2, 2}, {0, 0, 1, 1}}},
      {"a right edge of a flat picture",
       16,
       4,
       {15, 1, 16, 3},
       {{7, 0, 8, 2}, {3, 0, 4, 1}, {1, 0, 2, 1}, {0, 0, 1, 1}}},
      {"a column", 1, 8, {0, 3, 1, 4}, {{0, 1, 1, 2}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
      {"the whole", 8, 8, {0, 0, 8, 8}, {{0, 0, 4, 4}, {0, 0, 2, 2}, {0, 0, 1, 1}}},
  };
  auto chain = [](std::vector<uint32_t> level, int32_t w, int32_t h) {
    std::vector<std::vector<uint32_t>> levels{level};
    while (w > 1 || h > 1) {
      std::vector<uint32_t> next(size_t(std::max(1, w / 2)) * size_t(std::max(1, h / 2)));
      HalveLevel(levels.back().data(), w, h, w, next.data());
      w = std::max(1, w / 2), h = std::max(1, h / 2);
      levels.push_back(std::move(next));
    }
    return levels;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> before(size_t(c.width) * size_t(c.height));
    uint32_t seed = 99;
    for (uint32_t& p : before) p = seed = seed * 1664525u + 1013904223u;
    std::vector<uint32_t> after = before;
    for (int32_t y = c.area.top; y < c.area.bottom; ++y)
      for (int32_t x = c.area.left; x < c.area.right; ++x)
        after[size_t(y) * size_t(c.width) + size_t(x)] ^= 0xFFFFFFFFu;
    const auto a = chain(before, c.width, c.height), b = chain(after, c.width, c.height);
    ASSERT_EQ(a.size(), c.levels.size() + 1);
    int32_t w = c.width, h = c.height;
    for (size_t level = 1; level < a.size(); ++level) {
      w = std::max(1, w / 2), h = std::max(1, h / 2);
      const platform::Rect r = platform::ShrunkArea(c.area, int32_t(level), w, h);
      const platform::Rect& want = c.levels[level - 1];
      EXPECT_TRUE(r == want) << "level " << level << ": " << r.left << "," << r.top << "," << r.right << ","
                             << r.bottom;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const size_t i = size_t(y) * size_t(w) + size_t(x);
          if (a[level][i] != b[level][i]) {
            EXPECT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                << "level " << level << " changed at " << x << "," << y;
          }
        }
    }
  }
  EXPECT_TRUE(platform::ShrunkArea({3, 3, 3, 5}, 1, 8, 8) == platform::Rect{}) << "nothing changed";
}
