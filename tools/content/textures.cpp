// Texture recipes: layered noise coloured through ramps and lit from the upper left.
#include "content/textures.h"

#include <algorithm>
#include <cmath>

#include "content/backdrops.h"
#include "content/noise.h"

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Lighting factor from a wrapping height field: 1.0 on flat ground, brighter on slopes
// that face the upper left, darker on slopes facing away.
std::vector<double> Lighting(const std::vector<double>& h, int w, int ht, double strength) {
  std::vector<double> out(h.size());
  const double lx = -0.55, ly = -0.65, lz = 0.52;  // normalised light direction
  for (int y = 0; y < ht; ++y) {
    for (int x = 0; x < w; ++x) {
      auto at = [&](int xx, int yy) { return h[size_t((yy + ht) % ht) * w + size_t((xx + w) % w)]; };
      double nx = (at(x - 1, y) - at(x + 1, y)) * strength;
      double ny = (at(x, y - 1) - at(x, y + 1)) * strength;
      double len = std::sqrt(nx * nx + ny * ny + 1.0);
      double d = (nx * lx + ny * ly + lz) / len;
      out[size_t(y) * w + x] = 0.3 + 0.7 * std::max(0.0, d) / lz;
    }
  }
  return out;
}

// Per-pixel grain that repeats with the tile.
double Grain(int x, int y, uint32_t seed) { return HashUnit(uint32_t(x), uint32_t(y), seed, 77) - 0.5; }

double U(int x, int w) { return (x + 0.5) / w; }

template <typename HeightFn, typename ColourFn>
Image Lit(int w, int h, double strength, HeightFn height, ColourFn colour) {
  std::vector<double> field(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) field[size_t(y) * w + x] = height(x, y);
  auto light = Lighting(field, w, h, strength);
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.Set(x, y, colour(x, y, field[size_t(y) * w + x], light[size_t(y) * w + x]));
  return img;
}

// Stones set in a fill: large rounded stones in cells of a coarse grid (a share of the cells
// holds one), lit as domes from the upper left, each with a soft shadow below it in the
// ground. `shadow` is 0..1 around a stone, `stone` 0..1 inside it with its own shade.
struct Stones {
  double stone = 0.0;   // coverage of the stone at the pixel
  double shadow = 0.0;  // the ground's darkening under and right of it
  double light = 1.0;   // the dome's lighting inside the stone
  double shade = 0.5;   // the stone's own tone, 0..1
};

Stones StonesAt(double u, double v, int cells, double share, double rMin, double rMax, uint32_t seed,
                const Fractal& edge) {
  Stones out;
  const double gx = u * cells, gy = v * cells;
  const int cx = int(std::floor(gx)), cy = int(std::floor(gy));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int ix = ((cx + dx) % cells + cells) % cells, iy = ((cy + dy) % cells + cells) % cells;
      if (HashUnit(uint32_t(ix), uint32_t(iy), seed, 1) > share) continue;
      const double px = cx + dx + 0.25 + 0.5 * HashUnit(uint32_t(ix), uint32_t(iy), seed, 2);
      const double py = cy + dy + 0.25 + 0.5 * HashUnit(uint32_t(ix), uint32_t(iy), seed, 3);
      const double r = rMin + (rMax - rMin) * HashUnit(uint32_t(ix), uint32_t(iy), seed, 4);
      // Flattened and turned a little, its outline wobbling.
      const double flat = 0.65 + 0.3 * HashUnit(uint32_t(ix), uint32_t(iy), seed, 5);
      const double turn = 6.2832 * HashUnit(uint32_t(ix), uint32_t(iy), seed, 6);
      const double ox = gx - px, oy = gy - py;
      const double a = ox * std::cos(turn) + oy * std::sin(turn),
                   b = -ox * std::sin(turn) + oy * std::cos(turn);
      const double wobble = 1.0 + 0.18 * (Fbm(u, v, edge) - 0.5);
      const double d = std::sqrt(a * a + (b / flat) * (b / flat)) / (r * wobble);
      // The shadow: the same shape moved down and right, wider and soft.
      const double sx = gx - px - r * 0.25, sy = gy - py - r * 0.35;
      const double sd = std::sqrt(sx * sx + sy * sy * 1.3) / (r * 1.25);
      out.shadow = std::max(out.shadow, 1.0 - SmoothStep(0.6, 1.0, sd));
      const double cover = 1.0 - SmoothStep(0.9, 1.0, d);
      if (cover > out.stone) {
        out.stone = cover;
        out.shade = HashUnit(uint32_t(ix), uint32_t(iy), seed, 7);
        // A dome lit from the upper left: brighter toward the light, dark at the far rim.
        const double nx = std::clamp(ox / r, -1.0, 1.0), ny = std::clamp(oy / (r * flat), -1.0, 1.0);
        const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
        out.light = std::clamp(0.55 + 0.55 * (-0.55 * nx - 0.65 * ny + 0.52 * nz), 0.35, 1.25);
      }
    }
  return out;
}

