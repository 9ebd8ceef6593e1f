// Value noise in one and two dimensions.
#include "world/generator/valuenoise.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric.h"

namespace {

// The lattice hash, in unsigned arithmetic: the products overflow by design, which for
// signed integers would be undefined.
inline double Lattice(uint32_t m) {
  // The shift-xor copies each bit 13 places up before the polynomial; an input of 1 becomes 8193.
  m = (m << 13) ^ m;
  // Masking to 31 bits keeps h in 0 .. 2^31 - 1, so h / 2^30 below is 0 when h < 2^30 (value 1.0)
  // and 1 otherwise (value 0.0).
  const uint32_t h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  // An integer quotient: every lattice value is exactly 1.0 or 0.0.
  return 1.0 - double(h / 1073741824u);
}

// Adds through uint32_t so the sum wraps modulo 2^32 instead of overflowing a signed int;
// Step(2147483647, 1) comes out as -2147483648.
inline int32_t Step(int32_t v, int32_t d) { return int32_t(uint32_t(v) + uint32_t(d)); }

// The cosine interpolation in two steps, so that a weight used twice is computed once.
inline double CosineWeight(double t) {
  // t = 0 gives weight 0 and t = 0.5 about 0.5. t = 1 gives almost but not exactly 1, because the
  // single-precision pi leaves cos(ft) a hair above -1.
  const double ft = t * 3.1415927410125732;
  return (1.0 - std::cos(ft)) * 0.5;
}
inline double Blend(double a, double b, double f) { return a * (1.0 - f) + b * f; }

}  // namespace

// Noise1(n, seed) hashes the same number as Noise2(0, n, seed), so the two agree there.
double Noise1(int32_t n, int32_t seed) { return Lattice(uint32_t(n) * 57u + uint32_t(seed)); }

double Noise2(int32_t x, int32_t y, int32_t seed) {
  return Lattice(uint32_t(y) * 57u + uint32_t(x) + uint32_t(seed));
}

// The weights 1/2 + 1/4 + 1/4 sum to 1, so the result is one of 0, 0.25, 0.5, 0.75 or 1. For
// example, centre 1, left 0 and right 1 give 0.75.
double SmoothedNoise1(int32_t x, int32_t seed) {
  return Noise1(x, seed) / 2 + Noise1(Step(x, -1), seed) / 4 + Noise1(Step(x, 1), seed) / 4;
}

double SmoothedNoise2(int32_t x, int32_t y, int32_t seed) {
  // Neighbours go through Step, so at x = -2147483648 the left neighbour wraps to 2147483647.
  const int32_t xl = Step(x, -1), xr = Step(x, 1), yu = Step(y, -1), yd = Step(y, 1);
  const double corners =
      (Noise2(xl, yu, seed) + Noise2(xr, yu, seed) + Noise2(xl, yd, seed) + Noise2(xr, yd, seed)) / 16;
  const double sides =
      (Noise2(xl, y, seed) + Noise2(xr, y, seed) + Noise2(x, yu, seed) + Noise2(x, yd, seed)) / 8;
  const double centre = Noise2(x, y, seed) / 4;
  // 4/16 + 4/8 + 1/4 = 1, so the result stays in [0, 1] in steps of 1/16.
  return corners + sides + centre;
}

double CosineInterpolate(double a, double b, double t) { return Blend(a, b, CosineWeight(t)); }

double InterpolatedNoise1(double x, int32_t seed) {
  // x = 2.75 gives i = 2 and t = 0.75. x = -0.25 gives i = 0 and t = -0.25, and because cosine is
  // even this blends with the same weight as t = 0.25.
  const int32_t i = platform::TruncToInt(x);
  const double t = x - i;
  return CosineInterpolate(SmoothedNoise1(i, seed), SmoothedNoise1(Step(i, 1), seed), t);
}

