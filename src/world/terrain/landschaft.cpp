// The landscape pixel store: tiles, locking, copies, tint, animations and drawing.
#include "world/terrain/landschaft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/animation/animationmanager.h"
#include "engine/animation/bewegteanimation.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/image.h"
#include "platform/workers.h"

void SortToColumnOrder(std::vector<RemovedPixel>& list, size_t from, int32_t left, int32_t width) {
  if (list.size() < from + 2) return;
  std::vector<size_t> start(size_t(width) + 1, 0);
  for (size_t i = from; i < list.size(); ++i) ++start[size_t(int32_t(list[i].x) - left) + 1];
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<RemovedPixel> sorted(list.size() - from);
  for (size_t i = from; i < list.size(); ++i) sorted[start[size_t(int32_t(list[i].x) - left)]++] = list[i];
  std::copy(sorted.begin(), sorted.end(), list.begin() + std::ptrdiff_t(from));
}

namespace {

int32_t TextureSide(int32_t n) { return platform::NextPowerOfTwo(std::max(1, n)); }

// destination[i] = source[i] tinted, channel by channel: each byte times its factor in single
// precision, truncated, as Tint's tables hold it. A clear word stays clear.
void TintWords(uint32_t* destination, const uint32_t* source, size_t words, const TintFactors& tint) {
  size_t i = 0;
#if defined(__SSE2__)
  // Four words at a time: their sixteen bytes widened to floats, multiplied, truncated and
  // narrowed again (every product lies in 0..255).
  const __m128 scale = _mm_setr_ps(tint.blue, tint.green, tint.red, tint.alpha);
  const __m128i zero = _mm_setzero_si128();
  auto word = [&](__m128i halves) { return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(halves), scale)); };
  for (; i + 4 <= words; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i low = _mm_unpacklo_epi8(px, zero), high = _mm_unpackhi_epi8(px, zero);
    const __m128i first =
        _mm_packs_epi32(word(_mm_unpacklo_epi16(low, zero)), word(_mm_unpackhi_epi16(low, zero)));
    const __m128i second =
        _mm_packs_epi32(word(_mm_unpacklo_epi16(high, zero)), word(_mm_unpackhi_epi16(high, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packus_epi16(first, second));
  }
#endif
  const float factors[4] = {tint.blue, tint.green, tint.red, tint.alpha};
  for (; i < words; ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
      out |= uint32_t(uint8_t(platform::TruncToInt(float((source[i] >> (8 * c)) & 0xFFu) * factors[c])))
             << (8 * c);
    destination[i] = out;
  }
}

}  // namespace

size_t LandschaftTile::SlotBytes(const Rect& world) {
  const size_t words =
      size_t(TextureSide(world.right - world.left)) * size_t(TextureSide(world.bottom - world.top));
  return platform::ZeroPages::RoundUp(words * sizeof(uint32_t));
}

LandschaftTile::LandschaftTile(const Rect& world, platform::ZeroPages* pages, size_t offset)
    : m_pages(pages),
      m_offset(offset),
      m_world(world),
      m_lock{0, 0, world.right - world.left, world.bottom - world.top},
      m_position(float(world.left), float(world.top)),
      m_leftF(float(world.left)),
      m_topF(float(world.top)) {
  int32_t w = TextureSide(m_lock.right);
  int32_t h = TextureSide(m_lock.bottom);
  // A full mip chain, regenerated on upload, so zoomed-out layers stay smooth. The pixels
  // start cleared: fully transparent, so a new layer is empty everywhere.
  if (pages)
    m_texture = std::make_unique<platform::Texture>(
        w, h, 0, platform::kUsageAutoGenMipmap,
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pages->Data()) + offset));
  else
    m_texture = std::make_unique<platform::Texture>(w, h, 0, platform::kUsageAutoGenMipmap);
  m_pitch = m_texture->Width();
  // Page memory stays untouched until the tile is written.
  m_pixels.store(pages ? ClearPixels() : m_texture->MutablePixels(), std::memory_order_relaxed);
}

uint32_t* LandschaftTile::ClearPixels() {
  // Big enough for the largest texture of a tile; read only.
  alignas(64) static const uint32_t clear[Landschaft::kTileSize * Landschaft::kTileSize] = {};
  return const_cast<uint32_t*>(clear);
}

uint32_t* LandschaftTile::TakeMemory(bool wholeSlot) {
  // Before any pixel of the slot is read: its pages then come in one call, never as the
  // shared zero page first (see ZeroPages::Populate).
  if (m_pages && wholeSlot && m_pages->TakesWhole()) m_pages->Populate(m_offset, SlotBytes(m_world));
  uint32_t* pixels = m_texture->MutablePixels();
  m_pixels.store(pixels, std::memory_order_relaxed);
  return pixels;
}

LandschaftTile::~LandschaftTile() {
  Unlock();
  // A view of this tile keeps what it shows; a view that goes first lets its source be.
  if (m_dependent) m_dependent->MakeReal();
  if (m_source) m_source->m_dependent = nullptr;
}

void LandschaftTile::ViewOf(LandschaftTile& source, const TintFactors* tint) {
  source.Unlock();
  if (source.m_dependent && source.m_dependent != this) source.m_dependent->MakeReal();
  m_source = &source;
  m_tint = tint;
  source.m_dependent = this;
  m_pixels.store(nullptr, std::memory_order_relaxed);
}

LandschaftTile& LandschaftTile::Shown(TintFactors* tint) {
  if (tint) *tint = TintFactors{};
  LandschaftTile* shown = this;
  for (; shown->m_source; shown = shown->m_source)
    if (tint) {
      tint->blue *= shown->m_tint->blue;
      tint->green *= shown->m_tint->green;
      tint->red *= shown->m_tint->red;
      tint->alpha *= shown->m_tint->alpha;
    }
  return *shown;
}

