// Timed message panels and the fading text list.
#include "engine/gui/messagepanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/apicontext.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/rectboxdrawer.h"
#include "platform/numeric.h"

namespace {

constexpr uint32_t kFadingFormat = kDtWordBreak | kDtVCenter;

Argb ShadowFor(Argb colour) { return colour == kDarkTextColour ? kLightShadow : kDarkShadow; }

// The colour with all four channels scaled, as a colour value times a number is.
Argb Scaled(Argb colour, double factor) {
  platform::ColorF c = platform::ColorF::FromArgb(colour);
  const float f = float(factor);
  return platform::ColorF(c.r * f, c.g * f, c.b * f, c.a * f).ToArgb();
}

FontManager* FontsOf(APIContext* context) {
  return context && context->graphics ? context->graphics->GetFontManager() : nullptr;
}

Vector2 ShadowOffset(int32_t offset) { return {float(offset), float(offset)}; }

// A shadow drawn as a halo around the text moved by the offset, then the text.
void DrawShadowedText(FontManager* fonts, int font, const std::u16string& text, const Rect& rect,
                      uint32_t format, Argb colour, int32_t shadowOffset, int32_t shadowSize,
                      Argb shadowColour, double opacity) {
  if (shadowOffset >= 0) {
    const Vector2 offset{float(shadowOffset), float(shadowOffset)};
    fonts->DrawTextOffset(font, &text, &rect, &offset, double(shadowSize), format,
                          Scaled(shadowColour, opacity));
  }
  Rect where = rect;
  fonts->DrawText(font, &text, &where, format, Scaled(colour, opacity));
}

double Linear(uint32_t channel) {
  const double c = double(channel) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Argb colour) {
  return 0.2126 * Linear((colour >> 16) & 0xFF) + 0.7152 * Linear((colour >> 8) & 0xFF) +
         0.0722 * Linear(colour & 0xFF);
}

// Each colour channel moved the fraction t of the way to white.
Argb TowardsWhite(Argb colour, double t) {
  Argb out = colour & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double c = double((colour >> shift) & 0xFF);
    out |= Argb(std::clamp(platform::TruncToInt(c + (255.0 - c) * t + 0.5), 0, 255)) << shift;
  }
  return out;
}

}  // namespace

Argb LightenedToLuminance(Argb colour, double minimum) {
  if (Luminance(colour) >= minimum) return colour;
  // The luminance grows with t: halve the interval to the least t that reaches it.
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 16; ++i) {
    const double mid = (lo + hi) / 2.0;
    (Luminance(TowardsWhite(colour, mid)) >= minimum ? hi : lo) = mid;
  }
  return TowardsWhite(colour, hi);
}

// ---- MessageLabel ------------------------------------------------------------------

MessageLabel::MessageLabel(std::u16string text, Argb colour, double displayTime, double secondTime)
    : text(std::move(text)),
      colour(colour),
      shadowColour(ShadowFor(colour)),
      timeLeft(displayTime == -1.0 ? secondTime : displayTime),
      timeTotal(timeLeft),
      permanent(displayTime == -1.0) {}

double MessageLabel::Opacity() const {
  // A display time of 0 would divide by zero; such a message shows fully until it goes.
  if (permanent || !(timeTotal > 0.0)) return 1.0;
  return std::clamp(timeLeft / timeTotal, 0.0, 1.0);
}

// ---- MessagePanel ------------------------------------------------------------------

MessagePanel::MessagePanel(APIContext* context, RectBoxDrawer* box)
    : m_context(context ? context : APIContext::Get()), m_box(box), m_format(kDtBottom | kDtCenter) {}

MessagePanel::~MessagePanel() = default;

FontManager* MessagePanel::Fonts() const { return FontsOf(m_context); }

void MessagePanel::Place(const Rect& rect, int mode, int font) {
  m_rect = rect;
  m_mode = mode;
  m_font = font;
  m_format = mode == kFromTop ? (kDtBottom | kDtCenter) : (kDtCenter | kDtVCenter);
  m_stackHeight = 0;
  m_panelWidth = rect.Width();
  m_panelHeight = rect.Height();
  m_shownWidth = m_panelWidth;
  m_widest = 0;
  m_scrollOffset = 0.0;
  m_messages.clear();
}

