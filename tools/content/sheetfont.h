// A 3 x 5 pixel font for the contact sheets' captions: digits, capitals and a few signs,
// each glyph five rows of three bits (the high bit on the left).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/image.h"

namespace sheetfont {

struct Glyph {
  char c;
  uint8_t rows[5];
};

inline constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'.', {0, 0, 0, 0, 2}}, {'%', {5, 1, 2, 4, 5}}, {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}},
    {'/', {1, 1, 2, 4, 4}}, {'!', {2, 2, 2, 0, 2}}, {'_', {0, 0, 0, 0, 7}}, {'=', {0, 7, 0, 7, 0}},
};

// Draws the text with its top-left corner at (x, y), each font pixel a scale x scale square;
// lower case is drawn as capitals and unknown characters as blanks. Returns the x after it.
inline int32_t Draw(platform::Image& image, int32_t x, int32_t y, std::string_view text, uint32_t colour,
                    int32_t scale = 2) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs) {
      if (g.c != c) continue;
      for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 3; ++col)
          if (g.rows[row] & (4 >> col))
            for (int32_t dy = 0; dy < scale; ++dy)
              for (int32_t dx = 0; dx < scale; ++dx) {
                const int32_t px = x + col * scale + dx, py = y + row * scale + dy;
                if (px >= 0 && py >= 0 && px < image.width && py < image.height) image.At(px, py) = colour;
              }
      break;
    }
    x += 4 * scale;
  }
  return x;
}

}  // namespace sheetfont
