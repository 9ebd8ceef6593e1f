// Backdrop recipes: ridge lines from one-dimensional noise, painted as ranges from the
// farthest to the nearest, each mixed toward the sky colour behind it by its distance. The
// 2048 x 512 pictures are drawn about twice as high as they are on the screen, so their noise
// has twice as many cells down as across: its features come out round, not in streaks.
#include "content/backdrops.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "content/noise.h"

namespace content {
namespace {

double U(int x, int w) { return (x + 0.5) / w; }

// One-dimensional noise with sharp crests where each octave crosses its middle; 0..1.
double Ridged1(double x, int period, int octaves, double gain, uint32_t seed) {
  double sum = 0, amp = 1, norm = 0, scale = 1;
  int p = period;
  for (int o = 0; o < octaves; ++o) {
    const double n = Fbm1(x * scale, p, 1, 1.0, seed + uint32_t(o) * 7919u);
    const double r = 1.0 - std::fabs(2.0 * n - 1.0);
    sum += amp * r * r;
    norm += amp;
    amp *= gain;
    scale *= 2;
    p *= 2;
  }
  return sum / norm;
}

struct Profile {
  double base;         // the ridge's middle, a fraction of the height from the top
  double amp;          // how far it rises and falls about it, a fraction of the height
  int period;          // noise cells across the width: the line wraps after them
  double peaks = 0.0;  // 0 rolling, 1 sharp crests
  uint32_t seed = 1;
  int octaves = 6;
  double gain = 0.5;
};

// The ridge's row (from the top, in pixels) for every column; it wraps with the width.
std::vector<double> RidgeLine(int w, int h, const Profile& p) {
  std::vector<double> ridge(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double u = U(x, w) * p.period;
    const double smooth = Fbm1(u, p.period, p.octaves, p.gain, p.seed);
    const double sharp = Ridged1(u, p.period, p.octaves, p.gain, p.seed + 101);
    // Value noise gathers about its middle: stretch it so the range uses its whole rise.
    const double v = (smooth - 0.5) * 2.2 * (1.0 - p.peaks) + (sharp - 0.45) * 2.0 * p.peaks;
    ridge[size_t(x)] = std::clamp(h * (p.base - p.amp * v), 3.0, h - 6.0);
  }
  return ridge;
}

// A row of dunes: `count` of them across the width, each a long windward slope rising to a
// sharp crest and a short steep lee face, their heights varied and the row's base rolling.
std::vector<double> DuneLine(int w, int h, double base, double amp, int count, uint32_t seed) {
  std::vector<double> line(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double at = U(x, w) * count;
    const int i = int(at) % count;
    const double p = at - std::floor(at);
    const double tall = 0.45 + 0.55 * HashUnit(uint32_t(i), seed, 1);
    const double crest = 0.7 + 0.12 * HashUnit(uint32_t(i), seed, 2);
    const double hump =
        p < crest ? std::sin(p / crest * 1.5707963) : std::cos((p - crest) / (1.0 - crest) * 1.5707963);
    const double roll = (Fbm1(U(x, w) * 4, 4, 3, 0.5, seed + 5) - 0.5) * 2.0;
    line[size_t(x)] = std::clamp(h * (base - amp * (tall * std::pow(hump, 1.5) + 0.4 * roll)), 3.0, h - 6.0);
  }
  return line;
}

double At(const std::vector<double>& line, double x) {
  const int w = int(line.size());
  const double f = std::floor(x);
  const int i = ((int(f) % w) + w) % w;
  const double t = x - f;
  return line[size_t(i)] + (line[size_t((i + 1) % w)] - line[size_t(i)]) * t;
}

// The slope of the face `depth` pixels below the ridge: the ridge's rise over a window that
// widens with the depth, so lit and shaded faces spread down and out from each peak rather
// than running straight down in streaks. Positive where the ground falls to the right.
double FaceSlope(const std::vector<double>& ridge, double x, double depth) {
  const double half = 2.5 + depth * 0.7;
  return (At(ridge, x + half) - At(ridge, x - half)) / (2.0 * half);
}

// Trees (or spires) standing on a ridge: pointed or round crowns `spacing` apart where a
// slow noise says there is wood; the line keeps wrapping with the width.
void AddTreeline(std::vector<double>& ridge, uint32_t seed, int spacing, double height, bool pointed) {
  const int w = int(ridge.size());
  const std::vector<double> ground = ridge;
  for (int i = 0; i < w / spacing; ++i) {
    const double wood = Fbm1((i + 0.5) * 8.0 / (w / spacing), 8, 3, 0.5, seed);
    if (wood < 0.48) continue;
    const double cx = (i + 0.2 + 0.6 * HashUnit(uint32_t(i), seed, 1)) * spacing;
    const double half = spacing * (0.45 + 0.35 * HashUnit(uint32_t(i), seed, 2));
    const double tall = height * (0.55 + 0.45 * HashUnit(uint32_t(i), seed, 3)) * SmoothStep(0.48, 0.6, wood);
    for (int x = int(std::floor(cx - half)); x <= int(std::ceil(cx + half)); ++x) {
      const double t = std::fabs(x + 0.5 - cx) / half;
      if (t >= 1.0) continue;
      const double crown = pointed ? tall * (1.0 - t) : tall * std::sqrt(1.0 - t * t);
      const size_t at = size_t(((x % w) + w) % w);
      ridge[at] = std::min(ridge[at], ground[at] - crown);
    }
  }
}

// A wood seen from afar: rows of round crowns `spacing` pixels apart and `rowHeight` pixels
// between rows, each row half a crown aside from the one above and every crown jittered, the
// nearer (lower) rows in front. Each crown is shaded as a dome lit from the sun's side (`sunX`
// -1 left, +1 right) and from above, so the wood reads as trees rather than as a smear.
// `light` is 0..1 over the crown, `covered` false in the shadow between crowns, `id` picks
// its colour. The rows wrap with the width `w`.
struct Crown {
  bool covered = false;
  double light = 0.3;
  uint32_t id = 0;
};
Crown CrownAt(double x, double y, int w, double spacing, double rowHeight, uint32_t seed, double sunX) {
  Crown out;
  const int perRow = std::max(1, int(std::lround(w / spacing)));
  const double step = double(w) / perRow;
  const int row = int(std::floor(y / rowHeight));
  // The front-most crown that covers the pixel: rows below first (their crowns reach up).
  for (int j = row + 2; j >= row - 1; --j) {
    const double stagger = (j & 1) ? 0.5 : 0.0;
    const int i0 = int(std::floor(x / step - stagger));
    for (int i = i0 - 1; i <= i0 + 1; ++i) {
      const uint32_t ii = uint32_t(((i % perRow) + perRow) % perRow), jj = uint32_t(j + 4096);
      const double cx = (i + stagger + 0.5 + 0.5 * (HashUnit(ii, jj, seed, 1) - 0.5)) * step;
      const double cy = (j + 0.5 + 0.4 * (HashUnit(ii, jj, seed, 2) - 0.5)) * rowHeight;
      const double r = step * (0.62 + 0.22 * HashUnit(ii, jj, seed, 3));
      const double dx = (x - cx) / r, dy = (y - cy) / (r * 0.85);
      const double d2 = dx * dx + dy * dy;
      if (d2 >= 1.0) continue;
      const double nz = std::sqrt(1.0 - d2);
      out.covered = true;
      out.light = Clamp01(0.45 + 0.55 * (0.55 * sunX * dx - 0.6 * dy + 0.45 * nz) - 0.25 * d2 * d2);
      out.id = Hash(ii, jj, seed);
      return out;
    }
  }
  return out;
}

// Paints a range over what lies behind it: below its ridge line, the edge softened over
// `soft` pixels, coloured per pixel by colour(x, y, pixels below the ridge).
template <typename ColourFn>
void PaintRange(Image& img, const std::vector<double>& ridge, double soft, ColourFn colour) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const double depth = y + 0.5 - ridge[size_t(x)];
      const double cover = SmoothStep(-soft, soft, depth);
      if (cover <= 0.0) continue;
      img.Blend(x, y, colour(x, y, std::max(depth, 0.0)), cover);
    }
}

