// The common part of every landscape stage: defaults, common keys, descriptions.
#include "world/generator/landschaftsformcreator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/data/kvnode.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/setting/levelsetting.h"
#include "world/terrain/landschaft.h"

namespace {

// Indexed by code; the misspellings are the names the creator files use.
constexpr std::u16string_view kBlendNames[] = {
    u"ZERO",      u"ONE",         u"SUBSTRACT_C", u"SUBSTRACT_A", u"SUBSTRACT",
    u"SRC_COLOR", u"DST_COLOR",   u"SRC_COLOR_I", u"DST_COLOR_I", u"SRC_ALPHA",
    u"DST_APLHA", u"SRC_ALPHA_I", u"DST_ALPHA_I",
};

// An absent key or an unknown name leaves the code as it was.
void ReadBlend(const KVNode& section, std::u16string_view key, int32_t& code) {
  if (const KVValue* name = section.Find(key)) {
    const int32_t read = LandschaftsFormCreator::BlendCode(name->Text());
    if (read >= 0) code = read;
  }
}

void ReadColour(const KVNode& section, std::u16string_view key, uint32_t& colour) {
  // The key's text goes through platform::WToUL16 and replaces the colour; an absent key keeps it.
  if (const KVValue* text = section.Find(key)) colour = platform::WToUL16(text->Text());
}

}  // namespace

LandschaftsFormCreator::LandschaftsFormCreator(const KVNode* section, const LevelSetting* setting,
                                               int32_t kind, double scale)
    : m_setting(setting), m_kind(kind), m_scale(scale) {
  // With no section, the defaults stay and are not scaled.
  if (!section) return;
  // Each of the four margins that is given replaces its default.
  section->Read(u"RAND", m_margins.left, 0);
  section->Read(u"RAND", m_margins.top, 1);
  section->Read(u"RAND", m_margins.right, 2);
  section->Read(u"RAND", m_margins.bottom, 3);
  // A file's margins are pixels of the world: a layer built smaller (a level's preview) takes
  // them at its own scale, or a margin meant for the full world would leave nothing to work on.
  if (std::isfinite(scale) && scale > 0.0 && scale != 1.0) {
    auto scaled = [scale](int32_t margin) {
      return int32_t(std::clamp(std::round(double(margin) * scale), double(INT32_MIN), double(INT32_MAX)));
    };
    m_margins = {scaled(m_margins.left), scaled(m_margins.top), scaled(m_margins.right),
                 scaled(m_margins.bottom)};
  }
  // RAND_ANTEIL uses the same side order as RAND; only the shares given replace their defaults.
  for (unsigned i = 0; i < 4; ++i) {
    double share = 0.0;
    // A share outside 0..1 (or not a number) would reach past the layer.
    if (section->Read(u"RAND_ANTEIL", share, i))
      m_marginShares[i] = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
  }
  ReadColour(*section, u"MASKEN_FARBE", m_maskColour);
  ReadColour(*section, u"COLORKEY", m_colourKey);
  ReadBlend(*section, u"SRC_BLEND", m_sourceBlend);
  ReadBlend(*section, u"DST_BLEND", m_destBlend);
  int32_t clamp = 0;
  // Any non-zero value turns clamping on; an absent key keeps the default.
  if (section->Read(u"CLAMP", clamp)) m_clamp = clamp != 0;
}

// An exact, case-sensitive match against the table: "ONE" gives 1, while "DST_ALPHA" gives −1
// because the table spells it "DST_APLHA".
int32_t LandschaftsFormCreator::BlendCode(std::u16string_view name) {
  for (int32_t code = 0; code < int32_t(std::size(kBlendNames)); ++code)
    if (kBlendNames[code] == name) return code;
  return -1;
}

uint32_t LandschaftsFormCreator::Grey(int32_t kind) {
  // The sign of the kind is ignored. Example: kind 0 gives white; kind 2 gives 255 − 80 = 175, so
  // 0xFFAFAFAF.
  const uint32_t v = uint32_t(255 - std::abs(kind) * 40) & 0xFFu;
  return 0xFF000000u | v << 16 | v << 8 | v;
}

Rect LandschaftsFormCreator::WorkingRect(const Landschaft& layer) const {
  const Rect r = layer.GetRect();
  // The sizes are formed in 64 bits to avoid overflow in the subtraction. Example: a layer from 0
  // to 1000 with a left margin of 10 and a left share of 0.1 starts working at 10 + 100 = 110.
  const double width = double(int64_t(r.right) - r.left), height = double(int64_t(r.bottom) - r.top);
  auto share = [](double size, double s) { return platform::TruncToInt(size * s); };
  return {r.left + m_margins.left + share(width, m_marginShares[0]),
          r.top + m_margins.top + share(height, m_marginShares[1]),
          r.right - m_margins.right - share(width, m_marginShares[2]),
          r.bottom - m_margins.bottom - share(height, m_marginShares[3])};
}

const LevelSetting& LandschaftsFormCreator::Setting() const {
  // Without a setting, the shared empty one stands in, so callers always get a reference.
  return m_setting ? *m_setting : LevelSetting::Empty();
}

// The text is the stage's type name, its margins, its shares (only when one is non-zero), mask,
// key, blend codes and clamp, and then the stage's own parameters.
std::u16string LandschaftsFormCreator::Describe() const {
  std::u16string out = TypeName();
  out += platform::FormatW(u" rand=%d,%d,%d,%d", m_margins.left, m_margins.top, m_margins.right,
                           m_margins.bottom);
  if (m_marginShares[0] != 0.0 || m_marginShares[1] != 0.0 || m_marginShares[2] != 0.0 ||
      m_marginShares[3] != 0.0)
    out += platform::FormatW(u", shares=%.9g,%.9g,%.9g,%.9g", m_marginShares[0], m_marginShares[1],
                             m_marginShares[2], m_marginShares[3]);
  DescribeHex(out, u"mask", m_maskColour);
  DescribeHex(out, u"key", m_colourKey);
  out += platform::FormatW(u", blend=%d,%d", m_sourceBlend, m_destBlend);
  DescribeValue(out, u"clamp", int32_t(m_clamp));
  DescribeParameters(out);
  return out;
}

void DescribeValue(std::u16string& out, std::u16string_view name, double value) {
  // %.17g prints enough digits for the double to read back exactly.
  out += platform::FormatW(u", %s=%.17g", std::u16string(name), value);
}

void DescribeValue(std::u16string& out, std::u16string_view name, int32_t value) {
  out += platform::FormatW(u", %s=%d", std::u16string(name), value);
}

void DescribeHex(std::u16string& out, std::u16string_view name, uint32_t value) {
  // %08X prints eight upper-case hex digits padded with zeros, e.g. FF000000.
  out += platform::FormatW(u", %s=%08X", std::u16string(name), value);
}
