// The edge stage: gradients of the mask's alpha mark the rim of the shapes, which gets the
// stage's mask colour in the mask and a grey falloff (or black) in the layer. One worker per
// processor takes a band of columns.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/data/kvnode.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/workers.h"
#include "world/generator/lfc_stages.h"
#include "world/generator/lfc_support.h"
#include "world/generator/valuenoise.h"
#include "world/terrain/landschaft.h"

namespace {

using platform::RandFraction;
using platform::TruncToInt;

// The mask's alpha over the whole store, read once before the workers start: the stage
// never changes alpha, so every worker sees the same values whatever its neighbours have
// recoloured, and a sample costs one array read.
class AlphaPlane {
 public:
  static constexpr int32_t kBlockShift = 4;
  static constexpr int32_t kBlock = 1 << kBlockShift;

  explicit AlphaPlane(const Landschaft& mask)
      : m_rect(mask.GetRect()),
        m_width(std::max(m_rect.right - m_rect.left, 0)),
        m_height(std::max(m_rect.bottom - m_rect.top, 0)),
        m_top(float(m_rect.top)),
        m_bottom(float(m_rect.bottom)),
        m_left(float(m_rect.left)),
        m_right(float(m_rect.right)),
        m_blockColumns((m_width + kBlock - 1) >> kBlockShift),
        m_blockRows((m_height + kBlock - 1) >> kBlockShift) {
    // Every byte is read from the store below: the plane is not cleared first.
    m_alpha.reset(new uint8_t[size_t(m_width) * size_t(m_height)]);
    m_blockAlpha.assign(size_t(m_blockColumns) * size_t(m_blockRows), -1);
    // Rows of blocks are independent: the workers read them.
    const int32_t blockRows = m_blockRows;
    const int n = std::max(1, std::min(platform::ProcessorCount(), blockRows));
    platform::WorkerPool::Shared().Run(n, [&](int job) {
      for (int32_t by = job; by < blockRows; by += n) ReadBlockRow(mask, by);
    });
  }

  // The alpha at a column and a float row, as a pixel lookup finds it (the row truncated
  // toward zero); 0 outside the store, so such a sample adds nothing.
  int32_t AtRow(int32_t x, float y) const {
    if (!(y >= m_top && y < m_bottom)) return 0;
    return m_alpha[size_t(platform::TruncInRange(y) - m_rect.top) * size_t(m_width) +
                   size_t(x - m_rect.left)];
  }
  int32_t AtColumn(float x, int32_t y) const {
    if (!(x >= m_left && x < m_right)) return 0;
    return m_alpha[size_t(y - m_rect.top) * size_t(m_width) +
                   size_t(platform::TruncInRange(x) - m_rect.left)];
  }
  int32_t At(int32_t x, int32_t y) const {
    return m_alpha[size_t(y - m_rect.top) * size_t(m_width) + size_t(x - m_rect.left)];
  }
  // Whether the pixel is part of a shape; nothing outside the store is.
  bool Solid(int32_t x, int32_t y) const {
    return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom && At(x, y) != 0;
  }

  // Per block of 16 x 16 pixels: whether every sample that any of its pixels can take, out
  // to `reach` pixels along its row and column, lies inside the store and has the pixel's
  // own alpha. Such pixels see no gradient, so they can be passed by.
  std::vector<uint8_t> QuietBlocks(int32_t reach) const {
    std::vector<uint8_t> quiet(m_blockAlpha.size(), 0);
    const int32_t r = (reach + kBlock - 1) >> kBlockShift;
    for (int32_t by = r; by < m_blockRows - r; ++by)
      for (int32_t bx = r; bx < m_blockColumns - r; ++bx) {
        const int16_t a = m_blockAlpha[size_t(by) * size_t(m_blockColumns) + size_t(bx)];
        bool same = a >= 0;
        for (int32_t yy = by - r; same && yy <= by + r; ++yy)
          for (int32_t xx = bx - r; same && xx <= bx + r; ++xx)
            same = m_blockAlpha[size_t(yy) * size_t(m_blockColumns) + size_t(xx)] == a;
        quiet[size_t(by) * size_t(m_blockColumns) + size_t(bx)] = same;
      }
    return quiet;
  }
  bool Quiet(const std::vector<uint8_t>& quiet, int32_t x, int32_t y) const {
    return quiet[size_t((y - m_rect.top) >> kBlockShift) * size_t(m_blockColumns) +
                 size_t((x - m_rect.left) >> kBlockShift)] != 0;
  }