// A soft glow over everything painted so far, `strength` at its middle.
void Glow(Image& img, double cx, double cy, double rx, double ry, Rgb colour, double strength) {
  const int x0 = std::max(0, int(cx - rx * 3)), x1 = std::min(img.Width() - 1, int(cx + rx * 3));
  const int y0 = std::max(0, int(cy - ry * 3)), y1 = std::min(img.Height() - 1, int(cy + ry * 3));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      img.Blend(x, y, colour, strength * std::exp(-0.5 * (dx * dx + dy * dy)));
    }
}

// Light falls from the sun's side: `sun` is +1 for a sun on the right, -1 on the left.
double FaceLight(double slope, double sun, double contrast) {
  return 1.0 + contrast * std::tanh(slope * 2.5 * sun);
}

const Ramp& DaySky() {
  static const Ramp ramp({{0.0, 0x1F56A8}, {0.45, 0x4C8ED8}, {0.8, 0x9FCBEF}, {1.0, 0xDCEEF8}});
  return ramp;
}
const Ramp& DuskSky() {
  static const Ramp ramp(
      {{0.0, 0x17163F}, {0.35, 0x4B3474}, {0.65, 0xC4667A}, {0.85, 0xF4A45E}, {1.0, 0xFBD58F}});
  return ramp;
}

const Ramp& NightSky() {
  static const Ramp ramp({{0.0, 0x03060F}, {0.55, 0x0A1530}, {0.85, 0x1B2D57}, {1.0, 0x2E4470}});
  return ramp;
}

// Every opaque-ish pixel of a landscape graded anew: grade(colour, v) gives the new colour,
// where v runs from 0 at the top row to 1 at the bottom; the alpha stays.
template <typename Grade>
Image Regraded(Image img, Grade grade) {
  const int w = img.Width(), h = img.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double alpha = img.Alpha(x, y);
      if (alpha <= 0.0) continue;
      img.Set(x, y, grade(img.Get(x, y), U(y, h)), alpha);
    }
  return img;
}

// The same landscape by moonlight: darkened and blued, sunk a little into the night sky's
// haze; what glows by itself (lava, fire: far redder than blue) keeps its light.
Image ByNight(Image img) {
  return Regraded(std::move(img), [](const Rgb& day, double v) {
    Rgb night = day * Rgb{0.3, 0.36, 0.52};
    night = Mix(night, NightSky()(v), 0.25);
    const double glow = SmoothStep(0.35, 0.6, day.r - day.b);
    return Mix(night, day, glow);
  });
}

