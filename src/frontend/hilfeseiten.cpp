// The help book and its pages.
#include "frontend/hilfeseiten.h"

#include <algorithm>
#include <cmath>

#include "engine/core/apicontext.h"
#include "engine/data/contentlimits.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

// A help book is read from a key-value document: each PAGE block becomes a page with German and
// English picture file names, an optional picture rectangle and one text box per RECT block. Each
// box reads its alignment words, rectangle, optional ring and font settings, and takes a font from
// the book's shared pool, which keys fonts by face, height, width, slant and weight and holds only
// weak references. A page's pictures are loaded through the texture cache on its first draw and
// released when the book turns away from it. Drawing stretches the language's picture over the
// area, then draws each box moved to the area's corner and scaled. SetScale rebuilds the box fonts
// at the scaled size.
ColorF Times(Argb argb, const ColorF& m) {
  const ColorF c = ColorF::FromArgb(argb);
  return {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a};
}

// A missing key returns the fallback, so a block without the colour keeps the box's current value.
uint32_t HexValue(const KVNode& node, std::u16string_view key, uint32_t fallback) {
  const KVValue* value = node.Find(key);
  return value ? platform::WToUL16(value->Text()) : fallback;
}

// Uses the first child with that key and needs at least four values, read as left, top, right and
// bottom; extra values are ignored. On failure `out` is left untouched.
bool ReadRect(const KVNode& node, std::u16string_view key, Rect& out) {
  const KVNode* child = node.GetChild(0, key);
  if (!child || child->GetValueCount() < 4) return false;
  out = {child->GetValue(0)->AsInt(), child->GetValue(1)->AsInt(), child->GetValue(2)->AsInt(),
         child->GetValue(3)->AsInt()};
  return true;
}

// Each corner is scaled and truncated, then offset by the area's top-left. For example, a left of
// 101 at scale 1.5 becomes area.left + 151.
Rect Scaled(const Rect& r, const Rect& area, double scale) {
  auto at = [scale](int32_t v) { return platform::TruncToInt(double(v) * scale); };
  return {area.left + at(r.left), area.top + at(r.top), area.left + at(r.right), area.top + at(r.bottom)};
}

}  // namespace

// Expired entries are pruned first, so the list holds only fonts some box still owns. A match
// needs all five fields to be equal. A new font is handed out as the only strong reference, so it
// lives exactly as long as its boxes hold it.
std::shared_ptr<MyFont> HilfeFontPool::Get(APIGraphics* graphics, const std::u16string& face, int32_t height,
                                           uint32_t width, bool italic, uint32_t weight) {
  std::erase_if(m_entries, [](const Entry& e) { return e.font.expired(); });
  for (const Entry& e : m_entries)
    if (e.face == face && e.height == height && e.width == width && e.italic == italic && e.weight == weight)
      return e.font.lock();
  auto font = std::make_shared<MyFont>(FontDesc(face, height, false, width, italic, weight), graphics);
  m_entries.push_back({face, height, width, italic, weight, font});
  return font;
}

HilfeText::HilfeText(const KVNode& node, APIContext* context, const std::u16string& defaultFace,
                     HilfeFontPool* pool)
    : m_context(context), m_pool(pool), m_face(defaultFace) {
  node.Read(u"TEXTID", m_textId);
  if (const KVNode* format = node.GetChild(0, u"FORMAT")) {
    // A FORMAT block restarts from the default, then each known word adds its value and unknown
    // words are ignored. For example, H_CENTER with V_CENTER gives 16 + 1 + 4 = 21.
    m_format = kDefaultFormat;
    for (unsigned i = 0; i < format->GetValueCount(); ++i) {
      const std::u16string& word = format->GetValue(i)->Text();
      if (word == u"H_RIGHT")
        m_format += 2;
      else if (word == u"H_CENTER")
        m_format += 1;
      else if (word == u"V_BOTTOM")
        m_format += 8;
      else if (word == u"V_CENTER")
        m_format += 4;
    }
  }
  ReadRect(node, u"TEX_RECT", m_rect);
  // The ring is enabled just by the block being present. Samples and rings are read within their
  // content limits, and missing keys keep the header defaults.
  if (const KVNode* ring = node.GetChild(0, u"UMRANDUNG")) {
    m_outline = true;
    ring->Read(u"RADIUS", m_radius);
    content::ReadCount(*ring, u"SAMPLES", m_samples, 0, content::kMaxRingSamples);
    content::ReadCount(*ring, u"RINGS", m_rings, 0, content::kMaxRingSteps);
    m_outlineColour = HexValue(*ring, u"BACK_COLOR", m_outlineColour);
  }
  if (const KVNode* font = node.GetChild(0, u"FONT")) {
    // A FONT block describes the whole face: its weight is its THICKNESS (normal unless given).
    font->Read(u"NAME", m_face);
    content::ReadCount(*font, u"HEIGHT", m_height, 1, content::kMaxFontPixels);
    int32_t width = 0, thickness = 400;
    content::ReadCount(*font, u"WIDTH", width, 0, content::kMaxFontPixels);
    font->Read(u"THICKNESS", thickness);
    font->Read(u"ITALIC", m_italic);
    m_width = uint32_t(std::max(0, width));
    // Weight is clamped into 1 to 1000, so a THICKNESS of 0 becomes 1. Width never goes below 0.
    m_weight = uint32_t(std::clamp(thickness, 1, 1000));
    m_colour = HexValue(*font, u"COLOR", m_colour);
  }
  // The first font is made at scale 1.
  MakeFont();
}