 private:
  void ReadBlockRow(const Landschaft& mask, int32_t by) {
    const int32_t y0 = m_rect.top + by * kBlock, y1 = std::min(y0 + kBlock, m_rect.bottom);
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* row = &m_alpha[size_t(y - m_rect.top) * size_t(m_width)];
      for (int32_t x = m_rect.left; x < m_rect.right;) {
        int32_t count = 0;
        const uint32_t* p = mask.PeekRow(x, y, count);
        if (!p) {
          std::fill(row + (x - m_rect.left), row + m_width, uint8_t(0));
          break;
        }
        for (int32_t i = 0; i < count; ++i) row[x - m_rect.left + i] = uint8_t(p[i] >> 24);
        x += count;
      }
    }
    // A block is uniform when all its pixels (whole block only) share one alpha.
    for (int32_t bx = 0; bx < m_blockColumns; ++bx) {
      const int32_t x0 = bx * kBlock;
      if (x0 + kBlock > m_width || y0 + kBlock > m_rect.bottom) continue;
      const uint8_t a = m_alpha[size_t(y0 - m_rect.top) * size_t(m_width) + size_t(x0)];
      bool same = true;
      for (int32_t y = y0; same && y < y1; ++y) {
        const uint8_t* row = &m_alpha[size_t(y - m_rect.top) * size_t(m_width) + size_t(x0)];
        for (int32_t i = 0; i < kBlock; ++i) same = same && row[i] == a;
      }
      if (same) m_blockAlpha[size_t(by) * size_t(m_blockColumns) + size_t(bx)] = a;
    }
  }

  Rect m_rect;
  int32_t m_width, m_height;
  float m_top, m_bottom, m_left, m_right;
  int32_t m_blockColumns, m_blockRows;
  std::unique_ptr<uint8_t[]> m_alpha;
  // The alpha of each block whose pixels all share one, else -1.
  std::vector<int16_t> m_blockAlpha;
};

// Which pixels of the mask are part of a shape (alpha above 0), a bit each, row by row: all a
// rim along the tops reads of the mask. Read once before the workers start, as the alpha plane
// is, at a sixteenth of its memory; clear stretches are passed over a word at a time.
class SolidBits {
 public:
  explicit SolidBits(const Landschaft& mask)
      : m_rect(mask.GetRect()),
        m_width(std::max(m_rect.right - m_rect.left, 0)),
        m_height(std::max(m_rect.bottom - m_rect.top, 0)),
        m_words((size_t(m_width) + 63) / 64),
        m_bits(m_words * size_t(m_height), 0) {
    const int32_t rows = m_height;
    const int n = std::max(1, std::min(platform::ProcessorCount(), rows));
    platform::WorkerPool::Shared().Run(n, [&](int job) {
      for (int32_t y = job; y < rows; y += n) ReadRow(mask, m_rect.top + y);
    });
  }

