// Fonts by index, installed font files, and text drawn from each font's glyph atlas through
// the sprite batch.
#include "engine/graphics/fontmanager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/apicontext.h"
#include "engine/data/contentlimits.h"
#include "engine/data/dataarchive.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/files.h"
#include "platform/numeric.h"
#include "platform/spritebatch.h"

namespace {

// Degrees to radians as the single-precision constant pi / 180, taken into double arithmetic.
constexpr double kDegreesToRadians = 0.01745329238474369;

platform::SpriteBatch* BatchOf(APIGraphics* graphics) {
  SpriteRenderer* sprites = graphics ? graphics->GetSpriteRenderer() : nullptr;
  return sprites ? sprites->Batch() : nullptr;
}

}  // namespace

FontDesc::FontDesc(std::u16string face, int32_t height, bool scaleWithScreen, uint32_t width, bool italic,
                   uint32_t weight, uint32_t charSet, uint32_t pitchAndFamily, uint32_t outputPrecision,
                   uint32_t quality, uint32_t mipLevels)
    : height(height),
      width(width),
      weight(weight),
      mipLevels(mipLevels),
      italic(italic),
      charSet(charSet),
      outputPrecision(outputPrecision),
      quality(quality),
      pitchAndFamily(pitchAndFamily),
      faceName(std::move(face)),
      scaleWithScreen(scaleWithScreen) {}

int32_t ScaledFontHeight(const FontDesc& desc, uint32_t screenHeight) {
  if (!desc.scaleWithScreen) return desc.height;
  // Signed 64-bit: a negative (em) height stays negative and no product overflows.
  const int64_t product = int64_t(desc.height) * int64_t(screenHeight);
  return platform::TruncToInt(double(product) / 768.0);
}

// ---- MyFont ------------------------------------------------------------------------

MyFont::MyFont(const FontDesc& desc, APIGraphics* graphics)
    : m_graphics(graphics ? graphics : APIContext::Get()->graphics), m_desc(desc) {
  if (m_graphics) m_graphics->RegisterResetObjekt(this);
  Create();
}

MyFont::~MyFont() {
  if (m_graphics) m_graphics->UnregisterResetObjekt(this);
}

void MyFont::Create() {
  // The texture shows the font's atlas: it goes first.
  m_atlasTexture.reset();
  m_font.reset();
  m_height = ScaledFontHeight(m_desc, m_graphics ? m_graphics->GetScreenHeight() : 768);
  const platform::FontSpec spec{m_desc.faceName, m_height, m_desc.width, m_desc.weight, m_desc.italic};
  platform::FontLibrary& library = platform::FontLibrary::Process();
  m_font = library.CreateFont(spec);
  // One more attempt with the same arguments; a font that fails twice stays null.
  if (!m_font) m_font = library.CreateFont(spec);
}

void MyFont::OnResetDevice() { Create(); }

void MyFont::OnLostDevice() {
  m_atlasTexture.reset();
  m_font.reset();
}

platform::Texture* MyFont::SyncAtlas(platform::SpriteBatch* batch) {
  if (!m_font) return nullptr;
  const platform::GlyphAtlas& atlas = m_font->Atlas();
  // The texture shows the atlas's own pixels, no copy of them: it is made again whenever they
  // move (the atlas grew or started afresh).
  auto* pixels = const_cast<uint32_t*>(atlas.Pixels());
  if (!pixels) return nullptr;
  const bool moved = !m_atlasTexture || m_atlasTexture->HeldPixels() != pixels ||
                     m_atlasTexture->Width() != atlas.Width() || m_atlasTexture->Height() != atlas.Height();
  if (!moved && m_atlasGeneration == atlas.Generation()) return m_atlasTexture.get();
  // Quads batched from the texture as it is must reach the device before it changes.
  if (batch) batch->Flush();
  if (moved)
    m_atlasTexture =
        std::make_unique<platform::Texture>(atlas.Width(), atlas.Height(), 1, platform::kUsageNone, pixels);
  // New glyphs (a turn's first message, a name first shown) are sent alone: only the rows of
  // the shelves they went to, not the whole atlas, which may be megabytes.
  int first = 0, end = 0;
  if (!moved && atlas.RowsChangedSince(m_atlasGeneration, first, end))
    m_atlasTexture->MarkDirty(first, end);
  else
    m_atlasTexture->MarkAllDirty();
  m_atlasGeneration = atlas.Generation();
  return m_atlasTexture.get();
}