// The same landscape at dusk: the day's blue haze turned to the evening's violet and rose,
// the light lower and warmer.
Image AtDusk(Image img) {
  return Regraded(std::move(img), [](const Rgb& day, double v) {
    const Rgb dusk = day * Rgb{0.72, 0.58, 0.66};
    return Mix(dusk, DuskSky()(v) * 0.8, 0.3);
  });
}

}  // namespace

Image HillsFar(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal rock{24, 12, 5, 0.5, seed + 7};
  Fractal woods{256, 128, 3, 0.55, seed + 8};
  // The far peaks: blue rock with snow on the tops, half lost in the haze.
  const auto peaks = RidgeLine(w, h, {0.48, 0.12, 5, 0.7, seed + 1});
  PaintRange(img, peaks, 1.3, [&](int x, int y, double depth) {
    // The faces' light fades down the slope, into the haze: carried down the whole range it
    // stood as vertical streaks under every crest.
    const double v = U(y, h),
                 light = FaceLight(FaceSlope(peaks, x, depth), sun, 0.22 * SmoothStep(70.0, 0.0, depth));
    Rgb col = Mix(Hex(0x6F82A6), Hex(0x8FA0BC), SmoothStep(0.0, 140.0, depth)) * light;
    col = col * (0.94 + 0.12 * Ridged(U(x, w), v, rock));
    // Snow caps the peaks above the snow line; it does not follow the ridge down, where it
    // drew a pale line along every crest.
    const double snowLine = h * 0.47 + 18.0 * (Fbm(U(x, w), v, rock) - 0.5);
    const double snow = SmoothStep(snowLine + 4.0, snowLine - 4.0, y);
    col = Mix(col, Hex(0xEEF3FB) * (0.86 + 0.14 * light), snow);
    return Mix(col, DaySky()(v), 0.5 + 0.3 * SmoothStep(0.45, 0.8, v));
  });
  // A nearer range, bluish green with woods.
  const auto middle = RidgeLine(w, h, {0.6, 0.06, 7, 0.5, seed + 2});
  PaintRange(img, middle, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h),
                 light = FaceLight(FaceSlope(middle, x, depth), sun, 0.18 * SmoothStep(60.0, 0.0, depth));
    Rgb col = Mix(Hex(0x4F7468), Hex(0x5E8077), SmoothStep(0.0, 120.0, depth)) * light;
    col = col * (0.9 + 0.2 * Fbm(U(x, w), v, woods));
    return Mix(col, DaySky()(v), 0.36 + 0.3 * SmoothStep(0.6, 0.95, v));
  });
  // Wooded foothills, mist lying in the valley at their feet.
  const auto hillGround = RidgeLine(w, h, {0.72, 0.06, 11, 0.1, seed + 3});
  auto hills = hillGround;
  AddTreeline(hills, seed + 4, 8, 7.0, true);
  PaintRange(img, hills, 0.8, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(hillGround, x, depth), sun, 0.14);
    // A forest of crowns (drawn twice as high as painted, so they stand as firs).
    const Crown crown = CrownAt(x + 0.5, y + 0.5, w, 6.0, 3.0, seed + 21u, sun);
    Rgb col = Hex(0x3C6447) * light * (0.9 + 0.2 * Fbm(U(x, w), v, woods));
    col = crown.covered ? col * (0.72 + 0.45 * crown.light) : col * 0.6;
    col = Mix(col, DaySky()(v), 0.2);
    return Mix(col, Hex(0xB9D3E6), 0.55 * SmoothStep(0.8, 1.0, v));
  });
  return img;
}

Image HillsNear(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal meadow{32, 16, 4, 0.5, seed + 9};
  const auto backGround = RidgeLine(w, h, {0.66, 0.1, 4, 0.0, seed + 1});
  auto back = backGround;
  AddTreeline(back, seed + 2, 16, 12.0, false);
  PaintRange(img, back, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(backGround, x, depth), sun, 0.16);
    const double wood = SmoothStep(0.5, 0.62, Fbm(U(x, w), v, meadow)) * SmoothStep(70.0, 20.0, depth) +
                        SmoothStep(14.0, 4.0, depth);
    Rgb col = Mix(Hex(0x5E8E4E), Hex(0x3A6038), Clamp01(wood)) * light;
    // Where the wood stands its crowns show, round and lit from the sun's side.
    const Crown crown = CrownAt(x + 0.5, y + 0.5, w, 9.0, 4.5, seed + 22u, sun);
    col = col * Mix(Rgb{1.0, 1.0, 1.0},
                    Rgb{1.0, 1.0, 1.0} * (crown.covered ? 0.75 + 0.45 * crown.light : 0.6), Clamp01(wood));
    return Mix(col, DaySky()(v), 0.3);
  });
  const auto frontGround = RidgeLine(w, h, {0.8, 0.07, 6, 0.0, seed + 3});
  auto front = frontGround;
  AddTreeline(front, seed + 4, 16, 14.0, false);
  PaintRange(img, front, 0.8, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(frontGround, x, depth), sun, 0.18);
    const double wood = SmoothStep(0.45, 0.6, Fbm(U(x, w), v, meadow)) * SmoothStep(80.0, 20.0, depth) +
                        SmoothStep(16.0, 5.0, depth);
    Rgb col = Mix(Hex(0x5C9048), Hex(0x2F5530), Clamp01(wood)) * light;
    const Crown crown = CrownAt(x + 0.5, y + 0.5, w, 12.0, 6.0, seed + 23u, sun);
    col = col * Mix(Rgb{1.0, 1.0, 1.0},
                    Rgb{1.0, 1.0, 1.0} * (crown.covered ? 0.72 + 0.5 * crown.light : 0.55), Clamp01(wood));
    return Mix(col, DaySky()(v), 0.12);
  });
  return img;
}