void MessagePanel::Add(std::unique_ptr<MessageLabel> message) {
  if (!message) return;
  Rect extent = m_rect;
  if (FontManager* fonts = Fonts())
    fonts->MeasureText(m_font, message->text.c_str(), &extent, m_format | kDtCalcRect | kDtNoClip,
                       message->colour);
  else
    extent = {m_rect.left, m_rect.top, m_rect.left, m_rect.top};
  message->width = extent.Width();
  message->height = extent.Height();
  m_stackHeight += message->height;
  m_messages.push_back(std::move(message));
}

void MessagePanel::Update(double step) {
  m_widest = 0;
  for (size_t i = m_messages.size(); i-- > 0;) {
    MessageLabel& message = *m_messages[i];
    m_widest = std::max(m_widest, message.width);
    if (!message.permanent) message.timeLeft -= step;
    if (message.timeLeft <= 0.0 && !message.permanent) {
      m_stackHeight -= message.height;
      m_scrollOffset = std::min(m_scrollOffset + double(message.height), double(m_panelHeight));
      m_messages.erase(m_messages.begin() + ptrdiff_t(i));
    }
  }
  // The box grows at once and shrinks over several frames.
  m_shownWidth = platform::TruncToInt(double(m_shownWidth) + double(m_widest - m_shownWidth) * step * 10.0);
  m_shownWidth = std::max(m_shownWidth, m_widest);
  m_scrollOffset = std::max(0.0, m_scrollOffset - m_scrollOffset * step * 10.0);
}

double MessagePanel::BoxOpacity() const {
  double opacity = 0.0;
  for (const auto& message : m_messages) opacity = std::max(opacity, message->Opacity());
  return opacity;
}

int32_t MessagePanel::HeightInUse() const {
  return platform::TruncToInt(std::min(double(m_stackHeight) + m_scrollOffset, double(m_panelHeight)));
}

void MessagePanel::Draw() {
  FontManager* fonts = Fonts();
  const int32_t inUse = HeightInUse();
  // The box fades with its most opaque message: messages that faded out leave no empty
  // frame behind, and an empty panel shows none.
  const double boxOpacity = BoxOpacity();
  if (m_shownWidth > 1 && boxOpacity > 0.0) {
    if (m_box) {
      const int32_t left = (m_rect.left + m_rect.right - m_shownWidth) / 2 - kBoxMargin;
      const int32_t right = (m_rect.left + m_rect.right + m_shownWidth) / 2 + kBoxMargin;
      const int32_t top = m_mode == kFromTop ? m_rect.top - kBoxMargin : m_rect.bottom - inUse - kBoxMargin;
      const int32_t bottom =
          m_mode == kFromTop ? m_rect.top + inUse + kBoxMargin : m_rect.bottom + kBoxMargin;
      m_box->DrawRectBox(left, top, right, bottom, kBoxBorder, Scaled(0xC0000000, boxOpacity),
                         Scaled(0xFFFFFFFF, boxOpacity), 0x00000000, 0, 0, 0, 0);
    }
  }
  if (!fonts) return;

  // Newest message first, each line as high as its message; lines reaching past the area
  // in use are cut at its edge.
  const int32_t areaTop = m_mode == kFromTop ? m_rect.top : m_rect.bottom - inUse;
  int32_t offset = m_mode == kFromTop ? inUse : 0;
  for (size_t i = m_messages.size(); i-- > 0;) {
    const MessageLabel& message = *m_messages[i];
    Rect line{m_rect.left, 0, m_rect.right, 0};
    if (m_mode == kFromTop) {
      offset -= message.height;
      line.top = m_rect.top + offset;
      line.bottom = line.top + message.height;
    } else {
      line.bottom = m_rect.bottom - offset;
      line.top = line.bottom - message.height;
      offset += message.height;
    }
    if (line.top < areaTop) line.top = areaTop;
    if (line.bottom <= line.top) continue;
    // The halo is twenty copies of the text: drawn from one picture while the message keeps its
    // alpha and its line its size, which is most of the time.
    const double opacity = message.Opacity();
    if (message.shadowOffset >= 0 && message.shadowSize > 0 &&
        fonts->DrawHeldHalo(m_font, message.text, line, ShadowOffset(message.shadowOffset),
                            double(message.shadowSize), m_format, Scaled(message.shadowColour, opacity),
                            m_messages[i]->halo)) {
      Rect where = line;
      fonts->DrawText(m_font, &message.text, &where, m_format, Scaled(message.colour, opacity));
    } else {
      DrawShadowedText(fonts, m_font, message.text, line, m_format, message.colour, message.shadowOffset,
                       message.shadowSize, message.shadowColour, opacity);
    }
  }
}