// Earth: broad, softly painted patches of a warm tone (features of 100 pixels and more),
// rounded stones of 20 to 50 pixels set in it with their shadows, and few pebbles; almost no
// per-pixel grain, so it reads as painted ground at any size.
Image EarthFill(int w, int h, uint32_t seed, const Ramp& ramp, uint32_t stoneDark, uint32_t stoneLight,
                double stoneShare) {
  Fractal patches{3, 3, 4, 0.5, seed};
  Fractal swirl{6, 6, 3, 0.5, seed + 1};
  Fractal edge{8, 8, 2, 0.5, seed + 2};
  // Lumps and furrows of the earth, 40 to 80 pixels across, gently lit.
  Fractal clods{8, 8, 3, 0.45, seed + 5};
  return Lit(
      w, h, 16.0, [&](int x, int y) { return Fbm(U(x, w), U(y, h), clods); },
      [&](int x, int y, double, double light) {
        const double u = U(x, w), v = U(y, h);
        const double t = 0.65 * Fbm(u, v, patches) + 0.35 * Fbm(u, v, swirl);
        Rgb col = ramp(std::clamp((t - 0.5) * 1.6 + 0.5, 0.0, 1.0)) * (0.8 + 0.25 * light);
        const Stones big = StonesAt(u, v, 6, stoneShare, 0.2, 0.36, seed + 3, edge);
        const Stones small = StonesAt(u, v, 14, 0.06, 0.14, 0.22, seed + 4, edge);
        col = col * (1.0 - 0.35 * std::max(big.shadow, 0.6 * small.shadow));
        for (const Stones* s : {&small, &big}) {
          if (s->stone <= 0.0) continue;
          const Rgb stone = Mix(Hex(stoneDark), Hex(stoneLight), s->shade) * s->light;
          col = Mix(col, stone, s->stone);
        }
        return col * (1.0 + 0.04 * Grain(x, y, seed));
      });
}

Image Soil(int w, int h, uint32_t seed) {
  return EarthFill(w, h, seed, Ramp({{0.0, 0x3A2314}, {0.4, 0x5A3820}, {0.75, 0x74502E}, {1.0, 0x8A6238}}),
                   0x6E6458, 0xA49A8A, 0.2);
}

// Clay: the meadow's second ground, red-brown and with fewer stones.
Image Clay(int w, int h, uint32_t seed) {
  return EarthFill(w, h, seed, Ramp({{0.0, 0x5A2A18}, {0.45, 0x7E4124}, {0.8, 0x9A5A32}, {1.0, 0xAE6E40}}),
                   0x7A6A5C, 0xB8A894, 0.12);
}