Image DunesFar(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal ripples{96, 96, 3, 0.5, seed + 7};
  struct Row {
    double base, amp;
    int count;
    uint32_t lit, shade;
    double haze, soft;
  };
  const Row rows[] = {
      {0.6, 0.06, 9, 0xEAD3A2, 0xCDB088, 0.42, 1.3},
      {0.7, 0.06, 7, 0xE8C48A, 0xC0955E, 0.24, 1.0},
      {0.81, 0.055, 5, 0xDEB072, 0xA97848, 0.08, 0.8},
  };
  uint32_t next = seed;
  for (const Row& row : rows) {
    const auto crest = DuneLine(w, h, row.base, row.amp, row.count, ++next);
    PaintRange(img, crest, row.soft, [&](int x, int y, double depth) {
      const double v = U(y, h);
      // The lee side of each crest lies in shade, sharply at the crest and softer below.
      const double side = std::tanh(FaceSlope(crest, x, 1.0 + depth * 1.5) * 8.0 * sun);
      Rgb col = Mix(Hex(row.shade), Hex(row.lit), 0.5 + 0.5 * side);
      col = col * (0.96 + 0.08 * Fbm(U(x, w), v, ripples));
      col = col * (1.0 - 0.08 * SmoothStep(0.0, 90.0, depth));
      return Mix(col, DaySky()(v), row.haze * (0.7 + 0.3 * SmoothStep(0.5, 0.9, v)));
    });
  }
  // The heat haze over the far sand.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (img.Alpha(x, y) > 0.0)
        img.Set(x, y, Mix(img.Get(x, y), Hex(0xF1E4C8), 0.25 * SmoothStep(0.85, 1.0, U(y, h))),
                img.Alpha(x, y));
  return img;
}

Image SnowRangeFar(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal rock{24, 12, 5, 0.5, seed + 7};
  Fractal woods{256, 128, 3, 0.55, seed + 8};
  struct Row {
    Profile shape;
    double haze, soft, rockiness;
  };
  const Row rows[] = {
      {{0.48, 0.14, 6, 0.8, seed + 1, 5, 0.45}, 0.45, 1.3, 0.4},
      {{0.6, 0.09, 8, 0.7, seed + 2, 5, 0.45}, 0.25, 1.0, 0.7},
  };
  for (const Row& row : rows) {
    const auto ridge = RidgeLine(w, h, row.shape);
    PaintRange(img, ridge, row.soft, [&](int x, int y, double depth) {
      const double v = U(y, h), slope = FaceSlope(ridge, x, depth);
      const double light = FaceLight(slope, sun, 0.25);
      Rgb snow = Mix(Hex(0x7F93BC), Hex(0xE2EAF5), Clamp01(0.5 + 0.6 * (light - 1.0) / 0.25));
      // Rock shows on the steep faces and in the creases.
      const double crease = Ridged(U(x, w), v, rock);
      const double bare = SmoothStep(0.55, 0.8, std::fabs(slope) * 0.6 + crease * 0.5) * row.rockiness;
      Rgb col = Mix(snow, Hex(0x5F6A80) * light, bare);
      return Mix(col, DaySky()(v), row.haze * (0.8 + 0.2 * SmoothStep(0.4, 0.9, v)));
    });
  }
  // Snow fields with dark firs along their crests.
  const auto fieldGround = RidgeLine(w, h, {0.74, 0.06, 12, 0.2, seed + 3});
  auto fields = fieldGround;
  AddTreeline(fields, seed + 4, 8, 9.0, true);
  PaintRange(img, fields, 0.8, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(fieldGround, x, depth), sun, 0.12);
    const double firs = SmoothStep(10.0, 3.0, depth) * SmoothStep(0.45, 0.6, Fbm(U(x, w), v, woods));
    Rgb col =
        Mix(Mix(Hex(0xADBDD8), Hex(0xDCE5F1), SmoothStep(0.0, 50.0, depth)) * light, Hex(0x2E4A48), firs);
    col = col * (0.95 + 0.1 * Fbm(U(x, w), v, rock));
    return Mix(Mix(col, DaySky()(v), 0.12), Hex(0xA9BCD8), 0.35 * SmoothStep(0.85, 1.0, v));
  });
  return img;
}