  // Whether the pixel is part of a shape; nothing outside the store is.
  bool Solid(int32_t x, int32_t y) const {
    if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom) return false;
    const size_t i = size_t(x - m_rect.left);
    return (Row(y)[i >> 6] >> (i & 63)) & 1u;
  }
  // The words of row y (inside the store): bit i of word w is column left + 64 w + i.
  const uint64_t* Row(int32_t y) const { return &m_bits[size_t(y - m_rect.top) * m_words]; }
  size_t Words() const { return m_words; }
  int32_t Left() const { return m_rect.left; }

 private:
  void ReadRow(const Landschaft& mask, int32_t y) {
    uint64_t* row = &m_bits[size_t(y - m_rect.top) * m_words];
    for (int32_t x = m_rect.left; x < m_rect.right;) {
      int32_t count = 0;
      const uint32_t* p = mask.PeekRow(x, y, count);
      if (!p) break;
      size_t i = size_t(x - m_rect.left);
      int32_t k = 0;
#if defined(__SSE2__)
      // Sixteen words at a time: alpha above 0 is the word above 0x00FFFFFF.
      const __m128i limit = _mm_set1_epi32(0x00FFFFFF);
      const __m128i flip = _mm_set1_epi32(INT32_MIN);
      const __m128i signedLimit = _mm_xor_si128(limit, flip);
      for (; k + 16 <= count; k += 16, i += 16) {
        auto above = [&](int32_t at) {
          const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + at));
          return _mm_cmpgt_epi32(_mm_xor_si128(w, flip), signedLimit);
        };
        const __m128i packed =
            _mm_packs_epi16(_mm_packs_epi32(above(0), above(4)), _mm_packs_epi32(above(8), above(12)));
        const uint64_t m = uint32_t(_mm_movemask_epi8(packed));
        if (m) {
          row[i >> 6] |= m << (i & 63);
          // Sixteen bits from a bit past 48 run into the next word.
          if ((i & 63) > 48) row[(i >> 6) + 1] |= m >> (64 - (i & 63));
        }
      }
#endif
      for (; k < count; ++k, ++i)
        if (p[k] >> 24) row[i >> 6] |= uint64_t(1) << (i & 63);
      x += count;
    }
  }

  Rect m_rect;
  int32_t m_width, m_height;
  size_t m_words;
  std::vector<uint64_t> m_bits;
};

// What one band's worker needs.
struct SobelJob {
  int32_t top, bottom, first, end;
  int32_t distance;
  bool falloff;
  int32_t falloffSteps;
  int32_t greyFrom, greyTo;
  int32_t seed;
  bool noise;
  uint32_t maskColour;
  Landschaft* layer;
  Landschaft* mask;
  const AlphaPlane* alpha;
  // For the rim along the tops, which reads solidity alone, instead of the alpha.
  const SolidBits* bits;
  const std::vector<uint8_t>* quiet;
  // The sample distances d * k / steps, k = 1 .. steps, for each distance d a pixel can
  // take: offsets[j * steps + k - 1] for the noise value j / 16 (d = trunc(j / 16 * the
  // distance)), or j = 0 for the distance itself without noise.
  const std::vector<float>* offsets;
  bool topOnly;
};

// The top-only band's noise index (sixteenths) of a column: value noise over lattice points
// 48 pixels apart, cosine-interpolated, so the band's depth swells and thins along the ground.
size_t ColumnNoise(int32_t x, int32_t seed) {
  const double u = double(x) / 48.0;
  const double cell = std::floor(u);
  const int32_t i = int32_t(cell);
  const double v = CosineInterpolate(Noise1(i, seed), Noise1(i + 1, seed), u - cell);
  // Never thinner than half the band.
  return size_t(std::clamp(8.0 + v * 8.0, 8.0, 16.0));
}

// Where the ground of column x stands near the row `top`: its surface row (solid, with a
// clear pixel above) within eight rows up or down, or that the column is clear for eight
// rows down (a cliff falls away there) or solid for eight rows up (a wall rises there).
enum class Beside { kSurface, kCliff, kWall };
template <class Plane>
Beside SurfaceBeside(const Plane& a, int32_t x, int32_t top, int32_t& row) {
  constexpr int32_t kReach = 8;
  row = top;
  if (a.Solid(x, top)) {
    for (int32_t i = 0; i < kReach && a.Solid(x, row - 1); ++i) --row;
    return a.Solid(x, row - 1) ? Beside::kWall : Beside::kSurface;
  }
  for (int32_t i = 0; i < kReach; ++i)
    if (a.Solid(x, ++row)) return Beside::kSurface;
  return Beside::kCliff;
}