// Blocks of rock: cells of a coarse grid (70 to 100 pixels) each in its own tone, their
// joints dark and their rounded edges lit from the upper left, a broad mottle over them.
Image Blocks(int w, int h, uint32_t seed, const Ramp& ramp, int cells, double veinShare,
             uint32_t veinColour) {
  Fractal mottle{4, 4, 4, 0.5, seed};
  Fractal fine{12, 12, 3, 0.5, seed + 1};
  auto edgeAt = [&](int x, int y) { return Cellular(U(x, w), U(y, h), cells, cells, seed + 2); };
  return Lit(
      w, h, 9.0,
      [&](int x, int y) {
        const Cells c = edgeAt(x, y);
        return 0.75 * SmoothStep(0.0, 0.16, c.f2 - c.f1) + 0.25 * Fbm(U(x, w), U(y, h), fine);
      },
      [&](int x, int y, double, double light) {
        const double u = U(x, w), v = U(y, h);
        const Cells c = edgeAt(x, y);
        const double edge = c.f2 - c.f1;
        const double tone = 0.5 + 0.25 * (HashUnit(c.id) - 0.5) + 0.6 * (Fbm(u, v, mottle) - 0.5) +
                            0.1 * (Fbm(u, v, fine) - 0.5);
        Rgb col = ramp(std::clamp(tone, 0.0, 1.0)) * (0.7 + 0.35 * light);
        // Joints come and go along their length, so the rock reads as cracked, not paved.
        const double open = SmoothStep(0.35, 0.6, Fbm(u, v, mottle) * 0.5 + HashUnit(c.id, 3) * 0.5);
        col = Mix(col, col * 0.3, (1.0 - SmoothStep(0.0, 0.035, edge)) * (0.35 + 0.65 * open));
        if (veinShare > 0.0 && HashUnit(c.id, 9) < veinShare) {
          // A glowing vein along this block's joint, with a soft glow into the rock.
          const double core = 1.0 - SmoothStep(0.0, 0.03, edge);
          const double halo = 1.0 - SmoothStep(0.0, 0.1, edge);
          col = Mix(col, Hex(veinColour) * 0.7, halo * 0.35);
          col = Mix(col, Hex(veinColour), core * 0.95);
        }
        return col * (1.0 + 0.04 * Grain(x, y, seed));
      });
}

Image Rock(int w, int h, uint32_t seed) {
  return Blocks(w, h, seed, Ramp({{0.0, 0x4A4B50}, {0.5, 0x6A6A6E}, {1.0, 0x8E8A84}}), 4, 0.0, 0);
}

// The volcano's ground: dark basalt in warm browns, a few of its joints glowing with lava.
Image Basalt(int w, int h, uint32_t seed) {
  return Blocks(w, h, seed, Ramp({{0.0, 0x24181A}, {0.5, 0x4A2E28}, {1.0, 0x6E4436}}), 5, 0.3, 0xFF7A1A);
}

// The desert's second ground: sandstone in banks of orange and ochre, broken into blocks.
Image Sandstone(int w, int h, uint32_t seed) {
  Fractal bankShape{4, 2, 3, 0.5, seed + 5};
  const Ramp banks({{0.0, 0xB0683A}, {0.25, 0xCC8A4E}, {0.5, 0xD8A466}, {0.75, 0xC07848}, {1.0, 0xB0683A}});
  Image blocks = Blocks(w, h, seed, Ramp({{0.0, 0xB8B8B8}, {1.0, 0xFFFFFF}}), 3, 0.0, 0);
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = U(x, w), v = U(y, h);
      // Banks that wave across the tile: four bands a tile, their rows bent by the noise.
      const double band = std::fmod(v * 4.0 + 0.6 * (Fbm(u, v, bankShape) - 0.5) + 4.0, 1.0);
      const Rgb light = blocks.Get(x, y);
      img.Set(x, y, banks(band) * light);
    }
  return img;
}

Image Sand(int w, int h, uint32_t seed) {
  Fractal tint{8, 8, 4, 0.5, seed + 1};
  Fractal fine{32, 32, 2, 0.5, seed + 2};
  Ramp ramp({{0.0, 0xC29B5E}, {0.5, 0xD6B477}, {1.0, 0xE6CB94}});
  return Lit(
      w, h, 4.0,
      [&](int x, int y) { return 0.6 * Fbm(U(x, w), U(y, h), tint) + 0.4 * Fbm(U(x, w), U(y, h), fine); },
      [&](int x, int y, double, double light) {
        Rgb col =
            ramp(0.5 + 0.8 * (Fbm(U(x, w), U(y, h), tint) - 0.5) + 0.4 * (Fbm(U(x, w), U(y, h), fine) - 0.5));
        double g = Grain(x, y, seed);
        // Scattered darker and lighter grains, a few pebbles.
        double speck = HashUnit(uint32_t(x), uint32_t(y), seed, 5);
        if (speck > 0.97)
          col = Mix(col, Hex(0x8A6E48), 0.45);
        else if (speck < 0.03)
          col = Mix(col, Hex(0xF6E8C8), 0.5);
        Cells c = Cellular(U(x, w), U(y, h), 12, 12, seed + 3);
        if (HashUnit(c.id) > 0.85 && c.f1 < 0.13)
          col = Mix(col, Hex(0x9C8A72), 0.7 * SmoothStep(0.13, 0.08, c.f1));
        return col * ((0.85 + 0.15 * light) * (1.0 + 0.18 * g));
      });
}