Image VolcanoesFar(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = -1.0;  // the low sun of the dusk sky lies on the left
  Fractal ash{24, 12, 5, 0.5, seed + 7};
  Fractal smoke{16, 16, 5, 0.55, seed + 9};
  struct Cone {
    double x, top, radius, crater;
  };
  // A cone raised out of a ridge: concave flanks, a notch of a crater at the top.
  auto raise = [&](std::vector<double>& ridge, const Cone& c) {
    for (int x = 0; x < w; ++x) {
      double dx = std::fabs(x + 0.5 - c.x);
      dx = std::min(dx, w - dx);
      const double t = std::max(0.0, dx - c.crater) / c.radius;
      if (t >= 1.0) continue;
      const double flank = c.top + (ridge[size_t(x)] - c.top) * (1.0 - std::pow(1.0 - t, 2.2));
      const double notch = dx < c.crater ? 4.0 * (1.0 - dx / c.crater) : 0.0;
      ridge[size_t(x)] = std::min(ridge[size_t(x)], flank + notch);
    }
  };
  const Rgb lava = Hex(0xFF8A2E), hot = Hex(0xFFD27A);

  const Cone big{w * 0.38, h * 0.3, w * 0.16, 14.0};
  auto far = RidgeLine(w, h, {0.62, 0.1, 5, 0.6, seed + 1});
  raise(far, big);
  // Smoke rising from the big crater, lit from below.
  for (int y = 0; y < int(big.top); ++y)
    for (int x = int(big.x - 160); x < int(big.x + 240); ++x) {
      const double rise = (big.top - y) / big.top;
      const double cx = big.x + 70.0 * rise * rise, spread = 18.0 + 110.0 * rise;
      const double across = (x + 0.5 - cx) / spread;
      const double puff = Fbm(U(x, w), U(y, h) + 0.0, smoke);
      const double density =
          std::exp(-across * across * 1.6) * SmoothStep(0.3, 0.65, puff) * (1.0 - rise) * 0.7;
      if (density <= 0.004) continue;
      img.Blend(x, y, Mix(Hex(0x3A2C38), Hex(0x9A5A48), std::exp(-rise * 5.0)), density);
    }
  PaintRange(img, far, 1.3, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(far, x, depth), sun, 0.2);
    Rgb col = Mix(Hex(0x4A3347), Hex(0x3A2838), SmoothStep(0.0, 140.0, depth)) * light;
    col = col * (0.92 + 0.16 * Ridged(U(x, w), v, ash));
    return Mix(col, DuskSky()(v), 0.42);
  });
  // The crater's fire lights the smoke over it; a stream of lava runs down the flank.
  Glow(img, big.x, big.top - 6.0, 30.0, 16.0, lava, 0.55);
  Glow(img, big.x, big.top + 1.0, big.crater * 0.9, 3.0, hot, 0.9);

  const Cone small{w * 0.74, h * 0.47, w * 0.1, 10.0};
  auto middle = RidgeLine(w, h, {0.72, 0.07, 7, 0.5, seed + 2});
  raise(middle, small);
  PaintRange(img, middle, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(middle, x, depth), sun, 0.2);
    Rgb col = Hex(0x2F2230) * light * (0.9 + 0.2 * Ridged(U(x, w), v, ash));
    col = Mix(col, DuskSky()(v), 0.22);
    // A lava stream winding down from the crater, a hot core in a wide glow.
    const double drop = y - small.top;
    if (drop > 0.0 && drop < h * 0.3) {
      const double path = small.x + 6.0 + drop * 0.35 + 7.0 * std::sin(drop * 0.07 + 1.0);
      const double dx = x + 0.5 - path, fade = 1.0 - drop / (h * 0.3);
      col = Mix(col, lava, 0.5 * fade * std::exp(-dx * dx / 60.0));
      col = Mix(col, hot, fade * std::exp(-dx * dx / 2.5));
    }
    return col;
  });
  Glow(img, small.x, small.top - 4.0, 22.0, 12.0, lava, 0.45);
  Glow(img, small.x, small.top + 1.0, small.crater * 0.9, 2.5, hot, 0.85);

  // The nearest ridge, dark, with the lava's red light in the haze at its foot.
  const auto near = RidgeLine(w, h, {0.83, 0.05, 10, 0.4, seed + 3});
  PaintRange(img, near, 0.8, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(near, x, depth), sun, 0.15);
    Rgb col = Hex(0x221820) * light * (0.9 + 0.2 * Ridged(U(x, w), v, ash));
    return Mix(col, Hex(0x8A3420), 0.45 * SmoothStep(0.86, 1.0, v));
  });
  return img;
}

namespace {

// A lone mountain's outline: feet in the bottom corners, the summit `top` (a fraction of the
// height) below the upper edge, shoulders and lesser summits from noise.
std::vector<double> MassifLine(int w, int h, double top, double rough, double round, uint32_t seed) {
  std::vector<double> line(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double u = U(x, w);
    // A broad rounded body (rounder for a smaller `round` power) carrying summits and
    // shoulders from the noise, which fade out toward the feet.
    const double body = std::pow(std::sin(3.14159265 * u), round);
    const double peaks = 0.6 * (Fbm1(u * 3.0, 3, 4, 0.45, seed) - 0.5) * 2.2 +
                         0.4 * (Ridged1(u * 3.0, 3, 3, 0.35, seed + 1) - 0.45) * 2.0;
    const double lift = body * (1.0 - top) * (1.0 - rough + rough * peaks);
    line[size_t(x)] = std::clamp(h * (1.0 - lift), 2.0, double(h));
  }
  return line;
}

}  // namespace