// ---- MemoryFont --------------------------------------------------------------------

MemoryFont::MemoryFont(std::u16string fileName, const DataArchive* archive)
    : m_fileName(std::move(fileName)) {
  std::u16string_view name = m_fileName;
  if (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  std::optional<std::vector<uint8_t>> bytes;
  if (archive) bytes = archive->ReadEntry(name, content::kMaxMediaBytes);
  if (!bytes) bytes = platform::ReadFile(name, content::kMaxMediaBytes);
  if (!bytes) {
    content::ReportFault(name, "not found, or too large");
    return;
  }
  m_handle = platform::FontLibrary::Process().AddMemoryFont(m_fileName, std::move(*bytes), &m_count);
  if (!m_handle) content::ReportFault(name, "not a font this game can use");
}

MemoryFont::~MemoryFont() {
  if (m_handle) platform::FontLibrary::Process().RemoveMemoryFont(m_handle);
}

// ---- FontManager -------------------------------------------------------------------

FontManager::FontManager(APIGraphics* graphics) : m_graphics(graphics) {
  AddFont(std::make_unique<MyFont>(FontDesc(u"Arial", 20), graphics));
}

FontManager::~FontManager() {
  while (!m_fonts.empty()) m_fonts.pop_back();
  for (auto& font : m_memoryFonts) font.reset();
}

int FontManager::AddFont(std::unique_ptr<MyFont> font) {
  m_fonts.push_back(std::move(font));
  return int(m_fonts.size()) - 1;
}

bool FontManager::AddMemoryFont(std::unique_ptr<MemoryFont> font) {
  if (!font) return false;
  for (const auto& held : m_memoryFonts)
    if (held->FileName() == font->FileName()) return false;
  m_memoryFonts.push_back(std::move(font));
  return true;
}

MyFont* FontManager::GetFont(int index) const {
  return index >= 0 && size_t(index) < m_fonts.size() ? m_fonts[size_t(index)].get() : nullptr;
}

int FontManager::DrawText(int font, const std::u16string* text, Rect* rect, uint32_t format, Argb colour) {
  return DrawTextWithFont(GetFont(font), text, rect, format, colour);
}

int FontManager::DrawTextWithFont(MyFont* font, const std::u16string* text, Rect* rect, uint32_t format,
                                  Argb colour) {
  if (!text || !rect) return 0;
  platform::Font* face = font ? font->Face() : nullptr;
  if (!face) {
    // Without a font there is no text to measure.
    if (format & kDtCalcRect) *rect = {rect->left, rect->top, rect->left, rect->top};
    return 0;
  }
  platform::SpriteBatch* batch = BatchOf(m_graphics);
  if (batch) batch->SetTransform(m_identity);
  m_quads.clear();
  const int height = face->DrawText(*text, *rect, format, (format & kDtCalcRect) ? nullptr : &m_quads);
  if (m_capture) {
    m_capture->insert(m_capture->end(), m_quads.begin(), m_quads.end());
    return height;
  }
  if (m_quads.empty() || !batch) return height;
  platform::Texture* texture = font->SyncAtlas(batch);
  for (const platform::GlyphQuad& q : m_quads) {
    const Rect source{q.srcLeft, q.srcTop, q.srcRight, q.srcBottom};
    const Vector2 position(q.left, q.top);
    batch->Draw(texture, &source, nullptr, &position, colour);
  }
  return height;
}

int FontManager::MeasureText(int font, const char16_t* text, Rect* rect, uint32_t format, Argb colour) {
  if (!text) return 0;
  const std::u16string copy(text);
  return DrawTextWithFont(GetFont(font), &copy, rect, format, colour);
}

void FontManager::DrawTextHalo(int font, const std::u16string* text, const Rect* rect, double radius,
                               int directions, int rings, uint32_t format, Argb colour) {
  DrawTextHaloWithFont(GetFont(font), text, rect, radius, directions, rings, format, colour);
}

void FontManager::DrawTextHaloWithFont(MyFont* font, const std::u16string* text, const Rect* rect,
                                       double radius, int directions, int rings, uint32_t format,
                                       Argb colour) {
  if (!text || !rect || std::isnan(radius)) return;
  for (int i = 0; i < directions; ++i) {
    // The fraction of the turn is a single-precision division; the rest runs in double.
    const double angle = double(float(i) / float(directions)) * 360.0 * kDegreesToRadians;
    const double s = std::sin(angle), c = std::cos(angle);
    for (int r = rings + 1; r >= 1; --r) {
      const double dx = double(r) * s / double(rings + 1) * radius;
      const double dy = double(r) * c / double(rings + 1) * radius;
      Rect moved{platform::TruncToInt(rect->left + dx), platform::TruncToInt(rect->top + dy),
                 platform::TruncToInt(rect->right + dx), platform::TruncToInt(rect->bottom + dy)};
      DrawTextWithFont(font, text, &moved, format, colour);
    }
  }
}

Rect FontManager::OffsetRect(const Rect& rect, const Vector2& offset) {
  // Each edge plus the offset in single precision, truncated.
  return {platform::TruncToInt(float(rect.left) + offset.x), platform::TruncToInt(float(rect.top) + offset.y),
          platform::TruncToInt(float(rect.right) + offset.x),
          platform::TruncToInt(float(rect.bottom) + offset.y)};
}

void FontManager::DrawTextOffset(int font, const std::u16string* text, const Rect* rect,
                                 const Vector2* offset, double halo, uint32_t format, Argb colour) {
  if (!text || !rect) return;
  Rect moved = OffsetRect(*rect, offset ? *offset : Vector2());
  if (halo > 0.0)
    DrawTextHalo(font, text, &moved, halo, kOffsetHaloDirections, kOffsetHaloRings, format, colour);
  else
    DrawText(font, text, &moved, format, colour);
}

std::optional<HaloPicture> FontManager::MakeHaloPicture(int font, const std::u16string& text,
                                                        const Rect& rect, double radius, int directions,
                                                        int rings, uint32_t format, uint8_t alpha) {
  MyFont* myFont = GetFont(font);
  platform::Font* face = myFont ? myFont->Face() : nullptr;
  if (!face) return std::nullopt;
  // The copies laid out as DrawTextHalo lays them out. Laying out may add glyphs to the atlas
  // (or start it afresh, voiding earlier places): once all are in, a second pass adds none.
  std::vector<platform::GlyphQuad> quads;
  for (int pass = 0;; ++pass) {
    const uint64_t generation = face->Atlas().Generation();
    quads.clear();
    m_capture = &quads;
    DrawTextHaloWithFont(myFont, &text, &rect, radius, directions, rings, format, 0xFFFFFFFFu);
    m_capture = nullptr;
    if (face->Atlas().Generation() == generation) break;
    if (pass == 1) return std::nullopt;
  }
  // The bounds of every copy; a copy between pixels would be filtered, which this does not do.
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const platform::GlyphQuad& q : quads) {
    if (q.left != std::floor(q.left) || q.top != std::floor(q.top) || std::fabs(q.left) > 1e6f ||
        std::fabs(q.top) > 1e6f)
      return std::nullopt;
    const int32_t x = int32_t(q.left), y = int32_t(q.top);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + q.srcRight - q.srcLeft);
    bottom = std::max(bottom, y + q.srcBottom - q.srcTop);
  }
  const platform::GlyphAtlas& atlas = face->Atlas();
  const uint32_t* texels = atlas.Pixels();
  if (!texels || right <= left || bottom <= top || alpha == 0) return HaloPicture{};
  constexpr int64_t kMostPixels = int64_t(1) << 22;
  if (int64_t(right - left) * (bottom - top) > kMostPixels) return std::nullopt;
  const int32_t width = right - left, height = bottom - top;
  // What each pixel keeps of what lies below after every copy is drawn over it in turn; a
  // copy keeps 1 - its alpha, the texel's coverage times the colour's alpha.
  std::vector<float> keep(size_t(width) * size_t(height), 1.0f);
  float keeps[256];
  for (int coverage = 0; coverage < 256; ++coverage)
    keeps[coverage] = 1.0f - float(coverage) / 255.0f * (float(alpha) / 255.0f);
  for (const platform::GlyphQuad& q : quads) {
    const int32_t x0 = int32_t(q.left) - left, y0 = int32_t(q.top) - top;
    // The part of the quad's source inside the atlas.
    const int32_t firstCol = std::max(0, -q.srcLeft),
                  endCol = std::min(q.srcRight, atlas.Width()) - q.srcLeft;
    const int32_t firstRow = std::max(0, -q.srcTop),
                  endRow = std::min(q.srcBottom, atlas.Height()) - q.srcTop;
    for (int32_t row = firstRow; row < endRow; ++row) {
      const uint32_t* in = &texels[size_t(q.srcTop + row) * size_t(atlas.Width())];
      float* out = &keep[size_t(y0 + row) * size_t(width) + size_t(x0)];
      for (int32_t col = firstCol; col < endCol; ++col) out[col] *= keeps[in[q.srcLeft + col] >> 24];
    }
  }
  bool shows = false;
  auto texture = std::make_unique<platform::Texture>(width, height);
  int32_t pitch = 0;
  uint32_t* pixels = texture->Lock(nullptr, pitch);
  if (!pixels) return std::nullopt;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t a =
          std::clamp(int32_t((1.0f - keep[size_t(y) * size_t(width) + size_t(x)]) * 255.0f + 0.5f), 0, 255);
      pixels[size_t(y) * size_t(pitch) + size_t(x)] = a > 0 ? (uint32_t(a) << 24) | 0x00FFFFFFu : 0u;
      shows = shows || a > 0;
    }
  texture->Unlock();
  if (!shows) return HaloPicture{};
  return HaloPicture{std::move(texture), Vector2(float(left), float(top))};
}