void LandschaftTile::MakeReal() {
  if (!m_source) return;
  // The tints from the first tile up the chain that holds pixels down to this one.
  std::vector<const TintFactors*> tints;
  LandschaftTile* from = this;
  for (; from->m_source; from = from->m_source) tints.push_back(from->m_tint);
  m_source->m_dependent = nullptr;
  m_source = nullptr;
  m_tint = nullptr;
  const bool own = !m_pages;
  m_pixels.store(own ? m_texture->MutablePixels() : ClearPixels(), std::memory_order_relaxed);
  if (from->HasMemory()) {
    // As Clone tints, step by step: each step reads the one before, and a clear word stays clear.
    auto tintAll = [&](uint32_t* to, const uint32_t* source, size_t words) {
      TintWords(to, source, words, *tints.back());
      for (size_t k = tints.size() - 1; k-- > 0;) TintWords(to, to, words, *tints[k]);
    };
    if (m_pages && from->m_pages) {
      const size_t bytes = size_t(m_texture->Width()) * size_t(m_texture->Height()) * sizeof(uint32_t);
      auto* to = reinterpret_cast<uint8_t*>(TakeMemory(false));
      const auto* source = reinterpret_cast<const uint8_t*>(from->Row(0));
      platform::ForEachFilledRun(source, bytes, [&](size_t at, size_t n) {
        platform::PopulatePages(to + at, n);
        tintAll(reinterpret_cast<uint32_t*>(to + at), reinterpret_cast<const uint32_t*>(source + at),
                n / sizeof(uint32_t));
      });
    } else {
      for (int32_t r = 0; r < m_lock.bottom; ++r) tintAll(MutableRow(r), from->Row(r), size_t(m_lock.right));
    }
    m_texture->MarkDirty(0, m_lock.bottom);
  }
  if (m_keepOnDevice) {
    m_keepOnDevice = false;
    LetDeviceKeep();
  }
}

const uint32_t* LandschaftTile::ReadPixels() const {
  // Reading a view's pixels makes them its own: the tile is the copy's, which its caller may
  // hold as const.
  if (m_source) const_cast<LandschaftTile*>(this)->MakeReal();
  const uint32_t* pixels = m_pixels.load(std::memory_order_relaxed);
  return pixels ? pixels : m_texture->Pixels();
}

void LandschaftTile::LetDeviceKeep() {
  if (m_source) {
    m_keepOnDevice = true;
    return;
  }
  if (!m_texture || !HasMemory() || !m_pixels.load(std::memory_order_relaxed)) return;
  Unlock();
  m_texture->LetDeviceKeep(m_pages, m_offset);
  m_pixels.store(nullptr, std::memory_order_relaxed);
}

bool LandschaftTile::Lock() { return LockWithin(m_lock); }

bool LandschaftTile::IsWhole(const Rect& part) const {
  return part.left <= 0 && part.top <= 0 && part.right >= m_texture->Width() && part.bottom >= m_lock.bottom;
}