// The desert's rim: pale, wind-combed sand bleached by the sun, lighter than the sand under
// it so that the top of a dune reads at a glance.
Image SandCrust(int w, int h, uint32_t seed) {
  Fractal tint{6, 6, 4, 0.5, seed + 1};
  Fractal ripple{12, 24, 3, 0.5, seed + 2};
  Ramp ramp({{0.0, 0xE2C890}, {0.5, 0xEFDDB0}, {1.0, 0xF8EDCF}});
  return Lit(
      w, h, 6.0,
      [&](int x, int y) {
        // Ripples crossing the tile, bent by the noise; they tile with it.
        const double v = U(y, h) * 8.0 + 0.8 * Fbm(U(x, w), U(y, h), ripple);
        return 0.5 + 0.5 * std::sin(2 * kPi * v);
      },
      [&](int x, int y, double, double light) {
        const Rgb col = ramp(0.5 + 0.8 * (Fbm(U(x, w), U(y, h), tint) - 0.5));
        return col * ((0.9 + 0.1 * light) * (1.0 + 0.04 * Grain(x, y, seed)));
      });
}

Image Ice(int w, int h, uint32_t seed) {
  Fractal base{6, 6, 5, 0.5, seed};
  Fractal fine{16, 16, 3, 0.5, seed + 1};
  // Deep teal rather than the sky's blue, so that the ice stands apart from a day sky.
  Ramp ramp({{0.0, 0x1C4C5E}, {0.5, 0x367A8C}, {1.0, 0x6AAAB8}});
  return Lit(
      w, h, 6.0,
      [&](int x, int y) { return 0.6 * Fbm(U(x, w), U(y, h), base) + 0.4 * Fbm(U(x, w), U(y, h), fine); },
      [&](int x, int y, double height, double light) {
        Cells c = Cellular(U(x, w), U(y, h), 9, 9, seed + 2);
        double crack = 1.0 - SmoothStep(0.0, 0.035, c.f2 - c.f1);
        Rgb col = ramp(0.5 + 0.9 * (height - 0.5) + 0.12 * (HashUnit(c.id) - 0.5));
        // Pale cracks and bubbles inside clear blue ice.
        col = Mix(col, Hex(0xD8EEF8), crack * 0.45);
        if (HashUnit(uint32_t(x), uint32_t(y), seed, 9) > 0.996) col = Hex(0xE8F6FF);
        return col * (0.85 + 0.15 * light);
      });
}

// The volcano's rim: molten rock in wide glowing rivers between floes of crust that still
// glow red, so that the top of the dark basalt reads at a glance.
Image Lava(int w, int h, uint32_t seed) {
  Fractal heat{3, 3, 5, 0.55, seed};
  Fractal crust{6, 6, 4, 0.5, seed + 1};
  Ramp glow({{0.0, 0x6A1000}, {0.35, 0xC83000}, {0.7, 0xFF8A10}, {1.0, 0xFFE58A}});
  Ramp rock({{0.0, 0x4A1808}, {1.0, 0x8A3A18}});
  auto cracks = [&](int x, int y) {
    Cells c = Cellular(U(x, w), U(y, h), 6, 6, seed + 2);
    return 1.0 - SmoothStep(0.0, 0.4, c.f2 - c.f1);
  };
  return Lit(
      w, h, 60.0, [&](int x, int y) { return Fbm(U(x, w), U(y, h), crust) * (1.0 - cracks(x, y)); },
      [&](int x, int y, double, double light) {
        double k = cracks(x, y);
        double t = Fbm(U(x, w), U(y, h), heat);
        Rgb hot = glow(Clamp01(k * (0.6 + 0.6 * t)));
        Rgb cold = rock(Fbm(U(x, w), U(y, h), crust)) * light;
        return Mix(cold, hot, SmoothStep(0.05, 0.5, k));
      });
}