void FontManager::DrawHaloPicture(const HaloPicture& picture, Argb colour, const Vector2* at) {
  platform::SpriteBatch* batch = BatchOf(m_graphics);
  if (!batch || !picture.texture) return;
  batch->SetTransform(m_identity);
  batch->Draw(picture.texture.get(), nullptr, nullptr, at ? at : &picture.position, colour | 0xFF000000u);
}

namespace {

// Every copy of a halo of this radius around the rectangle lies at coordinates of one sign,
// where truncation rounds the same way wherever the rectangle stands.
bool WellInside(const Rect& rect, double radius) {
  return double(rect.left) - radius - 1.0 >= 0.0 && double(rect.top) - radius - 1.0 >= 0.0;
}

}  // namespace

bool FontManager::DrawHeldHalo(int font, const std::u16string& text, const Rect& rect, const Vector2& offset,
                               double radius, uint32_t format, Argb colour,
                               std::shared_ptr<const HeldHalo>& held) {
  const Rect moved = OffsetRect(rect, offset);
  const MyFont* myFont = GetFont(font);
  const platform::Font* face = myFont ? myFont->Face() : nullptr;
  const uint8_t alpha = uint8_t(colour >> 24);
  if (!face || !(radius > 0.0)) return false;
  const HeldHalo* shown = held.get();
  // The text is laid out in whole pixels from the rectangle's corner: a rectangle of the same
  // size elsewhere holds the same picture moved by as much.
  const bool sameSize =
      shown && shown->rect.Width() == moved.Width() && shown->rect.Height() == moved.Height();
  const bool movable =
      sameSize && (shown->rect == moved || (WellInside(shown->rect, radius) && WellInside(moved, radius)));
  if (!movable || shown->face != face || shown->fontHeight != myFont->Height() || shown->text != text ||
      shown->format != format || shown->radius != radius || shown->alpha != alpha) {
    std::optional<HaloPicture> picture =
        MakeHaloPicture(font, text, moved, radius, kOffsetHaloDirections, kOffsetHaloRings, format, alpha);
    if (!picture) {
      held.reset();
      return false;
    }
    auto made = std::make_shared<HeldHalo>();
    made->picture = std::move(*picture);
    made->face = face;
    made->fontHeight = myFont->Height();
    made->text = text;
    made->rect = moved;
    made->format = format;
    made->radius = radius;
    made->alpha = alpha;
    held = made;
    shown = made.get();
  }
  const Vector2 at(shown->picture.position.x + float(moved.left - shown->rect.left),
                   shown->picture.position.y + float(moved.top - shown->rect.top));
  DrawHaloPicture(shown->picture, colour, &at);
  return true;
}