// Whether the ground whose surface in column x is the row `top` has a rim a worm could stand
// on: the ground three columns to either side rises or falls no more than twice as far as it
// runs (about 63 degrees, what a worm can climb); the tip of a spire counts, the face of a
// wall and the underside of a ceiling do not. The pixels of that rim are the column's first
// `band` solid rows from the surface down.
template <class Plane>
bool TopHasRim(const Plane& a, int32_t x, int32_t top) {
  constexpr int32_t kRun = 3;
  int32_t left = 0, right = 0;
  const Beside l = SurfaceBeside(a, x - kRun, top, left), r = SurfaceBeside(a, x + kRun, top, right);
  if (l == Beside::kWall || r == Beside::kWall) return false;
  if (l == Beside::kSurface && r == Beside::kSurface) return std::abs(right - left) <= 4 * kRun;
  if (l == Beside::kSurface) return std::abs(top - left) <= 2 * kRun;
  if (r == Beside::kSurface) return std::abs(right - top) <= 2 * kRun;
  return true;
}

// Folds a ratio above 1 back down (2 - t).
double Fold(double t) { return t > 1.0 ? 2.0 - t : t; }

// A pixel of the top rim: the mask's colour, and in the layer a grey from the grey-from at
// the surface to the grey-to at the band's foot.
void MarkTopRim(const SobelJob& job, int32_t x, int32_t y, double depth, uint32_t maskRgb) {
  if (uint32_t* m = job.mask->LockedPixel(x, y)) *m = (*m & 0xFF000000u) | maskRgb;
  uint32_t* p = job.layer->ColoursKept() ? job.layer->LockedPixel(x, y) : nullptr;
  if (!p || (*p >> 24) == 0) return;
  const uint32_t grey = uint32_t(TruncToInt((job.greyTo - job.greyFrom) * depth + job.greyFrom)) & 0xFFu;
  *p = (*p & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}

// The top rim of the band's columns. Every solid pixel of a column's run of solid rows shares
// the run's surface, so the surface and whether its ground has a rim are worked out once per
// run. The rows are walked in memory order, a word of columns at a time: a column is looked
// at only where its run begins in the row and while the row lies within the band's depth of
// the run's surface, as no pixel deeper in a run is marked. (Such a pixel is never one of the
// blocks the full rim passes by as quiet: the clear pixel over its run lies within reach.)
void RunTopRim(const SobelJob& job) {
  const uint32_t maskRgb = job.maskColour & 0xFFFFFFu;
  const SolidBits& bits = *job.bits;
  struct Column {
    int32_t band = 0;
    // The surface of the run the column's pixel of the current row belongs to.
    int32_t top = 0;
    // Whether that surface has a rim: -1 not asked yet.
    int8_t rim = -1;
  };
  if (job.end <= job.first) return;
  std::vector<Column> columns(size_t(job.end - job.first));
  const size_t i0 = size_t(job.first - bits.Left()), i1 = size_t(job.end - bits.Left());
  const size_t w0 = i0 >> 6, w1 = (i1 + 63) >> 6;
  // The band's columns whose band is at least a pixel deep, by word; and of those the ones
  // whose pixel of the last row lay within the band under its run's surface.
  std::vector<uint64_t> mine(w1 - w0, 0), active(w1 - w0, 0);
  for (int32_t x = job.first; x < job.end; ++x) {
    Column& c = columns[size_t(x - job.first)];
    // The band's depth in this column: the distance, swelling and thinning along the ground
    // with the noise.
    c.band = job.noise ? TruncToInt(double(ColumnNoise(x, job.seed)) / 16.0 * job.distance) : job.distance;
    const size_t i = size_t(x - bits.Left());
    if (c.band >= 1) mine[(i >> 6) - w0] |= uint64_t(1) << (i & 63);
  }
  for (int32_t y = job.top; y < job.bottom; ++y) {
    const uint64_t* row = bits.Row(y);
    // In the first row every solid pixel begins a run: its surface is looked for above.
    const uint64_t* above = y > job.top ? bits.Row(y - 1) : nullptr;
    for (size_t w = w0; w < w1; ++w) {
      const uint64_t solid = row[w] & mine[w - w0];
      const uint64_t starts = solid & ~(above ? above[w] : 0);
      uint64_t live = (active[w - w0] & solid) | starts;
      for (uint64_t todo = live; todo; todo &= todo - 1) {
        const int b = __builtin_ctzll(todo);
        const int32_t x = bits.Left() + int32_t(w * 64 + size_t(b));
        Column& c = columns[size_t(x - job.first)];
        if ((starts >> b) & 1u) {
          // A run begins: its surface is looked for up to the band's depth up; a run deeper
          // than that has no pixel left to mark.
          c.top = y;
          while (y - c.top < c.band && bits.Solid(x, c.top - 1)) --c.top;
          c.rim = -1;
        }
        if (y - c.top >= c.band) {
          live &= ~(uint64_t(1) << b);
          continue;
        }
        if (c.rim < 0) c.rim = TopHasRim(bits, x, c.top) ? 1 : 0;
        if (c.rim) MarkTopRim(job, x, y, double(y - c.top) / double(c.band), maskRgb);
      }
      active[w - w0] = live;
    }
  }
}

void RunSobel(const SobelJob& job) {
  if (job.topOnly) {
    RunTopRim(job);
    return;
  }
  const int32_t steps = job.falloff ? job.falloffSteps : 1;
  const int32_t half = steps / 2;
  const uint32_t maskRgb = job.maskColour & 0xFFFFFFu;
  const AlphaPlane& alpha = *job.alpha;
  for (int32_t y = job.top; y < job.bottom; ++y) {
    for (int32_t x = job.first; x < job.end; ++x) {
      if (alpha.At(x, y) == 0 || alpha.Quiet(*job.quiet, x, y)) continue;
      // The noise variant's distance: 1 octave of 2D noise at a whole pixel is exactly the
      // smoothed lattice value there.
      // Its values are whole sixteenths, which index the distances' offsets.
      const size_t j = job.noise ? size_t(SmoothedNoise2(x, y, job.seed) * 16.0) : 0;
      int32_t gx = 0, gy = 0;
      const float fx = float(x), fy = float(y);
      if (steps >= 1) {
        const float* offset = job.offsets->data() + j * size_t(steps);
        for (int32_t k = steps; k >= 1; --k) {
          const float o = offset[k - 1];
          gy += alpha.AtRow(x, fy + o) - alpha.AtRow(x, fy - o);
          gx += alpha.AtColumn(fx + o, y) - alpha.AtColumn(fx - o, y);
        }
      }
      if (gx == 0 && gy == 0) continue;
      uint32_t* m = job.mask->LockedPixel(x, y);
      if (m) *m = (*m & 0xFF000000u) | maskRgb;
      // The layer's rim is only greyed: a layer without colours keeps it as it is.
      uint32_t* p = job.layer->ColoursKept() ? job.layer->LockedPixel(x, y) : nullptr;
      if (!p || (*p >> 24) == 0) continue;
      uint32_t grey = 0;
      if (job.falloff) {
        // With a single falloff step there is no ramp to divide by (steps / 2 is 0): the rim
        // takes the start grey.
        double t = 0.0;
        if (half != 0) {
          const double ty = gy != 0 ? Fold(std::abs(gy) / 255.0 / half) : 0.0;
          const double tx = gx != 0 ? Fold(std::abs(gx) / 255.0 / half) : 0.0;
          t = std::clamp((ty + tx) / 2, 0.0, 1.0);
        }
        grey = uint32_t(TruncToInt((job.greyTo - job.greyFrom) * t + job.greyFrom)) & 0xFFu;
      }
      *p = (*p & 0xFF000000u) | grey << 16 | grey << 8 | grey;
    }
  }
}

}  // namespace