Image Metal(int w, int h, uint32_t seed) {
  const int plates = 4;
  Fractal brush{1, 64, 3, 0.6, seed};
  Fractal rust{4, 4, 5, 0.55, seed + 1};
  auto plate = [&](int x, int y, double* fx, double* fy) {
    // Half a plate off the tile's edge, so the wrap falls inside a plate.
    double px = U(x, w) * plates + 0.5, py = U(y, h) * plates + 0.5;
    *fx = px - std::floor(px);
    *fy = py - std::floor(py);
  };
  return Lit(
      w, h, 14.0,
      [&](int x, int y) {
        double fx, fy;
        plate(x, y, &fx, &fy);
        double edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
        double seam = SmoothStep(0.0, 0.03, edge);
        double rivet = 0;
        for (double cx : {0.1, 0.9})
          for (double cy : {0.1, 0.9}) {
            double d = std::hypot(fx - cx, fy - cy);
            if (d < 0.05) rivet = std::max(rivet, std::sqrt(1 - (d / 0.05) * (d / 0.05)));
          }
        return 0.6 * seam + 0.4 * rivet;
      },
      [&](int x, int y, double height, double light) {
        double b = Fbm(U(x, w), U(y, h), brush);
        Rgb steel = Mix(Hex(0x6B7078), Hex(0xA3A8AE), b);
        double r = SmoothStep(0.58, 0.75, Fbm(U(x, w), U(y, h), rust));
        Rgb col = Mix(steel, Mix(Hex(0x7A3E1C), Hex(0xA45A26), b), r * 0.85);
        col = col * (0.55 + 0.45 * SmoothStep(0.0, 0.5, height + 0.4));
        return col * light;
      });
}

// Turf: round tufts with no direction of their own; its darkest green stays well off black.
Image Grass(int w, int h, uint32_t seed) {
  Fractal blades{20, 20, 4, 0.55, seed};
  Fractal patches{3, 3, 4, 0.5, seed + 1};
  Ramp ramp({{0.0, 0x2C5E1C}, {0.35, 0x3F8226}, {0.7, 0x66AA34}, {1.0, 0xA2D058}});
  return Lit(
      w, h, 12.0, [&](int x, int y) { return Fbm(U(x, w), U(y, h), blades); },
      [&](int x, int y, double height, double light) {
        double p = Fbm(U(x, w), U(y, h), patches);
        // Turf alone: no flowers or specks, which at a distance read as dirt in the rim.
        Rgb col = ramp(height * 0.7 + p * 0.45 - 0.05);
        return col * ((0.75 + 0.25 * light) * (1.0 + 0.05 * Grain(x, y, seed)));
      });
}

// Bright, nearly white snow, so that a rim of it stands out on ice and rock alike.
Image Snow(int w, int h, uint32_t seed) {
  Fractal base{8, 8, 5, 0.5, seed};
  return Lit(
      w, h, 5.0, [&](int x, int y) { return Fbm(U(x, w), U(y, h), base); },
      [&](int x, int y, double height, double light) {
        Rgb col = Mix(Hex(0xE6F0F8), Hex(0xFFFFFF), SmoothStep(0.25, 0.75, height));
        if (HashUnit(uint32_t(x), uint32_t(y), seed, 3) > 0.994) col = Hex(0xFFFFFF) * 1.25;
        return col * (0.82 + 0.18 * light);
      });
}