HilfeText::~HilfeText() = default;

void HilfeText::MakeFont() {
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  if (!graphics) return;
  // Rounds the scaled height and keeps it at least 1: a height of 20 at scale 0.75 gives
  // TruncToInt(16.0) = 16.
  const int32_t height = std::max(1, platform::TruncToInt(double(m_height) * m_scale + 0.5));
  const uint32_t width = uint32_t(platform::TruncToInt(double(m_width) * m_scale + 0.5));
  // Dropping the old font before asking the pool lets its entry expire and be pruned when no other
  // box holds it.
  m_font.reset();
  m_font =
      m_pool ? m_pool->Get(graphics, m_face, height, width, m_italic, m_weight)
             : std::make_shared<MyFont>(FontDesc(m_face, height, false, width, m_italic, m_weight), graphics);
}

void HilfeText::SetScale(double scale) {
  // Rejects zero, negative and NaN scales, and skips a scale equal to the current one so the font
  // is not rebuilt needlessly.
  if (!(scale > 0.0) || scale == m_scale) return;
  m_scale = scale;
  MakeFont();
}

void HilfeText::Draw(const Rect& area, double scale, const ColorF& modulation) {
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  const std::u16string* text =
      m_context && m_context->language ? m_context->language->GetText(m_textId) : nullptr;
  if (!fonts || !text || !m_font) return;
  Rect box = Scaled(m_rect, area, scale);
  // The ring is drawn under the text with its radius scaled. It is drawn only when the block had
  // UMRANDUNG, a non-zero radius and at least one sample.
  if (m_outline && m_radius != 0.0 && m_samples > 0)
    fonts->DrawTextHaloWithFont(m_font.get(), text, &box, m_radius * scale, m_samples, m_rings, m_format,
                                Times(m_outlineColour, modulation).ToArgb());
  fonts->DrawTextWithFont(m_font.get(), text, &box, m_format, Times(m_colour, modulation).ToArgb());
}

// Pictures are not loaded here. Every RECT child becomes a box, in document order, which is also
// the order they are drawn.
HilfeSeite::HilfeSeite(const KVNode& node, APIContext* context, const DataArchive* archive,
                       const std::u16string& defaultFace, HilfeFontPool* pool)
    : m_context(context), m_archive(archive) {
  node.Read(u"TEXTUR_DEU", m_fileGerman);
  node.Read(u"TEXTUR_ENG", m_fileEnglish);
  m_hasTextureRect = ReadRect(node, u"TEXTUR_RECT", m_givenRect);
  for (unsigned i = 0, n = node.CountChildren(u"RECT"); i < n; ++i)
    m_texts.push_back(std::make_unique<HilfeText>(*node.GetChild(i, u"RECT"), context, defaultFace, pool));
}

void HilfeSeite::LoadPictures() {
  if (m_picturesLoaded) return;
  // Set before loading, so pictures that are not found are not looked up again on later draws.
  m_picturesLoaded = true;
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  TexturDefCache* cache = graphics ? graphics->GetTexturDefCache() : nullptr;
  auto load = [&](const std::u16string& file) -> const TexturPart* {
    if (!cache || file.empty()) return nullptr;
    const TexturPart* part = cache->Get(file, nullptr, nullptr, m_archive);
    // Each picture found overwrites the rect, so when both load and no TEXTUR_RECT is given, the
    // German picture's rect is the one kept.
    if (part) m_textureRect = part->GetSourceRect();
    return part;
  };
  // English first, then German: without TEXTUR_RECT the German picture's rectangle holds.
  m_textureEnglish = load(m_fileEnglish);
  m_textureGerman = load(m_fileGerman);
  if (m_hasTextureRect) m_textureRect = m_givenRect;
}