bool LandschaftTile::LockWithin(const Rect& area) {
  if (!m_texture) return false;
  if (m_source) [[unlikely]]
    MakeReal();
  // The view shows the pixels as they are before this writer comes.
  if (m_dependent) [[unlikely]]
    m_dependent->MakeReal();
  // The rows of the area, through the texture's columns: those a writer of whole rows changes.
  const Rect part{std::max(area.left, 0), std::max(area.top, 0),
                  area.right >= m_lock.right ? m_texture->Width() : std::min(area.right, m_lock.right),
                  std::min(area.bottom, m_lock.bottom)};
  if (part.left >= part.right || part.top >= part.bottom) return m_locked;
  if (m_locked) {
    const Rect joined{std::min(m_touched.left, part.left), std::min(m_touched.top, part.top),
                      std::max(m_touched.right, part.right), std::max(m_touched.bottom, part.bottom)};
    if (joined == m_touched) return true;
    m_touched = joined;
    m_lockedWhole = IsWhole(m_touched);
    m_texture->MarkDirty(part);
    return true;
  }
  m_texture->MarkDirty(part);
  m_texture->MutablePixels();
  m_touched = part;
  m_lockedWhole = IsWhole(m_touched);
  m_locked = true;
  if (m_lockCount) m_lockCount->fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool LandschaftTile::Unlock() {
  if (!m_locked) return true;
  if (!m_texture) return false;
  m_texture->Unlock();
  // Marked again here as well as at the lock: a draw while the tile was locked may have
  // uploaded pixels that were changed after it.
  m_texture->MarkDirty(m_touched);
  m_locked = false;
  m_lockedWhole = false;
  if (m_lockCount) m_lockCount->fetch_sub(1, std::memory_order_relaxed);
  return true;
}

std::unique_ptr<LandschaftTile> LandschaftTile::Clone(platform::ZeroPages* pages, size_t offset,
                                                      const TintFactors* tint) {
  MakeReal();
  auto copy = std::make_unique<LandschaftTile>(m_world, pages, offset);
  copy->Lock();
  if (pages && !HasMemory()) {
    // Clear stays clear, without memory.
  } else if (pages && m_pages) {
    // Both start on a page and have the same layout: the source's clear pages are left
    // out, so the copy holds memory only where the source does.
    const size_t bytes = size_t(m_texture->Width()) * size_t(m_texture->Height()) * sizeof(uint32_t);
    if (!tint) {
      platform::CopyIntoZeroed(copy->TakeMemory(false), Row(0), bytes);
    } else {
      auto* to = reinterpret_cast<uint8_t*>(copy->TakeMemory(false));
      const auto* from = reinterpret_cast<const uint8_t*>(Row(0));
      platform::ForEachFilledRun(from, bytes, [&](size_t at, size_t n) {
        platform::PopulatePages(to + at, n);
        TintWords(reinterpret_cast<uint32_t*>(to + at), reinterpret_cast<const uint32_t*>(from + at),
                  n / sizeof(uint32_t), *tint);
      });
    }
  } else {
    size_t rowBytes = size_t(m_lock.right) * sizeof(uint32_t);
    for (int32_t r = 0; r < m_lock.bottom; ++r) {
      if (tint)
        TintWords(copy->MutableRow(r), Row(r), size_t(m_lock.right), *tint);
      else
        std::memcpy(copy->MutableRow(r), Row(r), rowBytes);
    }
  }
  Unlock();
  return copy;
}

void LandschaftTile::Clear() {
  if (!Lock()) return;
  if (m_pages) {
    // The pages go back, and the tile reads from the clear tile again.
    if (HasMemory()) m_pages->Zero(m_offset, SlotBytes(m_world));
    m_pixels.store(ClearPixels(), std::memory_order_relaxed);
    return;
  }
  for (int32_t row = 0; row < m_lock.bottom; ++row)
    std::memset(MutableRow(row), 0, size_t(m_lock.right) * sizeof(uint32_t));
}

bool LandschaftTile::ShowsNothing() {
  if (m_source) return Shown().ShowsNothing();
  if (!HasMemory()) return true;
  if (m_locked || !m_texture) return false;
  const uint64_t change = m_texture->ChangeCount();
  if (m_checkedAt == change) return m_empty;
  m_checkedAt = change;
  m_empty = ScanEmpty();
  return m_empty;
}

bool LandschaftTile::ScanEmpty() const {
  if (m_pages) {
    // Only the pages written so far can hold anything; the others are not read (reading
    // would give them memory on some systems). Outside the locked rectangle the words are
    // never written.
    const size_t bytes = size_t(m_texture->Width()) * size_t(m_texture->Height()) * sizeof(uint32_t);
    const size_t pageWords = platform::ZeroPages::PageSize() / sizeof(uint32_t);
    const uint32_t* pixels = Row(0);
    std::vector<unsigned char> touched;
    platform::TouchedPages(pixels, bytes, touched);
    const size_t words = bytes / sizeof(uint32_t);
    for (size_t p = 0; p < touched.size(); ++p) {
      if (!touched[p]) continue;
      for (size_t i = p * pageWords, end = std::min(words, i + pageWords); i < end; ++i)
        if (pixels[i] >> 24) return false;
    }
    return true;
  }
  for (int32_t row = 0; row < m_lock.bottom; ++row) {
    const uint32_t* p = Row(row);
    for (int32_t i = 0; i < m_lock.right; ++i)
      if (p[i] >> 24) return false;
  }
  return true;
}

const AlphaBlocks& LandschaftTile::Opacity() {
  static const AlphaBlocks kNone;
  if (m_source) {
    // The view's tint leaves its source's opaque texels opaque only when it keeps alpha.
    TintFactors tint;
    LandschaftTile& shown = Shown(&tint);
    return tint.alpha == 1.0f ? shown.Opacity() : kNone;
  }
  if (m_locked || !m_texture || ShowsNothing()) return kNone;
  const uint64_t change = m_texture->ChangeCount();
  if (m_opacityAt == change) return m_opacity;
  m_opacityAt = change;
  m_opacity = MeasureOpacity();
  return m_opacity;
}

AlphaBlocks LandschaftTile::MeasureOpacity() const {
  // Pages never written hold nothing and are not read (ScanEmpty says why); outside the
  // locked rectangle the words are never written.
  std::vector<unsigned char> touched;
  const size_t pageBytes = platform::ZeroPages::PageSize();
  const auto* base = reinterpret_cast<const unsigned char*>(Row(0));
  const size_t rowBytes = size_t(m_pitch) * sizeof(uint32_t);
  if (m_pages) platform::TouchedPages(base, rowBytes * size_t(m_texture->Height()), touched);
  const int32_t width = m_texture->Width(), height = m_texture->Height();
  return AlphaBlocks::Measure(width, height, [&](int32_t y) -> const uint32_t* {
    if (y >= m_lock.bottom) return nullptr;
    if (m_pages) {
      const size_t first = size_t(y) * rowBytes / pageBytes,
                   last = ((size_t(y) + 1) * rowBytes - 1) / pageBytes;
      for (size_t p = first; p <= last && p < touched.size(); ++p)
        if (!touched[p]) return nullptr;
    }
    return Row(y);
  });
}

bool LandschaftTile::BeginPacking(uint64_t& change) {
  platform::Texture* texture = m_texture.get();
  if (!texture || m_source || m_locked || !HasMemory() || m_pixels.load(std::memory_order_relaxed) ||
      !texture->DeviceMayKeep() || texture->CpuCopyDropped() || !texture->HeldPixels() ||
      texture->PackPending())
    return false;
  texture->SetPackPending();
  change = texture->ChangeCount();
  return true;
}

LandschaftTile::Packed LandschaftTile::PackPixels(uint64_t change) const {
  Packed packed;
  packed.change = change;
  packed.empty = ScanEmpty();
  if (!packed.empty) packed.opacity = MeasureOpacity();
  packed.bytes = m_texture->PackHeldPixels();
  return packed;
}

void LandschaftTile::AdoptPacked(Packed&& packed) {
  platform::Texture* texture = m_texture.get();
  if (!texture) return;
  if (!packed.bytes.empty() && !m_locked && texture->ChangeCount() == packed.change &&
      !texture->CpuCopyDropped()) {
    m_checkedAt = packed.change;
    m_empty = packed.empty;
    m_opacityAt = packed.change;
    m_opacity = std::move(packed.opacity);
  }
  texture->AdoptPacked(std::move(packed.bytes), packed.change);
}

void LandschaftTile::Tint(float a, float r, float g, float b) {
  if (!Lock()) return;
  if (!HasMemory()) {
    Unlock();
    return;
  }
  // Every byte value maps through its channel's factor; the table holds the same
  // truncated float products the per-pixel multiplication gives.
  uint8_t lut[4][256];
  const float factors[4] = {b, g, r, a};
  for (int c = 0; c < 4; ++c)
    for (int v = 0; v < 256; ++v) lut[c][v] = uint8_t(platform::TruncToInt(float(v) * factors[c]));
  for (int32_t row = 0; row < m_lock.bottom; ++row) {
    auto* bytes = reinterpret_cast<uint8_t*>(MutableRow(row));
    const uint32_t* words = Row(row);
    for (int32_t i = 0; i < m_lock.right * 4; i += 4) {
      // A clear word stays clear; not writing it keeps untouched pages untouched.
      if (words[i / 4] == 0) continue;
      bytes[i] = lut[0][bytes[i]];
      bytes[i + 1] = lut[1][bytes[i + 1]];
      bytes[i + 2] = lut[2][bytes[i + 2]];
      bytes[i + 3] = lut[3][bytes[i + 3]];
    }
  }
  Unlock();
}

void LandschaftTile::MapColours(const uint8_t (&red)[256], const uint8_t (&green)[256],
                                const uint8_t (&blue)[256]) {
  if (!Lock()) return;
  if (!HasMemory()) {
    Unlock();
    return;
  }
  for (int32_t row = 0; row < m_lock.bottom; ++row) {
    auto* bytes = reinterpret_cast<uint8_t*>(MutableRow(row));
    const uint32_t* words = Row(row);
    for (int32_t i = 0; i < m_lock.right * 4; i += 4) {
      if ((words[i / 4] >> 24) == 0) continue;
      bytes[i] = blue[bytes[i]];
      bytes[i + 1] = green[bytes[i + 1]];
      bytes[i + 2] = red[bytes[i + 2]];
    }
  }
  Unlock();
}

Landschaft::Landschaft(const Rect& world) : m_rect(world) {
  // A rectangle wider or higher than 32-bit integers reach gets no tiles.
  const int64_t width = int64_t(world.right) - world.left, height = int64_t(world.bottom) - world.top;
  const bool fits = width <= INT32_MAX && height <= INT32_MAX;
  m_width = fits ? int32_t(width) : 0;
  m_height = fits ? int32_t(height) : 0;
  if (APIContext* context = APIContext::Get()) m_graphics = context->graphics;
}

Landschaft::Landschaft(const Landschaft& other) : Landschaft(other, nullptr) {}

Landschaft::Landschaft(const Landschaft& other, const TintFactors* tint)
    : m_columns(other.m_columns),
      m_rows(other.m_rows),
      m_width(other.m_width),
      m_height(other.m_height),
      m_rect(other.m_rect),
      m_parallax(other.m_parallax),
      m_offset(other.m_offset),
      m_depth(other.m_depth),
      m_graphics(other.m_graphics),
      m_props(other.m_props) {
  m_grid.assign(other.m_grid.size(), nullptr);
  m_tiles.resize(other.m_tiles.size());
  std::vector<Rect> rects;
  for (const auto& tile : other.m_tiles) rects.push_back(tile->WorldRect());
  std::vector<size_t> offsets;
  MakePages(rects, offsets);
  // A copy is of a finished layer: later writes take only the pages they write.
  if (m_pages) m_pages->SetTakesWhole(false);
  // Each tile is copied on its own: the large game layers' copies share the work.
  other.HoldPixelsForWorkers();
  ForEachTile([&](size_t i) {
    m_tiles[i] = other.m_tiles[i]->Clone(m_pages.get(), offsets[i], tint);
    m_tiles[i]->CountLocksIn(&m_lockedTiles);
  });
  for (const auto& tile : m_tiles) {
    const Rect& w = tile->WorldRect();
    int32_t c = (w.left - m_rect.left) >> kTileShift;
    int32_t r = (w.top - m_rect.top) >> kTileShift;
    m_grid[size_t(r) * size_t(m_columns) + size_t(c)] = tile.get();
  }
  if (!m_tiles.empty()) SetLookupArea();
}

Landschaft::~Landschaft() = default;

std::unique_ptr<Landschaft> Landschaft::Create(const Landschaft& source) {
  return std::make_unique<Landschaft>(source);
}

std::unique_ptr<Landschaft> Landschaft::CreateTinted(const Landschaft& source, Argb colour) {
  const TintFactors tint = TintFactors::Of(colour);
  // Through the constructor that is not public.
  std::unique_ptr<Landschaft> copy(new Landschaft(source, &tint));
  // Tinted, every tile is unlocked again, as Tint leaves them.
  copy->UnlockAll();
  return copy;
}

std::unique_ptr<Landschaft> Landschaft::CreateTintedView(Landschaft& source, Argb colour) {
  std::unique_ptr<Landschaft> copy = std::make_unique<Landschaft>(source.m_rect);
  copy->m_columns = source.m_columns;
  copy->m_rows = source.m_rows;
  copy->m_width = source.m_width;
  copy->m_height = source.m_height;
  copy->m_parallax = source.m_parallax;
  copy->m_offset = source.m_offset;
  copy->m_depth = source.m_depth;
  copy->m_graphics = source.m_graphics;
  copy->m_props = source.m_props;
  copy->m_viewTint = TintFactors::Of(colour);
  copy->m_views = true;
  copy->m_grid.assign(source.m_grid.size(), nullptr);
  std::vector<Rect> rects;
  for (const auto& tile : source.m_tiles) rects.push_back(tile->WorldRect());
  std::vector<size_t> offsets;
  copy->MakePages(rects, offsets);
  // Written a crater at a time: a write takes only the pages it writes.
  if (copy->m_pages) copy->m_pages->SetTakesWhole(false);
  for (size_t i = 0; i < source.m_tiles.size(); ++i) {
    auto tile = std::make_unique<LandschaftTile>(rects[i], copy->m_pages.get(), offsets[i]);
    tile->CountLocksIn(&copy->m_lockedTiles);
    tile->ViewOf(*source.m_tiles[i], &copy->m_viewTint);
    copy->m_tiles.push_back(std::move(tile));
  }
  for (const auto& tile : copy->m_tiles) {
    const Rect& w = tile->WorldRect();
    const int32_t c = (w.left - copy->m_rect.left) >> kTileShift,
                  r = (w.top - copy->m_rect.top) >> kTileShift;
    copy->m_grid[size_t(r) * size_t(copy->m_columns) + size_t(c)] = tile.get();
  }
  if (!copy->m_tiles.empty()) copy->SetLookupArea();
  return copy;
}

size_t Landschaft::ViewCount() const {
  size_t views = 0;
  for (const auto& tile : m_tiles) views += tile->IsView() ? 1 : 0;
  return views;
}

TintFactors TintFactors::Of(Argb colour) {
  return {float(colour & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
          float((colour >> 16) & 255) / 255.0f, float(colour >> 24) / 255.0f};
}

void Landschaft::SetLookupArea() {
  CountWrite();
  m_area = m_rect;
  m_leftF = float(m_rect.left);
  m_topF = float(m_rect.top);
  m_rightF = float(m_rect.right);
  m_bottomF = float(m_rect.bottom);
}

void Landschaft::MakePages(const std::vector<Rect>& rects, std::vector<size_t>& offsets) {
  offsets.clear();
  size_t total = 0;
  for (const Rect& r : rects) {
    offsets.push_back(total);
    total += LandschaftTile::SlotBytes(r);
  }
  m_pages = total ? std::make_unique<platform::ZeroPages>(total) : nullptr;
}

void Landschaft::CreateTiles() {
  m_blocks.reset();
  m_tiles.clear();
  m_unpackedAhead.clear();
  m_grid.clear();
  m_pages.reset();
  m_columns = m_rows = 0;
  if (m_width <= 0 || m_height <= 0) return;
  m_columns = m_width / kTileSize + (m_width % kTileSize != 0 ? 1 : 0);
  m_rows = m_height / kTileSize + (m_height % kTileSize != 0 ? 1 : 0);
  m_grid.assign(size_t(m_columns) * size_t(m_rows), nullptr);
  // Column by column, top to bottom within a column.
  std::vector<Rect> rects;
  rects.reserve(m_grid.size());
  for (int32_t c = 0; c < m_columns; ++c)
    for (int32_t r = 0; r < m_rows; ++r) {
      const int64_t x = int64_t(m_rect.left) + int64_t(c) * kTileSize,
                    y = int64_t(m_rect.top) + int64_t(r) * kTileSize;
      const int32_t x2 = int32_t(std::min<int64_t>(x + kTileSize, m_rect.right));
      const int32_t y2 = int32_t(std::min<int64_t>(y + kTileSize, m_rect.bottom));
      rects.push_back(Rect{int32_t(x), int32_t(y), x2, y2});
    }
  std::vector<size_t> offsets;
  MakePages(rects, offsets);
  m_tiles.reserve(rects.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    m_tiles.push_back(std::make_unique<LandschaftTile>(rects[i], m_pages.get(), offsets[i]));
    m_tiles.back()->CountLocksIn(&m_lockedTiles);
  }
  for (size_t i = 0; i < m_tiles.size(); ++i)
    m_grid[(i % size_t(m_rows)) * size_t(m_columns) + i / size_t(m_rows)] = m_tiles[i].get();
  SetLookupArea();
}

void Landschaft::GiveBackClearPages() {
  if (!m_pages) return;
  m_pages->GiveBackZeroPages();
  // From now on few pixels are written at a time (craters, stamps): a tile written for the
  // first time takes only the pages written.
  m_pages->SetTakesWhole(false);
}

void Landschaft::KeepPagesAsBuilt() {
  if (m_pages) m_pages->SetTakesWhole(false);
}

void Landschaft::LetDeviceKeep() {
  m_deviceKeeps = true;
  for (auto& tile : m_tiles) tile->LetDeviceKeep();
}

void Landschaft::HoldPixelsForWorkers(const Rect* area) const {
  // A view's tile takes its pixels here too, from its source's tile as it is before anything
  // writes that.
  if (!m_deviceKeeps && !m_views) return;
  for (const auto& tile : m_tiles) {
    const Rect& w = tile->WorldRect();
    // As the stamps find the tiles they touch: edges meeting count.
    if (!area ||
        !(area->right < w.left || w.right < area->left || area->bottom < w.top || w.bottom < area->top))
      tile->HoldPixels();
  }
}

void Landschaft::UnlockAll() {
  // Most frames write nothing: then no tile is locked.
  if (m_lockedTiles.load(std::memory_order_relaxed) == 0) return;
  for (auto& tile : m_tiles) tile->Unlock();
}

void Landschaft::MakeBlocks() const {
  m_blocksX = (m_area.right - m_area.left + kBlockSize - 1) >> kBlockShift;
  m_blocksY = (m_area.bottom - m_area.top + kBlockSize - 1) >> kBlockShift;
  const size_t count = size_t(std::max(m_blocksX, 0)) * size_t(std::max(m_blocksY, 0));
  m_blocks = std::make_unique<std::atomic<uint8_t>[]>(std::max<size_t>(count, 1));
  for (size_t i = 0; i < count; ++i) m_blocks[i].store(kBlockUnknown, std::memory_order_relaxed);
  m_blockRows = std::make_unique<uint16_t[]>(std::max<size_t>(count, 1) * kBlockSize);
  m_blockSpans = std::make_unique<BlockSpan[]>(std::max<size_t>(count, 1));
}

bool Landschaft::LearnBlock(int32_t bx, int32_t by) const {
  // A block lies in one tile: tiles are whole numbers of blocks from the store's corner.
  const int32_t cx = bx << kBlockShift, cy = by << kBlockShift;
  const int32_t width = std::min(kBlockSize, m_area.right - m_area.left - cx);
  const int32_t height = std::min(kBlockSize, m_area.bottom - m_area.top - cy);
  const LandschaftTile* tile =
      m_grid[size_t(cy >> kTileShift) * size_t(m_columns) + size_t(cx >> kTileShift)];
  const size_t b = size_t(by) * size_t(m_blocksX) + size_t(bx);
  uint16_t* rows = &m_blockRows[b * kBlockSize];
  uint32_t any = 0;
  BlockSpan span{0, uint8_t(kBlockSize - 1), 0};
  for (int32_t r = 0; r < kBlockSize; ++r) {
    uint32_t bits = 0;
    if (r < height) {
      const uint32_t* row = tile->Row((cy & (kTileSize - 1)) + r) + (cx & (kTileSize - 1));
      int32_t i = 0;
#if defined(__SSE2__)
      // A whole row of the block at once: each pixel's alpha against the limit, the sixteen
      // answers packed into bytes, one bit each.
      if (width == kBlockSize) {
        bits = uint32_t(_mm_movemask_epi8(SolidPixels16(row)));
        i = width;
      }
#endif
      for (; i < width; ++i) bits |= uint32_t(IsSolidPixel(row[i])) << i;
    }
    rows[r] = uint16_t(bits);
    any |= bits;
    if (bits) span.first = std::min(span.first, uint8_t(r)), span.last = uint8_t(r);
  }
  span.columns = uint16_t(any);
  m_blockSpans[b] = span;
  m_blocks[b].store(any ? kBlockSolid : kBlockClear, std::memory_order_relaxed);
  return !any;
}

uint64_t Landschaft::NextId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Landschaft::ForgetBlocks(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (!m_blocks) return;
  CountWrite();
  left = std::max<int64_t>(left, m_area.left) - m_area.left;
  top = std::max<int64_t>(top, m_area.top) - m_area.top;
  right = std::min<int64_t>(right, m_area.right) - m_area.left;
  bottom = std::min<int64_t>(bottom, m_area.bottom) - m_area.top;
  if (left >= right || top >= bottom) return;
  for (int64_t by = top >> kBlockShift; by <= (bottom - 1) >> kBlockShift; ++by)
    for (int64_t bx = left >> kBlockShift; bx <= (right - 1) >> kBlockShift; ++bx)
      m_blocks[size_t(by) * size_t(m_blocksX) + size_t(bx)].store(kBlockUnknown, std::memory_order_relaxed);
}

void Landschaft::ForgetAllBlocks() { ForgetBlocks(m_area.left, m_area.top, m_area.right, m_area.bottom); }

bool Landschaft::AnySolidIn(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  const int64_t x0 = std::max<int64_t>(left, m_area.left) - m_area.left;
  const int64_t y0 = std::max<int64_t>(top, m_area.top) - m_area.top;
  const int64_t x1 = std::min<int64_t>(int64_t(right) + 1, m_area.right) - m_area.left;
  const int64_t y1 = std::min<int64_t>(int64_t(bottom) + 1, m_area.bottom) - m_area.top;
  if (x0 >= x1 || y0 >= y1) return false;
  // Block by block; in a block not known to be clear, the rectangle's part of it.
  for (int64_t by = y0 >> kBlockShift; by <= (y1 - 1) >> kBlockShift; ++by)
    for (int64_t bx = x0 >> kBlockShift; bx <= (x1 - 1) >> kBlockShift; ++bx) {
      const int32_t bcx = int32_t(bx << kBlockShift), bcy = int32_t(by << kBlockShift);
      if (BlockIsClear(bcx, bcy)) continue;
      const int32_t cx0 = int32_t(std::max<int64_t>(x0, bcx)),
                    cx1 = int32_t(std::min<int64_t>(x1, bcx + kBlockSize));
      const int32_t cy0 = int32_t(std::max<int64_t>(y0, bcy)),
                    cy1 = int32_t(std::min<int64_t>(y1, bcy + kBlockSize));
      // The block holds a solid pixel: its rows' bits tell whether one lies in the part,
      // looked at only over the columns and rows that hold any.
      const uint32_t columns = ((1u << (cx1 - cx0)) - 1u) << (cx0 - bcx);
      const BlockSpan& span = m_blockSpans[size_t(by) * size_t(m_blocksX) + size_t(bx)];
      if (!(span.columns & columns)) continue;
      const uint16_t* rows = BlockRows(bcx, bcy);
      const int32_t r1 = std::min(cy1 - bcy, int32_t(span.last) + 1);
      for (int32_t r = std::max(cy0 - bcy, int32_t(span.first)); r < r1; ++r)
        if (rows[r] & columns) return true;
    }
  return false;
}

void Landschaft::Tint(Argb colour) {
  const TintFactors tint = TintFactors::Of(colour);
  ForgetAllBlocks();
  ForEachTile([&](size_t i) { m_tiles[i]->Tint(tint.alpha, tint.red, tint.green, tint.blue); });
}

void Landschaft::Haze(Argb colour, float amount) {
  const float t = std::clamp(amount, 0.0f, 1.0f);
  uint8_t tables[3][256];
  for (int c = 0; c < 3; ++c) {
    const float target = float((colour >> (16 - 8 * c)) & 0xFFu);
    for (int v = 0; v < 256; ++v)
      tables[c][v] = uint8_t(std::clamp(int(std::lround(float(v) + (target - float(v)) * t)), 0, 255));
  }
  ForgetAllBlocks();
  ForEachTile([&](size_t i) { m_tiles[i]->MapColours(tables[0], tables[1], tables[2]); });
}

void Landschaft::Clear() {
  m_props.clear();
  m_decorations.clear();
  ForgetAllBlocks();
  ForEachTile([&](size_t i) { m_tiles[i]->Clear(); });
}

void Landschaft::ForEachTile(const std::function<void(size_t)>& work) {
  HoldPixelsForWorkers();
  const size_t count = m_tiles.size();
  // Small stores are not worth waking the workers for.
  if (count < 8) {
    for (size_t i = 0; i < count; ++i) work(i);
    return;
  }
  const int n = std::min(platform::ProcessorCount(), int(count));
  platform::WorkerPool::Shared().Run(n, [&](int job) {
    for (size_t i = size_t(job); i < count; i += size_t(n)) work(i);
  });
}

void Landschaft::AddAnimation(std::unique_ptr<BewegteAnimation> animation) {
  // A new animation takes none of the steps before it came.
  m_animationSteps.Apply(m_animations);
  m_animations.push_back(std::move(animation));
}

void Landschaft::CreateAnimations(const AnimationManager& manager) {
  m_animationSteps.Apply(m_animations);
  for (size_t i = m_animationNames.size(); i-- > 0;)
    m_animations.push_back(manager.CreateBewegteAnimation(m_animationNames[i]));
}

void Landschaft::UpdateAnimations(const FrameTimer& timer) {
  m_animationSteps.Add(timer.gameStep, m_animations);
}

const std::vector<std::unique_ptr<BewegteAnimation>>& Landschaft::Animations() const {
  m_animationSteps.Apply(m_animations);
  return m_animations;
}

namespace {

struct LayerPlacement {
  Vector2 scale;
  Vector2 origin;
};

// The draw's colour with a view's tints (see LandschaftTile::Shown) on each channel.
Argb TintedColour(Argb colour, const TintFactors& tint) {
  const float factors[4] = {tint.blue, tint.green, tint.red, tint.alpha};
  Argb out = 0;
  for (int c = 0; c < 4; ++c) {
    const float v = float((colour >> (8 * c)) & 0xFFu) * factors[c];
    out |= Argb(std::clamp(int(std::lround(v)), 0, 255)) << (8 * c);
  }
  return out;
}

LayerPlacement Place(const APIGraphics& graphics, const Vector2& camera, const Vector2& zoom,
                     const Vector2& parallax, const Vector2& offset) {
  LayerPlacement p;
  p.scale = Vector2(zoom.x * parallax.x, zoom.y * parallax.y);
  Vector2 centre(float(graphics.GetScreenWidth() / 2) + offset.x,
                 float(graphics.GetScreenHeight() / 2) + offset.y);
  p.origin =
      Vector2((camera.x - centre.x) * parallax.x + centre.x, (camera.y - centre.y) * parallax.y + centre.y);
  return p;
}

}  // namespace

bool Landschaft::ScreenPlacement(const Vector2& camera, const Vector2& zoom, Vector2& scale,
                                 Vector2& origin) const {
  if (!m_graphics) return false;
  const LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  scale = p.scale;
  origin = p.origin;
  return true;
}

void Landschaft::Draw(const Vector2& camera, const Vector2& zoom, Argb colour, const ScreenCover* cover) {
  if (!m_graphics) return;
  SpriteRenderer* renderer = m_graphics->GetSpriteRenderer();
  if (!renderer) return;
  LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  for (size_t i = m_tiles.size(); i-- > 0;) {
    LandschaftTile& tile = *m_tiles[i];
    // A tile without a visible pixel draws nothing: alpha 0 everywhere, in every mip level.
    if (tile.ShowsNothing()) continue;
    Vector2 at(tile.Position().x * p.scale.x + p.origin.x, tile.Position().y * p.scale.y + p.origin.y);
    TintFactors tint;
    LandschaftTile& shown = tile.Shown(&tint);
    DrawShowing(*renderer, shown.GetTexture(), PlacedPicture{tile.LockRect(), at, p.scale}, cover,
                &shown == &tile ? colour : TintedColour(colour, tint), cover ? &tile.Opacity() : nullptr);
  }
  m_animationSteps.Apply(m_animations);
  for (size_t i = m_animations.size(); i-- > 0;)
    if (m_animations[i]) m_animations[i]->RenderTransformed(p.origin, p.scale, colour);
}

size_t Landschaft::UnpackAhead(const Vector2& camera, const Vector2& zoom, size_t& beside) {
  if (!m_graphics) return 0;
  const LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  const float screenW = float(m_graphics->GetScreenWidth()), screenH = float(m_graphics->GetScreenHeight());
  // 0: on the screen; 1: within a tile's size of it; 2: further.
  auto where = [&](const LandschaftTile& tile) {
    const Rect& r = tile.LockRect();
    const float x0 = tile.Position().x * p.scale.x + p.origin.x,
                y0 = tile.Position().y * p.scale.y + p.origin.y;
    const float x1 = x0 + float(r.right) * p.scale.x, y1 = y0 + float(r.bottom) * p.scale.y;
    const float left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1),
                bottom = std::max(y0, y1);
    if (right > 0.0f && left < screenW && bottom > 0.0f && top < screenH) return 0;
    const float w = right - left, h = bottom - top;
    if (right + w > 0.0f && left - w < screenW && bottom + h > 0.0f && top - h < screenH) return 1;
    return 2;
  };
  // Those started before: gone from the list once drawn (the device lets them go) or read,
  // let go where the camera left them behind, and counted where they are still beside.
  std::erase_if(m_unpackedAhead, [&](size_t i) {
    if (i >= m_tiles.size()) return true;
    platform::Texture* texture = m_tiles[i]->Shown().GetTexture();
    if (!texture || texture->Gpu() || !texture->HoldsUnpacked()) return true;
    const int at = where(*m_tiles[i]);
    if (at == 2) {
      texture->LetGoUnpacked();
      return true;
    }
    if (at == 1 && beside > 0) --beside;
    return false;
  });
  size_t started = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < m_tiles.size(); ++i) {
      if (pass == 1 && beside == 0) break;
      LandschaftTile& tile = *m_tiles[i];
      platform::Texture* texture = tile.Shown().GetTexture();
      if (!texture || !texture->IsPacked() || texture->Gpu() || tile.ShowsNothing() || where(tile) != pass ||
          !texture->UnpackAhead())
        continue;
      m_unpackedAhead.push_back(i);
      ++started;
      if (pass == 1) --beside;
    }
  }
  return started;
}