// Light water body, tinted by the water colour when drawn; stretched down to the bottom,
// so it darkens with depth and carries caustics near the top.
Image Water(int w, int h, uint32_t seed) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = U(y, h);
      Cells c = Cellular(U(x, w), v, 4, 4, seed);
      double caustic = (1.0 - SmoothStep(0.0, 0.12, c.f2 - c.f1)) * (1.0 - SmoothStep(0.0, 0.5, v));
      Rgb col = Mix(Hex(0xF4FBFF), Hex(0x9FB6C8), SmoothStep(0.0, 1.0, v));
      img.Set(x, y, Mix(col, Hex(0xFFFFFF), caustic * 0.35));
    }
  return img;
}

// The crest line of wave frame f at column x of a frame fw wide and h high.
double CrestAt(int f, int x, int fw, int h, uint32_t seed) {
  const double phase = f * kPi / 2;
  const double t = 2 * kPi * (x + 0.5) / fw;
  return h * 0.5 + h * 0.17 * std::sin(t + phase) + h * 0.08 * std::sin(2 * t - phase * 2) +
         h * 0.03 * (Fbm1(x * 8.0 / fw, 8, 2, 0.5, seed + uint32_t(f)) - 0.5);
}

// Four frames of a rolling crest side by side in the top half, each half the height high and
// width / 4 wide, each repeating horizontally; below each, in the bottom half, the foam on that
// crest: a broken white line along it, thickest where the crest stands high, with flecks under
// it. The water draws the foam over its crest in a colour of its own.
Image Waves(int w, int h, uint32_t seed) {
  Image img(w, h);
  const int frames = 4, fw = w / frames, rowH = h / 2;
  for (int f = 0; f < frames; ++f) {
    for (int x = 0; x < fw; ++x) {
      const double crest = CrestAt(f, x, fw, rowH, seed);
      for (int y = 0; y < rowH; ++y) {
        double cov = Clamp01(y + 0.5 - crest + 0.5);
        if (cov <= 0) continue;
        double depth = (y - crest) / (rowH - crest + 1e-9);
        Rgb col = Mix(Hex(0xFFFFFF), Hex(0xF4FBFF), SmoothStep(0.0, 0.35, depth));
        img.Set(f * fw + x, y, col, cov);
      }
      // The foam: thicker on the high parts of the crest, broken by noise that runs with it.
      const double high = Clamp01((rowH * 0.5 - crest) / (rowH * 0.25) + 0.5);
      const double breakup = Fbm1(x * 16.0 / fw, 16, 3, 0.5, seed + 40);
      const double thick = (1.0 + 3.5 * high) * SmoothStep(0.3, 0.55, breakup);
      for (int y = 0; y < rowH; ++y) {
        const double below = y + 0.5 - crest;
        double a = 0.0;
        if (below > -0.5 && below < thick + 0.5) a = Clamp01(below + 0.5) * Clamp01(thick + 0.5 - below);
        // Flecks of foam a little under the line.
        if (below >= thick && below < thick + 6.0 &&
            HashUnit(uint32_t(x), uint32_t(y), seed, uint32_t(50 + f)) > 0.9)
          a = std::max(a, 0.6 * (1.0 - (below - thick) / 6.0));
        if (a > 0.0) img.Set(f * fw + x, rowH + y, Hex(0xFFFFFF), a);
      }
    }
  }
  return img;
}

// Vertical sky gradient with a little dither so the bands never show.
template <typename Extra>
Image SkyGradient(int w, int h, uint32_t seed, const Ramp& ramp, Extra extra) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c = extra(x, y, ramp(U(y, h)));
      double d = (HashUnit(uint32_t(x), uint32_t(y), seed) - 0.5) / 255.0;
      img.Set(x, y, c + Rgb{d, d, d});
    }
  return img;
}

Image SkyDay(int w, int h, uint32_t seed) {
  Ramp ramp({{0.0, 0x1F56A8}, {0.45, 0x4C8ED8}, {0.8, 0x9FCBEF}, {1.0, 0xDCEEF8}});
  return SkyGradient(w, h, seed, ramp, [&](int x, int y, Rgb c) {
    double dx = (U(x, w) - 0.72) * 2.0, dy = (U(y, h) - 0.3);
    double d = std::sqrt(dx * dx + dy * dy);
    double halo = std::exp(-d * 5.0) * 0.45 + std::exp(-d * 40.0) * 0.6;
    return Mix(c, Hex(0xFFF6DA), Clamp01(halo));
  });
}