double InterpolatedNoise2(double x, double y, int32_t seed) {
  const int32_t ix = platform::TruncToInt(x);
  const int32_t iy = platform::TruncToInt(y);
  const double tx = x - ix;
  const double ty = y - iy;
  // The four smoothed corners share their neighbours: hash the 4 x 4 lattice block once.
  // Lattice values are 0 or 1, so every partial sum below is exact and the result is the
  // same as from four separate SmoothedNoise2 calls.
  double n[4][4];
  // n[r][c] holds the lattice value at (ix + c - 1, iy + r - 1), so the block covers ix - 1 .. ix
  // + 2 and iy - 1 .. iy + 2.
  for (int r = 0; r < 4; ++r) {
    const int32_t yy = Step(iy, r - 1);
    for (int c = 0; c < 4; ++c) n[r][c] = Noise2(Step(ix, c - 1), yy, seed);
  }
  // Only called with r and c in 1..2, where all eight neighbours lie inside n. smoothed(1, 1)
  // equals SmoothedNoise2(ix, iy), and smoothed(2, 2) equals SmoothedNoise2(ix + 1, iy + 1).
  const auto smoothed = [&n](int r, int c) {
    const double corners = (n[r - 1][c - 1] + n[r - 1][c + 1] + n[r + 1][c - 1] + n[r + 1][c + 1]) / 16;
    const double sides = (n[r][c - 1] + n[r][c + 1] + n[r - 1][c] + n[r + 1][c]) / 8;
    return corners + sides + n[r][c] / 4;
  };
  const double fx = CosineWeight(tx);
  // Blends across x in row iy (top) and row iy + 1 (bottom) with the same fx, then blends between
  // the two rows by the y weight.
  const double top = Blend(smoothed(1, 1), smoothed(1, 2), fx);
  const double bottom = Blend(smoothed(2, 1), smoothed(2, 2), fx);
  return Blend(top, bottom, CosineWeight(ty));
}

double NoiseOctaves1(double x, double persistence, int32_t octaves, int32_t seed) {
  double total = 0.0;
  // With octaves <= 0 the loop never runs and the result is 0.0.
  for (int32_t i = 0; i < octaves; ++i)
    total += InterpolatedNoise1(x * PowerBySquaring(2.0, i), seed) * PowerBySquaring(persistence, i);
  return total;
}

double NoiseOctaves2(double x, double y, double persistence, int32_t octaves, int32_t seed) {
  // Without octaves there is nothing to average (it would be 0 / 0).
  if (octaves <= 0) return 0.0;
  double total = 0.0;
  double weights = 0.0;
  for (int32_t i = 0; i < octaves; ++i) {
    // With persistence 0, octave 0 still gets weight PowerBySquaring(0, 0) = 1 and every later
    // octave gets 0, so the mean is octave 0 alone.
    const double w = PowerBySquaring(persistence, i);
    const double frequency = PowerBySquaring(2.0, i);
    weights += w;
    total += InterpolatedNoise2(x * frequency, y * frequency, seed) * w;
  }
  // With persistence 0.5 and 2 octaves this gives (n0 + 0.5 * n1) / 1.5.
  return total / weights;
}

double PowerBySquaring(double base, int32_t exponent) {
  double result = 1.0;
  // The magnitude is taken in unsigned arithmetic, so exponent -2147483648 gives e = 2^31 without
  // overflowing.
  uint32_t e = exponent < 0 ? 0u - uint32_t(exponent) : uint32_t(exponent);
  // Walks the exponent's bits from the lowest. For 2^5 (e = 101b) it multiplies by 2 for bit 0,
  // skips bit 1 while base grows to 16, then multiplies by 16 to reach 32. Exponent 0 returns 1.0
  // for every base.
  while (e != 0) {
    if (e & 1u) result *= base;
    e >>= 1;
    base *= base;
  }
  return exponent < 0 ? 1.0 / result : result;
}