namespace {

// The bytes a device copy made ahead for draws `texelStep` texels a pixel apart takes: level 0,
// a third more with the smaller levels where it is drawn shrunk, or the smaller levels alone
// (a third of level 0) where it is drawn at half its size or less.
size_t AheadCopyBytes(const platform::Texture& texture, float texelStep) {
  const size_t level0 = size_t(texture.Width()) * size_t(texture.Height()) * sizeof(uint32_t);
  if (texture.Levels() <= 1 || !(texelStep > 1.0f)) return level0;
  return texelStep >= 2.0f ? level0 / 3 : level0 + level0 / 3;
}

}  // namespace

size_t Landschaft::UploadAhead(const Vector2& camera, const Vector2& zoom, float divisor, size_t& budget) {
  platform::GraphicsDevice* device = m_graphics ? m_graphics->GetDevice() : nullptr;
  if (!device) return 0;
  const LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  const float screenW = float(m_graphics->GetScreenWidth()), screenH = float(m_graphics->GetScreenHeight());
  const float shrink = std::min(std::fabs(p.scale.x), std::fabs(p.scale.y));
  if (!(shrink > 0.0f) || !(divisor > 0.0f)) return 0;
  const float texelStep = divisor / shrink;
  size_t uploaded = 0;
  for (size_t i = m_tiles.size(); i-- > 0;) {
    LandschaftTile& tile = *m_tiles[i];
    LandschaftTile& shown = tile.Shown();
    platform::Texture* texture = shown.GetTexture();
    if (!texture || shown.IsLocked() || tile.ShowsNothing()) continue;
    if (!texture->Gpu() && budget == 0) continue;
    const Rect& r = tile.LockRect();
    const float x0 = tile.Position().x * p.scale.x + p.origin.x,
                y0 = tile.Position().y * p.scale.y + p.origin.y;
    const float x1 = x0 + float(r.right) * p.scale.x, y1 = y0 + float(r.bottom) * p.scale.y;
    if (std::max(x0, x1) <= 0.0f || std::min(x0, x1) >= screenW || std::max(y0, y1) <= 0.0f ||
        std::min(y0, y1) >= screenH)
      continue;
    const bool fresh = !texture->Gpu();
    if (device->UploadAhead(texture, texelStep) && fresh) {
      ++uploaded;
      budget -= std::min(budget, AheadCopyBytes(*texture, texelStep));
    }
  }
  return uploaded;
}