Image SkyDusk(int w, int h, uint32_t seed) {
  Ramp ramp({{0.0, 0x17163F}, {0.35, 0x4B3474}, {0.65, 0xC4667A}, {0.85, 0xF4A45E}, {1.0, 0xFBD58F}});
  return SkyGradient(w, h, seed, ramp, [&](int x, int y, Rgb c) {
    // The low sun, where the backdrops' light rays start.
    double dx = (U(x, w) - 0.18) * 2.0, dy = (U(y, h) - 0.58);
    double d = std::sqrt(dx * dx + dy * dy);
    return Mix(c, Hex(0xFFE2A8), Clamp01(std::exp(-d * 4.0) * 0.5 + std::exp(-d * 30.0) * 0.5));
  });
}

double StarAt(int x, int y, int w, int h, uint32_t seed, int count) {
  // Stars are sparse: test the few that fall near this pixel by a coarse grid.
  const int cell = 32;
  int gx = w / cell, gy = h / cell;
  double sum = 0;
  int cx = x / cell, cy = y / cell;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int ux = (cx + dx + gx) % gx, uy = (cy + dy + gy) % gy;
      int n = int(count * HashUnit(uint32_t(ux), uint32_t(uy), seed, 1) * 2.0 / (gx * gy) + 0.5);
      for (int i = 0; i < n; ++i) {
        double sx = (cx + dx) * cell + cell * HashUnit(uint32_t(ux), uint32_t(uy), seed, uint32_t(10 + i));
        double sy = (cy + dy) * cell + cell * HashUnit(uint32_t(ux), uint32_t(uy), seed, uint32_t(100 + i));
        double b = HashUnit(uint32_t(ux), uint32_t(uy), seed, uint32_t(200 + i));
        double size = 0.5 + 1.3 * b * b * b;
        double ddx = x + 0.5 - sx, ddy = y + 0.5 - sy;
        double d2 = ddx * ddx + ddy * ddy;
        double core = std::exp(-d2 / (size * size));
        double glint = b > 0.93 ? std::exp(-std::fabs(ddx) * 1.5) * std::exp(-ddy * ddy) * 0.4 +
                                      std::exp(-std::fabs(ddy) * 1.5) * std::exp(-ddx * ddx) * 0.4
                                : 0.0;
        sum += (0.35 + 0.65 * b) * core + glint;
      }
    }
  return Clamp01(sum);
}

Image SkyNight(int w, int h, uint32_t seed) {
  Ramp ramp({{0.0, 0x03060F}, {0.55, 0x0A1530}, {0.85, 0x1B2D57}, {1.0, 0x2E4470}});
  Fractal band{4, 2, 5, 0.55, seed + 3};
  return SkyGradient(w, h, seed, ramp, [&](int x, int y, Rgb c) {
    double v = U(y, h), u = U(x, w);
    double milky = Fbm(u, v, band) * std::exp(-std::pow((v - 0.3 - 0.06 * std::sin(2 * kPi * u)) * 5.0, 2.0));
    c = Mix(c, Hex(0x6C7FB0), Clamp01(milky * 0.35));
    double s = StarAt(x, y, w, h, seed + 1, 900) * (1.0 - SmoothStep(0.6, 0.95, v));
    return Mix(c, Hex(0xF4F6FF), s);
  });
}

Image Stars(int w, int h, uint32_t seed) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = StarAt(x, y, w, h, seed, 400);
      double warm = HashUnit(uint32_t(x / 4), uint32_t(y / 4), seed, 4);
      img.Set(x, y, Mix(Hex(0xDDE6FF), Hex(0xFFF1D6), warm), s);
    }
  return img;
}

Image Cloud(int w, int h, uint32_t seed) {
  Fractal shape{4, 2, 6, 0.5, seed};
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = U(x, w), v = U(y, h);
      double ex = (u - 0.5) / 0.46, ey = (v - 0.58) / 0.4;
      double e = 1.0 - ex * ex - ey * ey;
      double n = Fbm(u, v, shape);
      double density = SmoothStep(0.0, 0.3, n * 1.1 + e * 0.85 - 0.72);
      double top = Clamp01(1.0 - v * 1.1 + (n - 0.5));
      Rgb col = Mix(Hex(0xAEB9CC), Hex(0xFFFFFF), SmoothStep(0.1, 0.8, top));
      img.Set(x, y, col, density * 0.96);
    }
  return img;
}

}  // namespace