void HilfeSeite::ReleasePictures() {
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  TexturDefCache* cache = graphics ? graphics->GetTexturDefCache() : nullptr;
  if (!cache) return;
  if (m_textureGerman) cache->Release(m_textureGerman);
  // When both names lead to the same part, it is released only once.
  if (m_textureEnglish && m_textureEnglish != m_textureGerman) cache->Release(m_textureEnglish);
}

HilfeSeite::~HilfeSeite() = default;

const TexturPart* HilfeSeite::PictureFor(const std::u16string& language) const {
  // A page drawn for one language only shows that picture in the other too.
  if (language == u"ENGLISCH") return m_textureEnglish ? m_textureEnglish : m_textureGerman;
  return m_textureGerman ? m_textureGerman : m_textureEnglish;
}

void HilfeSeite::Draw(const Rect& area, double scale, const ColorF& modulation) {
  LoadPictures();
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  SpriteRenderer* renderer = graphics ? graphics->GetSpriteRenderer() : nullptr;
  const std::u16string language =
      m_context && m_context->language ? m_context->language->GetActiveLanguageName() : std::u16string();
  // Skipped when there is no picture, no renderer or no texture; the boxes are still drawn. The
  // modulation colour tints the picture.
  if (const TexturPart* picture = PictureFor(language); picture && renderer && picture->GetTexture()) {
    const ColorF white{modulation.r, modulation.g, modulation.b, modulation.a};
    renderer->DrawRect(picture->GetTexture().get(), &m_textureRect, &area, 1, 1, white.ToArgb());
  }
  for (const auto& text : m_texts) text->Draw(area, scale, modulation);
}

void HilfeSeite::SetScale(double scale) {
  for (const auto& text : m_texts) text->SetScale(scale);
}

HilfeSeiten::HilfeSeiten(APIContext* context, const DataArchive* archive, std::u16string defaultFace)
    : m_context(context), m_archive(archive), m_defaultFace(std::move(defaultFace)) {}

HilfeSeiten::~HilfeSeiten() = default;

void HilfeSeiten::Load(const std::u16string& fileName) {
  // Clears the book first, so a missing or unreadable file leaves it empty with no current page.
  // Reads from the archive when one is set, otherwise from disk.
  m_pages.clear();
  m_currentPage = -1;
  const content::ScopedDocument document(
      fileName, m_archive ? LoadKVFromArchive(fileName, m_archive) : LoadKVFile(fileName));
  if (document.get()) LoadDocument(*document.get());
}

void HilfeSeiten::LoadDocument(const KVNode& root) {
  m_pages.clear();
  m_currentPage = -1;
  // All pages share the book's one font pool.
  for (unsigned i = 0, n = root.CountChildren(u"PAGE"); i < n; ++i)
    m_pages.push_back(std::make_unique<HilfeSeite>(*root.GetChild(i, u"PAGE"), m_context, m_archive,
                                                   m_defaultFace, &m_fonts));
  if (!m_pages.empty()) m_currentPage = 0;
}

void HilfeSeiten::NextPage() {
  if (m_pages.empty()) return;
  // On the last page the clamp turns to the same page, so TurnTo releases nothing.
  TurnTo(std::min(m_currentPage + 1, PageCount() - 1));
}

void HilfeSeiten::StepBack() {
  if (m_pages.empty()) return;
  // On the first page the clamp keeps the index at 0.
  TurnTo(std::min(PageCount() - 1, std::max(m_currentPage - 1, 0)));
}

// Releases the old page's pictures only when the page changes and the old index is valid. The new
// index is not checked here; NextPage and StepBack clamp it.
void HilfeSeiten::TurnTo(int32_t page) {
  if (page != m_currentPage)
    if (HilfeSeite* left = m_currentPage >= 0 && m_currentPage < PageCount()
                               ? m_pages[size_t(m_currentPage)].get()
                               : nullptr)
      left->ReleasePictures();
  m_currentPage = page;
}

const HilfeSeite* HilfeSeiten::GetPage(int32_t index) const {
  return index >= 0 && index < PageCount() ? m_pages[size_t(index)].get() : nullptr;
}

// Draws nothing when there is no current page.
void HilfeSeiten::DrawPage(const Rect& area, double scale, const ColorF& modulation) {
  if (m_currentPage >= 0 && m_currentPage < PageCount())
    m_pages[size_t(m_currentPage)]->Draw(area, scale, modulation);
}

void HilfeSeiten::SetScale(double scale) {
  // Every page's boxes are rebuilt, not only those of the current page.
  for (const auto& page : m_pages) page->SetScale(scale);
}