size_t Landschaft::CopyBytesOnScreen(const Vector2& camera, const Vector2& zoom) {
  if (!m_graphics) return 0;
  const LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  const float screenW = float(m_graphics->GetScreenWidth()), screenH = float(m_graphics->GetScreenHeight());
  const double shrink = std::min(std::fabs(p.scale.x), std::fabs(p.scale.y));
  if (!(shrink > 0.0)) return 0;
  // A copy holds level 0 and, once drawn shrunk, the smaller levels (a third more); drawn at
  // half its size or less, it holds level 1 and smaller alone.
  const double texelStep = 1.0 / shrink;
  const double share = texelStep >= 2.0 ? 1.0 / 3.0 : texelStep > 1.0 ? 4.0 / 3.0 : 1.0;
  double bytes = 0.0;
  for (const auto& tile : m_tiles) {
    const platform::Texture* texture = tile->GetTexture();
    // A view draws its source's copy, counted with the source.
    if (!texture || tile->IsView() || tile->ShowsNothing()) continue;
    const Rect& r = tile->LockRect();
    const float x0 = tile->Position().x * p.scale.x + p.origin.x,
                y0 = tile->Position().y * p.scale.y + p.origin.y;
    const float x1 = x0 + float(r.right) * p.scale.x, y1 = y0 + float(r.bottom) * p.scale.y;
    if (std::max(x0, x1) <= 0.0f || std::min(x0, x1) >= screenW || std::max(y0, y1) <= 0.0f ||
        std::min(y0, y1) >= screenH)
      continue;
    bytes += double(texture->Width()) * double(texture->Height()) * sizeof(uint32_t) * share;
  }
  return size_t(bytes);
}

void Landschaft::HideOpaque(ScreenCover& cover, const Vector2& camera, const Vector2& zoom) {
  if (!m_graphics) return;
  LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  for (const auto& tile : m_tiles) {
    const AlphaBlocks& opacity = tile->Opacity();
    if (!opacity.Any()) continue;
    Vector2 at(tile->Position().x * p.scale.x + p.origin.x, tile->Position().y * p.scale.y + p.origin.y);
    cover.Hide(opacity, PlacedPicture{tile->LockRect(), at, p.scale});
  }
}

bool Landschaft::DrawAnimationsForEffect(const Vector2& camera, const Vector2& zoom) {
  if (!m_graphics) return false;
  LayerPlacement p = Place(*m_graphics, camera, zoom, m_parallax, m_offset);
  bool drew = false;
  m_animationSteps.Apply(m_animations);
  for (size_t i = m_animations.size(); i-- > 0;)
    if (m_animations[i] && m_animations[i]->RenderForEffect(p.origin, zoom)) drew = true;
  return drew;
}