const std::vector<TextureInfo>& TextureCatalogue() {
  static const std::vector<TextureInfo> catalogue = {
      {"texturen/terrain/soil.png", 512, 512, 101, true, true, Soil},
      {"texturen/terrain/clay.png", 512, 512, 111, true, true, Clay},
      {"texturen/terrain/rock.png", 512, 512, 202, true, true, Rock},
      {"texturen/terrain/basalt.png", 512, 512, 212, true, true, Basalt},
      {"texturen/terrain/sand.png", 512, 512, 303, true, true, Sand},
      {"texturen/terrain/sandstone.png", 512, 512, 313, true, true, Sandstone},
      {"texturen/terrain/ice.png", 512, 512, 404, true, true, Ice},
      {"texturen/terrain/lava.png", 256, 256, 505, true, true, Lava},
      {"texturen/terrain/metal.png", 256, 256, 606, true, true, Metal},
      {"texturen/terrain/grass.png", 256, 256, 707, true, true, Grass},
      {"texturen/terrain/sand_top.png", 256, 256, 717, true, true, SandCrust},
      {"texturen/terrain/snow.png", 256, 256, 808, true, true, Snow},
      {"texturen/water/water.png", 128, 128, 909, true, false, Water},
      {"texturen/water/waves.png", 512, 64, 1010, false, false, Waves},
      {"texturen/sky/day.png", 1024, 512, 1111, false, false, SkyDay},
      {"texturen/sky/dusk.png", 1024, 512, 1212, false, false, SkyDusk},
      {"texturen/sky/night.png", 1024, 512, 1313, true, false, SkyNight},
      {"texturen/sky/stars.png", 512, 512, 1414, true, true, Stars},
      {"texturen/sky/cloud_1.png", 256, 128, 1515, false, false, Cloud},
      {"texturen/sky/cloud_2.png", 256, 128, 1616, false, false, Cloud},
      {"texturen/sky/hills_far.png", 2048, 512, 1717, true, false, HillsFar},
      {"texturen/sky/hills_near.png", 2048, 512, 1818, true, false, HillsNear},
      {"texturen/sky/hills_dusk.png", 2048, 512, 1717, true, false, HillsDusk},
      {"texturen/hintergrund/duenen_fern.png", 2048, 512, 1919, true, false, DunesFar},
      {"texturen/hintergrund/schneeberge_fern.png", 2048, 512, 2020, true, false, SnowRangeFar},
      {"texturen/hintergrund/vulkane_fern.png", 2048, 512, 2121, true, false, VolcanoesFar},
      {"texturen/hintergrund/schneeberge_nacht.png", 2048, 512, 2020, true, false, SnowRangeNight},
      {"texturen/hintergrund/vulkane_nacht.png", 2048, 512, 2121, true, false, VolcanoesNight},
      {"texturen/hintergrund/wueste_abend.png", 2048, 1024, 2626, true, false, DesertDusk},
      {"texturen/hintergrund/herbst_abend.png", 2048, 1024, 2727, true, false, AutumnHillsDusk},
      {"texturen/hintergrund/berg_gruen.png", 512, 512, 2222, false, false, MountainGreen},
      {"texturen/hintergrund/schneeberg.png", 512, 512, 2323, false, false, SnowMountain},
      {"texturen/hintergrund/duene.png", 512, 512, 2424, false, false, DuneHill},
      {"texturen/hintergrund/vulkan.png", 512, 512, 2525, false, false, Volcano},
  };
  return catalogue;
}

const TextureInfo* FindTexture(const std::string& name) {
  for (const auto& t : TextureCatalogue())
    if (t.name == name) return &t;
  return nullptr;
}

Image MakeTexture(const TextureInfo& info) { return info.make(info.width, info.height, info.seed); }

}  // namespace content