LFC_Sobel::LFC_Sobel(const KVNode* section, const LevelSetting* setting, int32_t kind, double scale)
    : LandschaftsFormCreator(section, setting, kind, scale) {
  if (!section) return;
  section->Read(u"SIZE", m_size);
  int32_t flag = 0;
  if (section->Read(u"FALLOFF", flag, 0)) m_falloff = flag != 0;
  section->Read(u"FALLOFF", m_falloffSteps, 1);
  if (section->Read(u"FALLOFF", m_greyFrom, 2)) m_greyTo = m_greyFrom;
  section->Read(u"FALLOFF", m_greyTo, 3);
  int32_t noise = 0;
  if (section->Read(u"USE_NOISE", noise)) m_useNoise = noise != 0;
  section->Read(u"TOP_ONLY", m_topOnly);
}

void LFC_Sobel::Randomize(int32_t kind) {
  m_maskColour = kOpaqueRed;
  if (kind != 0) m_colourKey = Grey(kind);
  m_size = TruncToInt(((RandFraction() - 0.5) * 2 + 2) * (kind * 5 + 10) + (kind * 5 + 15));
  m_falloff = kind != 0 ? RandFraction() > 0.1 : true;
  m_falloffSteps = 10;
  m_greyFrom = 96;
  m_greyTo = 0;
  m_useNoise = kind == 0;
  // The game layer's rim lies along the tops only, light at the surface.
  m_topOnly = kind == 0;
  if (m_topOnly) {
    m_greyFrom = 0;
    m_greyTo = 60;
  }
}