// ---- FadingTextList ----------------------------------------------------------------

FadingTextLabel::FadingTextLabel(std::u16string text, Argb colour)
    : text(std::move(text)), colour(colour), shadowColour(ShadowFor(colour)) {}

FadingTextList::FadingTextList(APIContext* context) : m_context(context ? context : APIContext::Get()) {}

FadingTextList::~FadingTextList() = default;

FontManager* FadingTextList::Fonts() const { return FontsOf(m_context); }

void FadingTextList::Place(const Rect& rect, int font, int32_t maxLines) {
  m_lines.clear();
  m_maxLines = std::max<int32_t>(0, maxLines);
  m_rect = rect;
  m_font = font;
  m_width = rect.Width();
  m_height = rect.Height();
}

void FadingTextList::Add(std::unique_ptr<FadingTextLabel> line) {
  if (!line) return;
  Rect extent{m_rect.left, m_rect.top, m_rect.right, m_rect.top};
  if (FontManager* fonts = Fonts())
    fonts->MeasureText(m_font, line->text.c_str(), &extent, kFadingFormat | kDtCalcRect, line->colour);
  else
    extent.bottom = extent.top;
  line->width = extent.Width();
  line->height = extent.Height();
  m_lines.push_back(std::move(line));
  if (m_maxLines > 0 && m_lines.size() > size_t(m_maxLines))
    m_lines.erase(m_lines.begin(), m_lines.end() - m_maxLines);
}

void FadingTextList::Update() {
  int32_t running = 0;
  for (size_t i = m_lines.size(); i-- > 0;) {
    if (running > m_height) {
      // Pushed out of the panel: this line and every older one.
      m_lines.erase(m_lines.begin(), m_lines.begin() + ptrdiff_t(i) + 1);
      break;
    }
    FadingTextLabel& line = *m_lines[i];
    // A panel without height would divide by zero: its newest line stays whole.
    line.fade = m_height > 0 ? std::clamp(1.0 - double(running) / double(m_height), 0.0, 1.0) : 1.0;
    running += line.height;
  }
}

int32_t FadingTextList::UsedHeight() const {
  int32_t used = 0;
  for (const auto& line : m_lines) used += line->height;
  return std::clamp(used, 0, std::max(0, m_height));
}

bool FadingTextList::DrawHalo(FontManager& fonts, FadingTextLabel& line, const Rect& where,
                              Argb shadow) const {
  return fonts.DrawHeldHalo(m_font, line.text, where, ShadowOffset(line.shadowOffset),
                            double(line.shadowSize), kFadingFormat, shadow, line.halo);
}

void FadingTextList::Draw() { Draw(m_rect.bottom); }

void FadingTextList::Draw(int32_t bottom) {
  FontManager* fonts = Fonts();
  if (!fonts) return;
  for (size_t i = m_lines.size(); i-- > 0;) {
    const FadingTextLabel& line = *m_lines[i];
    const Rect where{m_rect.left, bottom - line.height, m_rect.right, bottom};
    // Lines are drawn while some of them lies below the panel's top.
    if (where.bottom <= m_rect.top) break;
    // A dark colour is lifted to read on the dark panel; the lifted colour takes the dark shadow.
    const Argb colour = LightenedToLuminance(line.colour, kMinLuminance);
    const Argb shadowColour = colour == line.colour ? line.shadowColour : kDarkShadow;
    // The halo around each line is twenty copies of it: drawn from one picture while the line
    // stays where it is with the fade it has, which is most of the time.
    if (line.shadowOffset >= 0 && line.shadowSize > 0 &&
        DrawHalo(*fonts, *m_lines[i], where, Scaled(shadowColour, line.fade))) {
      Rect textRect = where;
      fonts->DrawText(m_font, &line.text, &textRect, kFadingFormat, Scaled(colour, line.fade));
    } else {
      DrawShadowedText(fonts, m_font, line.text, where, kFadingFormat, colour, line.shadowOffset,
                       line.shadowSize, shadowColour, line.fade);
    }
    bottom -= line.height;
  }
}
