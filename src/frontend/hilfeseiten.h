// The help book: pages read once from "Hilfe\hilfe.hlp", each a picture (one for German, one
// for English) with text boxes laid over it; each box names a language key and has its own
// place, alignment, font, colour and optional ring. The help screen owns the book and shows
// its current page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/gfxtypes.h"

class APIContext;
class APIGraphics;
class DataArchive;
class KVNode;
class MyFont;
class TexturPart;

// The fonts of a book's boxes: boxes asking for the same face, size, weight and slant share
// one font (and its glyph atlas) while any of them holds it.
class HilfeFontPool {
 public:
  std::shared_ptr<MyFont> Get(APIGraphics* graphics, const std::u16string& face, int32_t height,
                              uint32_t width, bool italic, uint32_t weight);

 private:
  struct Entry {
    std::u16string face;
    int32_t height;
    uint32_t width;
    bool italic;
    uint32_t weight;
    std::weak_ptr<MyFont> font;
  };
  std::vector<Entry> m_entries;
};

// One text box of a page.
class HilfeText {
 public:
  // Without a FORMAT the box breaks words; each FORMAT word adds its flag.
  static constexpr uint32_t kDefaultFormat = 16;
  static constexpr Argb kDefaultColour = 0xFF000000;
  static constexpr Argb kDefaultRingColour = 0x20FFFFFF;
  static constexpr int32_t kDefaultSamples = 15;
  static constexpr int32_t kDefaultRings = 1;
  static constexpr double kDefaultRadius = 2.0;
  static constexpr int32_t kDefaultHeight = 20;

  // Reads a RECT block; the default face is the game's text face. Its font comes from the
  // pool when one is given.
  HilfeText(const KVNode& node, APIContext* context, const std::u16string& defaultFace,
            HilfeFontPool* pool = nullptr);
  ~HilfeText();
  HilfeText(const HilfeText&) = delete;
  HilfeText& operator=(const HilfeText&) = delete;

  // The box, moved to the page area's corner and scaled with it, the ring (when the box has
  // one), then the text, in the colours times the modulation colour. A key the language
  // table lacks draws nothing.
  void Draw(const Rect& area, double scale, const ColorF& modulation);
  // The font made for a page drawn at this scale (the height given is for scale 1).
  void SetScale(double scale);

  const std::u16string& GetTextId() const { return m_textId; }
  const Rect& GetRect() const { return m_rect; }
  uint32_t GetFormat() const { return m_format; }
  Argb GetColour() const { return m_colour; }
  bool HasOutline() const { return m_outline; }
  Argb GetOutlineColour() const { return m_outlineColour; }
  int32_t GetSamples() const { return m_samples; }
  int32_t GetRings() const { return m_rings; }
  double GetRadius() const { return m_radius; }
  MyFont* GetFont() const { return m_font.get(); }
  const std::u16string& GetFace() const { return m_face; }
  int32_t GetFontHeight() const { return m_height; }
  uint32_t GetFontWeight() const { return m_weight; }
  bool IsItalic() const { return m_italic; }

 private:
  void MakeFont();

  APIContext* m_context;
  HilfeFontPool* m_pool;
  std::u16string m_textId;
  Rect m_rect{0, 0, 0, 0};
  uint32_t m_format = kDefaultFormat;
  std::shared_ptr<MyFont> m_font;
  Argb m_colour = kDefaultColour;
  bool m_outline = false;
  Argb m_outlineColour = kDefaultRingColour;
  int32_t m_samples = kDefaultSamples;
  int32_t m_rings = kDefaultRings;
  double m_radius = kDefaultRadius;
  // The font as the block asks for it, and the scale it was made for.
  std::u16string m_face;
  int32_t m_height = kDefaultHeight;
  uint32_t m_width = 0;
  uint32_t m_weight = 700;
  bool m_italic = false;
  double m_scale = 1.0;
};

// One page: its two pictures and its text boxes. The pictures are read through the texture
// cache when the page is first drawn, not with the book: most pages of a run are never seen.
class HilfeSeite {
 public:
  HilfeSeite(const KVNode& node, APIContext* context, const DataArchive* archive,
             const std::u16string& defaultFace, HilfeFontPool* pool = nullptr);
  ~HilfeSeite();
  HilfeSeite(const HilfeSeite&) = delete;
  HilfeSeite& operator=(const HilfeSeite&) = delete;

  // The picture of the active language (English for "ENGLISCH", else German; the other one
  // when that language has none) stretched over the area, then every text box in order.
  void Draw(const Rect& area, double scale, const ColorF& modulation);
  void SetScale(double scale);
  // Reads the pictures (once): English first, then German, each setting the part drawn to
  // its whole image unless the page gives TEXTUR_RECT. A picture not found stays null.
  void LoadPictures();
  // The pictures give their pixels back until they are drawn again.
  void ReleasePictures();

  // The picture drawn in that language; null when the page has none.
  const TexturPart* PictureFor(const std::u16string& language) const;
  const TexturPart* GetTextureGerman() const { return m_textureGerman; }
  const TexturPart* GetTextureEnglish() const { return m_textureEnglish; }
  const Rect& GetTextureRect() const { return m_textureRect; }
  const std::vector<std::unique_ptr<HilfeText>>& Texts() const { return m_texts; }

 private:
  APIContext* m_context;
  const DataArchive* m_archive;
  std::u16string m_fileGerman, m_fileEnglish;
  bool m_picturesLoaded = false;
  bool m_hasTextureRect = false;
  Rect m_givenRect{0, 0, 0, 0};
  std::vector<std::unique_ptr<HilfeText>> m_texts;
  const TexturPart* m_textureGerman = nullptr;
  const TexturPart* m_textureEnglish = nullptr;
  Rect m_textureRect{0, 0, 0, 0};
};

// The book.
class HilfeSeiten {
 public:
  HilfeSeiten(APIContext* context, const DataArchive* archive, std::u16string defaultFace);
  ~HilfeSeiten();
  HilfeSeiten(const HilfeSeiten&) = delete;
  HilfeSeiten& operator=(const HilfeSeiten&) = delete;

  // Reads the book anew from the archive (from disk without one); a missing file leaves it
  // empty. The first page is current when there is one, else none (-1).
  void Load(const std::u16string& fileName);
  // Builds the book from a document's root.
  void LoadDocument(const KVNode& root);
  // Paging; the pictures of a page left give their pixels back.
  void NextPage();
  void StepBack();
  int32_t PageCount() const { return int32_t(m_pages.size()); }
  int32_t CurrentPage() const { return m_currentPage; }
  const HilfeSeite* GetPage(int32_t index) const;
  HilfeSeite* GetPage(int32_t index) { return const_cast<HilfeSeite*>(std::as_const(*this).GetPage(index)); }
  // The current page over the area (its pictures stretched, its boxes scaled by `scale`).
  void DrawPage(const Rect& area, double scale, const ColorF& modulation);
  // Every box's font made for pages drawn at this scale.
  void SetScale(double scale);

 private:
  void TurnTo(int32_t page);

  APIContext* m_context;
  const DataArchive* m_archive;
  std::u16string m_defaultFace;
  HilfeFontPool m_fonts;
  int32_t m_currentPage = -1;
  std::vector<std::unique_ptr<HilfeSeite>> m_pages;
};