Image MountainGreen(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal woods{24, 24, 4, 0.5, seed + 8};
  Fractal rock{16, 16, 5, 0.5, seed + 7};
  const auto ridge = MassifLine(w, h, 0.14, 0.3, 0.6, seed + 1);
  PaintRange(img, ridge, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(ridge, x, depth), sun, 0.25);
    // Bare rock about the summit, meadow below it, woods thickening toward the foot.
    const double bare =
        SmoothStep(0.42, 0.28, v + 0.08 * (Fbm(U(x, w), v, rock) - 0.5)) * SmoothStep(90.0, 10.0, depth);
    const double wood = SmoothStep(0.45, 0.7, Fbm(U(x, w), v, woods) + 0.3 * v);
    Rgb col = Mix(Hex(0x6E9E4E), Hex(0x355E30), wood);
    col = Mix(col, Hex(0x8E8A80) * (0.9 + 0.2 * Ridged(U(x, w), v, rock)), bare);
    col = col * light * (0.93 + 0.14 * Fbm(U(x, w), v, rock));
    return Mix(col, Hex(0x9FBFD8), 0.18);
  });
  return img;
}

Image SnowMountain(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal rock{16, 16, 5, 0.5, seed + 7};
  const auto ridge = MassifLine(w, h, 0.06, 0.4, 0.8, seed + 1);
  PaintRange(img, ridge, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h), slope = FaceSlope(ridge, x, depth);
    const double light = FaceLight(slope, sun, 0.3);
    Rgb snow = Mix(Hex(0x9AAACB), Hex(0xE4ECF7), Clamp01(0.5 + 0.6 * (light - 1.0) / 0.3));
    const double crease = Ridged(U(x, w), v, rock);
    const double bare = SmoothStep(0.7, 0.9, std::fabs(slope) * 0.35 + crease * 0.55 + 0.12 * v) * 0.85;
    Rgb col = Mix(snow, Hex(0x565F72) * light, bare);
    return Mix(col, Hex(0xA9BCD8), 0.15);
  });
  return img;
}

Image DuneHill(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = 1.0;
  Fractal ripples{48, 96, 3, 0.5, seed + 7};
  std::vector<double> crest(static_cast<size_t>(w));
  const double peak = 0.62 + 0.08 * HashUnit(seed, 1);
  for (int x = 0; x < w; ++x) {
    const double u = U(x, w);
    // A long windward slope up to a sharp crest, a short steep lee face down to the foot.
    const double hump = u < peak ? std::pow(std::sin(u / peak * 1.5707963), 1.6)
                                 : std::pow(std::cos((u - peak) / (1.0 - peak) * 1.5707963), 1.3);
    crest[size_t(x)] =
        std::clamp(h * (1.0 - 0.7 * hump - 0.03 * (Fbm1(u * 6, 6, 3, 0.5, seed) - 0.5)), 2.0, double(h));
  }
  PaintRange(img, crest, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h);
    const double side = std::tanh(FaceSlope(crest, x, 1.0 + depth * 1.2) * 6.0 * sun);
    Rgb col = Mix(Hex(0xB4834C), Hex(0xE6C38A), 0.5 + 0.5 * side);
    col = col * (0.95 + 0.1 * Fbm(U(x, w), v, ripples));
    return col * (1.0 - 0.1 * SmoothStep(0.0, 200.0, depth));
  });
  return img;
}

Image Volcano(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = -1.0;
  Fractal ash{16, 16, 5, 0.5, seed + 7};
  const double crater = w * 0.07, top = h * 0.22, cx = w * 0.5;
  std::vector<double> ridge(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double dx = std::fabs(x + 0.5 - cx);
    const double t = std::clamp((dx - crater) / (cx - crater), 0.0, 1.0);
    // Concave flanks, a dip for the crater, a little roughness on the slopes.
    const double flank = top + (h - top) * (1.0 - std::pow(1.0 - t, 2.4));
    const double notch = dx < crater ? 8.0 * (1.0 - dx / crater) : 0.0;
    ridge[size_t(x)] =
        std::clamp(flank + notch + 6.0 * (Fbm1(U(x, w) * 8, 8, 4, 0.5, seed) - 0.5), 2.0, double(h));
  }
  const Rgb lava = Hex(0xFF7A24), hot = Hex(0xFFD27A);
  PaintRange(img, ridge, 1.0, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(ridge, x, depth), sun, 0.25);
    Rgb col = Mix(Hex(0x4A3A40), Hex(0x2A2026), SmoothStep(0.2, 0.9, v)) * light;
    col = col * (0.88 + 0.24 * Ridged(U(x, w), v, ash));
    // Two streams of lava from the crater, a hot core in a wide glow, cooling as they run.
    const double drop = y - top;
    for (const double side : {-1.0, 1.0}) {
      if (drop <= 0.0) break;
      const double path = cx + side * (crater * 0.5 + drop * 0.28) + 9.0 * std::sin(drop * 0.05 + side * 2.0);
      const double dx = x + 0.5 - path, fade = std::max(0.0, 1.0 - drop / (h * (side < 0 ? 0.7 : 0.45)));
      col = Mix(col, lava, 0.55 * fade * std::exp(-dx * dx / 90.0));
      col = Mix(col, hot, fade * std::exp(-dx * dx / 5.0));
    }
    return col;
  });
  // The crater's fire lights the air over it.
  Glow(img, cx, top - 4.0, crater * 1.4, 22.0, lava, 0.5);
  Glow(img, cx, top + 3.0, crater * 0.9, 4.0, hot, 0.9);
  return img;
}