NoiseGrid2::NoiseGrid2(double scale, double persistence, int32_t octaves, int32_t seed, int32_t firstRow,
                       int32_t endRow)
    : m_scale(scale),
      m_octaves(std::max(octaves, 0)),
      m_seed(seed),
      m_firstRow(firstRow),
      m_rowCount(std::max(endRow - firstRow, 0)) {
  // The weights summed in octave order, as NoiseOctaves2 sums them.
  for (int32_t i = 0; i < m_octaves; ++i) {
    m_weights.push_back(PowerBySquaring(persistence, i));
    m_frequencies.push_back(PowerBySquaring(2.0, i));
    m_weightSum += m_weights.back();
  }
  // When octaves <= 0 there are no weights, and At returns 0.0 before dividing, as NoiseOctaves2
  // does.
  m_rows.resize(size_t(m_octaves) * size_t(m_rowCount));
  for (int32_t i = 0; i < m_octaves; ++i)
    for (int32_t r = 0; r < m_rowCount; ++r) {
      // Computes (row * scale) * frequency in the same order NoiseOctaves2 uses when it scales y *
      // scale by the frequency. Reordering the product could change the last bit.
      const double y = double(firstRow + r) * m_scale * m_frequencies[size_t(i)];
      const int32_t iy = platform::TruncToInt(y);
      m_rows[size_t(i) * size_t(m_rowCount) + size_t(r)] = {iy, CosineWeight(y - iy)};
    }
}

NoiseGrid2::Column::Column(const NoiseGrid2& grid, int32_t x)
    : m_grid(grid), m_octaves(size_t(grid.m_octaves)) {
  for (int32_t i = 0; i < grid.m_octaves; ++i) {
    // Uses the same product order as the rows, now for x. cached starts false, so the first At
    // computes the cell's corners.
    const double xf = double(x) * grid.m_scale * grid.m_frequencies[size_t(i)];
    const int32_t ix = platform::TruncToInt(xf);
    m_octaves[size_t(i)] = {ix, CosineWeight(xf - ix), 0, false, 0.0, 0.0};
  }
}

double NoiseGrid2::Column::At(int32_t y) {
  if (m_octaves.empty()) return 0.0;
  double total = 0.0;
  for (size_t i = 0; i < m_octaves.size(); ++i) {
    Octave& o = m_octaves[i];
    // y must lie in firstRow .. endRow - 1 for this index to stay within octave i's run of rows.
    const Row& row = m_grid.m_rows[i * size_t(m_grid.m_rowCount) + size_t(y - m_grid.m_firstRow)];
    // Recomputes only when the lattice row changes. With scale 0.01, octave 0 keeps iy = 0 for
    // rows 0..99, so one hash block serves all 100 rows.
    if (!o.cached || o.cellRow != row.iy) {
      // The cell's smoothed corners, blended across the column, as InterpolatedNoise2 does.
      double n[4][4];
      for (int r = 0; r < 4; ++r) {
        const int32_t yy = Step(row.iy, r - 1);
        for (int c = 0; c < 4; ++c) n[r][c] = Noise2(Step(o.ix, c - 1), yy, m_grid.m_seed);
      }
      const auto smoothed = [&n](int r, int c) {
        const double corners = (n[r - 1][c - 1] + n[r - 1][c + 1] + n[r + 1][c - 1] + n[r + 1][c + 1]) / 16;
        const double sides = (n[r][c - 1] + n[r][c + 1] + n[r - 1][c] + n[r + 1][c]) / 8;
        return corners + sides + n[r][c] / 4;
      };
      o.top = Blend(smoothed(1, 1), smoothed(1, 2), o.fx);
      o.bottom = Blend(smoothed(2, 1), smoothed(2, 2), o.fx);
      o.cellRow = row.iy;
      o.cached = true;
    }
    // Multiplies and adds octave by octave in NoiseOctaves2's order and divides by the same weight
    // sum, which keeps the result equal to it bit for bit.
    total += Blend(o.top, o.bottom, row.fy) * m_grid.m_weights[i];
  }
  return total / m_grid.m_weightSum;
}