void LFC_Sobel::Band(int32_t left, int32_t width, int32_t n, int32_t i, int32_t& first, int32_t& end) {
  const int32_t band = width / n;
  first = band * i + left;
  // The last band takes the width % n columns that equal bands leave over.
  end = i == n - 1 ? left + width : band * (i + 1) + left;
}

void LFC_Sobel::Apply(Landschaft& layer, Landschaft& mask, MyLoadScreen*) {
  const Rect work = WorkingRect(layer);
  const int32_t seed = platform::Rand();
  const lfc::Span span = lfc::Clip(work, layer.GetRect());
  if (work.right <= work.left || work.bottom <= work.top || span.Empty()) return;
  // The rim along the tops reads only which pixels are solid; the full rim reads the alpha.
  std::optional<SolidBits> bits;
  std::optional<AlphaPlane> alpha;
  if (m_topOnly)
    bits.emplace(mask);
  else
    alpha.emplace(mask);
  lfc::LockTiles(layer);
  lfc::LockTiles(mask);
  const int32_t distance = TruncToInt(m_size * m_scale);
  const int32_t steps = m_falloff ? TruncToInt(m_falloffSteps * m_scale) : 1;
  // d * k / steps in single precision for every distance a pixel can take.
  std::vector<float> offsets;
  int64_t reachable = 0;
  for (int32_t j = 0; j <= (m_useNoise ? 16 : 0); ++j) {
    const int32_t d = m_useNoise ? TruncToInt(j / 16.0 * distance) : distance;
    reachable = std::max(reachable, std::abs(int64_t(d)));
    for (int32_t k = 1; k <= steps; ++k) offsets.push_back(float(int64_t(d) * k) / float(steps));
  }
  // A sample lands at most the distance and a pixel of truncation away.
  const std::vector<uint8_t> quiet =
      alpha ? alpha->QuietBlocks(int32_t(std::min<int64_t>(reachable + 2, INT32_MAX / 2)))
            : std::vector<uint8_t>();
  const SobelJob base{span.top,
                      span.bottom,
                      0,
                      0,
                      distance,
                      m_falloff,
                      TruncToInt(m_falloffSteps * m_scale),
                      m_greyFrom,
                      m_greyTo,
                      seed,
                      m_useNoise,
                      m_maskColour,
                      &layer,
                      &mask,
                      alpha ? &*alpha : nullptr,
                      bits ? &*bits : nullptr,
                      &quiet,
                      &offsets,
                      m_topOnly};
  lfc::RunColumnBands(work.left, work.right - work.left, [&](int32_t first, int32_t end) {
    SobelJob j = base;
    // Pixels outside the store are not there to mark.
    j.first = std::max(first, span.left);
    j.end = std::min(end, span.right);
    RunSobel(j);
  });
}

void LFC_Sobel::DescribeParameters(std::u16string& out) const {
  DescribeValue(out, u"size", m_size);
  out +=
      platform::FormatW(u", falloff=%d,%d,%d,%d", int32_t(m_falloff), m_falloffSteps, m_greyFrom, m_greyTo);
  DescribeValue(out, u"noise", int32_t(m_useNoise));
  if (m_topOnly) DescribeValue(out, u"top", 1);
}