Image SnowRangeNight(int w, int h, uint32_t seed) { return ByNight(SnowRangeFar(w, h, seed)); }

Image VolcanoesNight(int w, int h, uint32_t seed) { return ByNight(VolcanoesFar(w, h, seed)); }

Image HillsDusk(int w, int h, uint32_t seed) { return AtDusk(HillsFar(w, h, seed)); }

namespace {

// A row of mesas and buttes: flat tops on steep cliffs with a talus at their feet, `count`
// of them across the width on a low rolling base; the line keeps wrapping with the width.
std::vector<double> MesaLine(int w, int h, double base, double top, int count, uint32_t seed) {
  std::vector<double> line(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    line[size_t(x)] = h * (base - 0.03 * (Fbm1(U(x, w) * 6, 6, 3, 0.5, seed) - 0.5));
  for (int i = 0; i < count; ++i) {
    const double cx = (i + 0.25 + 0.5 * HashUnit(uint32_t(i), seed, 1)) * w / count;
    // A broad mesa or a narrow butte, some of them tall.
    const double half = w / count * (0.06 + 0.26 * HashUnit(uint32_t(i), seed, 2));
    const double crown = h * (top + (base - top) * 0.55 * HashUnit(uint32_t(i), seed, 3));
    const double cliff = 3.0 + 5.0 * HashUnit(uint32_t(i), seed, 4), talus = half * 0.7 + 14.0;
    for (int x = 0; x < w; ++x) {
      double dx = std::fabs(x + 0.5 - cx);
      dx = std::min(dx, w - dx);
      if (dx > half + cliff + talus) continue;
      // The cap rock: level with a little roughness, then the cliff, then the talus slope
      // falling concavely to the base.
      const double cap = crown + h / 200.0 * (Fbm1(U(x, w) * 64, 64, 2, 0.5, seed + uint32_t(i)) - 0.5);
      const double shoulder = crown + (line[size_t(x)] - crown) * 0.45;
      double row;
      if (dx <= half)
        row = cap;
      else if (dx <= half + cliff)
        row = cap + (shoulder - cap) * SmoothStep(0.0, 1.0, (dx - half) / cliff);
      else
        row = shoulder +
              (line[size_t(x)] - shoulder) * (1.0 - std::pow(1.0 - (dx - half - cliff) / talus, 2.0));
      line[size_t(x)] = std::min(line[size_t(x)], row);
    }
  }
  for (double& row : line) row = std::clamp(row, 3.0, h - 6.0);
  return line;
}

const Ramp& AutumnWoods() {
  // Rust, red, orange, gold and the last green of the oaks.
  static const Ramp ramp({{0.0, 0x7E3020},
                          {0.3, 0xB24A26},
                          {0.5, 0xD27A2C},
                          {0.7, 0xDDA83E},
                          {0.85, 0xB9A046},
                          {1.0, 0x5E6A34}});
  return ramp;
}

}  // namespace

Image DesertDusk(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = -1.0;  // the low sun of the dusk sky lies on the left
  // Rows and slopes are painted for a picture 512 rows high and scaled to this one's.
  const double k = h / 512.0;
  Fractal gullies{128, int(4 * k), 4, 0.55, seed + 7};
  Fractal ripples{96, int(48 * k), 3, 0.5, seed + 8};
  // Far mesas in the evening haze, then nearer buttes, their sunward cliffs glowing, their
  // faces furrowed by gullies and banded in layers of rock.
  struct Rocks {
    double base, top;
    int count;
    uint32_t lit, face, shade;
    double haze, soft;
  };
  const Rocks rocks[] = {
      {0.6, 0.45, 4, 0xD08A70, 0x9A6470, 0x5E4468, 0.5, 1.3},
      {0.7, 0.53, 3, 0xE08850, 0xA85C48, 0x4E3042, 0.24, 1.0},
  };
  uint32_t next = seed;
  for (const Rocks& r : rocks) {
    const auto ridge = MesaLine(w, h, r.base, r.top, r.count, ++next);
    const uint32_t layers = ++next;
    PaintRange(img, ridge, r.soft, [&](int x, int y, double depth) {
      const double v = U(y, h);
      // The cliffs and talus slopes turn to or from the sun; the faces toward us lie between.
      const double side = std::tanh(FaceSlope(ridge, x, 1.0 + depth * 0.15 / k) / k * 1.2 * sun);
      Rgb col = side >= 0.0 ? Mix(Hex(r.face), Hex(r.lit), side) : Mix(Hex(r.face), Hex(r.shade), -side);
      // Layers of rock of uneven thickness, and gullies running down the faces.
      const double band = Fbm1((y / k + 9.0 * Fbm(U(x, w), v, ripples)) * 0.09, 64, 3, 0.55, layers);
      const double gully =
          Ridged(U(x, w), v, gullies) * SmoothStep(0.35, 0.7, Fbm(U(x, w), v * 0.5, ripples));
      col = col * (0.9 + 0.16 * band) * (1.02 - 0.22 * gully);
      // The cap rock catches the last light.
      col = Mix(col, Hex(0xF2A878), 0.45 * SmoothStep(5.0 * k, 0.0, depth));
      return Mix(col, DuskSky()(v) * 0.85, r.haze * (0.8 + 0.2 * SmoothStep(0.5, 0.9, v)));
    });
  }
  // Rows of dunes, their windward slopes lit orange and their lee faces in violet shade.
  struct Row {
    double base, amp;
    int count;
    uint32_t lit, shade;
    double haze, soft;
  };
  const Row rows[] = {
      {0.79, 0.05, 8, 0xD99258, 0x6E4C62, 0.2, 1.0},
      {0.89, 0.05, 5, 0xCF8046, 0x5E3E52, 0.06, 0.8},
  };
  for (const Row& row : rows) {
    const auto crest = DuneLine(w, h, row.base, row.amp, row.count, ++next);
    PaintRange(img, crest, row.soft, [&](int x, int y, double depth) {
      const double v = U(y, h);
      const double side = std::tanh(FaceSlope(crest, x, 1.0 + depth * 1.5 / k) / k * 8.0 * sun);
      Rgb col = Mix(Hex(row.shade), Hex(row.lit), 0.5 + 0.5 * side);
      col = col * (0.96 + 0.08 * Fbm(U(x, w), v, ripples));
      col = col * (1.0 - 0.15 * SmoothStep(0.0, 90.0 * k, depth));
      return Mix(col, DuskSky()(v) * 0.85, row.haze);
    });
  }
  // The evening's haze over the sand at the foot.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (img.Alpha(x, y) > 0.0)
        img.Set(x, y, Mix(img.Get(x, y), Hex(0xB07C86), 0.3 * SmoothStep(0.9, 1.0, U(y, h))),
                img.Alpha(x, y));
  return img;
}

Image AutumnHillsDusk(int w, int h, uint32_t seed) {
  Image img(w, h);
  const double sun = -1.0;
  // Rows and slopes are painted for a picture 512 rows high and scaled to this one's.
  const double k = h / 512.0;
  Fractal patches{32, int(8 * k), 3, 0.55, seed + 9};
  // Far mountains, blue-violet in the evening haze.
  const auto far = RidgeLine(w, h, {0.44, 0.13, 5, 0.45, seed + 1});
  PaintRange(img, far, 1.3, [&](int x, int y, double depth) {
    const double v = U(y, h), light = FaceLight(FaceSlope(far, x, depth / k) / k, sun, 0.22);
    Rgb col = Mix(Hex(0x6A5A88), Hex(0x5C4E78), SmoothStep(0.0, 140.0 * k, depth)) * light;
    col = col * (0.95 + 0.1 * Fbm(U(x, w), v, patches));
    return Mix(col, DuskSky()(v) * 0.9, 0.45 + 0.2 * SmoothStep(0.45, 0.8, v));
  });
  // Three rows of wooded hills in their autumn colours, from the farthest, most hazed, to
  // the nearest, darkest, with round crowns on every crest; each in the low light from the
  // left, the crests catching it and the slopes darkening toward the valley below.
  struct Hills {
    Profile shape;
    int spacing;
    double crowns, haze, soft, dim, colour;
    int cells;  // crowns across the width
  };
  const Hills hills[] = {
      {{0.57, 0.07, 5, 0.0, seed + 2}, 8, 6.0, 0.55, 1.1, 0.9, 0.45, 256},
      {{0.69, 0.08, 7, 0.0, seed + 3}, 11, 9.0, 0.3, 1.0, 0.75, 0.75, 176},
      {{0.83, 0.08, 9, 0.0, seed + 4}, 15, 13.0, 0.1, 0.8, 0.6, 1.0, 128},
  };
  uint32_t next = seed + 10;
  for (const Hills& hl : hills) {
    const auto ground = RidgeLine(w, h, hl.shape);
    auto crest = ground;
    AddTreeline(crest, ++next, hl.spacing, hl.crowns * k * 0.6, false);
    PaintRange(img, crest, hl.soft, [&](int x, int y, double depth) {
      const double v = U(y, h), light = FaceLight(FaceSlope(ground, x, depth / k) / k, sun, 0.25);
      // Stands of trees by colour (the farther, the more alike in the haze), each crown
      // shaded round.
      // Trees in stands of one colour: each crown takes its stand's colour, a little of its own.
      const double spacing = double(w) / hl.cells;
      const Crown crown = CrownAt(x + 0.5, y + 0.5, w, spacing, spacing * 0.6, next * 31u, sun);
      const double tone = 0.7 * Fbm(U(x, w), v, patches) + 0.3 * HashUnit(crown.id, 3);
      Rgb col = Mix(Hex(0xB0602E), AutumnWoods()(tone), hl.colour);
      col = crown.covered ? col * (0.6 + 0.6 * crown.light) : col * 0.42;
      // Measured from the ground under the crowns, so each crown does not drag a streak of
      // light and shade down the slope below it.
      const double below = (y + 0.5 - ground[size_t(x)]) / k;
      const double rim = SmoothStep(8.0, -4.0, below);
      col = col * light * hl.dim * Rgb{0.92, 0.74, 0.74} * (1.0 + 0.25 * rim) *
            (1.0 - 0.3 * SmoothStep(10.0, 110.0, below));
      return Mix(col, DuskSky()(v) * 0.8, hl.haze);
    });
  }
  // Evening mist in the valley at the foot.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (img.Alpha(x, y) > 0.0)
        img.Set(x, y, Mix(img.Get(x, y), Hex(0x8A6A84), 0.45 * SmoothStep(0.88, 1.0, U(y, h))),
                img.Alpha(x, y));
  return img;
}

}  // namespace content
