// The team screens' shared drawing and typing.
#include "frontend/screens/teammenu.h"

#include <cmath>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "engine/input/apiinput.h"
#include "frontend/textentry.h"
#include "platform/numeric.h"

namespace {

// Component-wise product, alpha included: a tint alpha of 0.5 times a fade alpha of 0.8 gives 0.4.
ColorF Multiply(const ColorF& a, const ColorF& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

MenuLayout TeamMenu::Layout() const {
  // Without a graphics manager the layout is computed for a 1024 by 768 screen.
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  return ComputeMenuLayout(W, H);
}

double TeamMenu::SpriteWidth(int32_t sprite, double fallback) {
  // A sprite that GetMenuSpriteNeu does not find gives the caller's fallback instead of a size.
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetWidth() : fallback;
}

double TeamMenu::SpriteHeight(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetHeight() : fallback;
}

void TeamMenu::DrawElementSprite(GUIElement* element, const Rect& rect, const ColorF& tint, bool hoverLook) {
  const GUIElementId& id = element->GetId();
  // Every sprite drawn here goes through this product, so a given tint also fades with the screen.
  const ColorF base = Multiply(tint, FadeColour());
  // A fade record is looked up only for the hover look of an element that has a hover sprite
  // (value2 >= 0). With one, the normal sprite is drawn and the hover sprite goes over it. The
  // hover sprite's alpha is the record's level cut down to a 1/255 step: a level of 0.5 gives
  // TruncToInt(127.5) = 127, so 127/255. That is then multiplied by the base alpha.
  const GUIFadeRecord* record = hoverLook && id.value2 >= 0 ? FindFadeRecord(element) : nullptr;
  if (record) {
    DrawSprite(id.value1, rect, PackRounded(base));
    const ColorF over{1.0f, 1.0f, 1.0f, float(platform::TruncToInt(255.0 * record->level)) / 255.0f};
    DrawSprite(id.value2, rect, PackRounded(Multiply(over, base)));
    return;
  }
  // Without a fade record the hover sprite replaces the normal one only while this element is the
  // hovered one. A negative sprite index draws nothing.
  const bool hovered = hoverLook && element == GetHoveredElement() && id.value2 >= 0;
  const int32_t sprite = hovered ? id.value2 : id.value1;
  if (sprite >= 0) DrawSprite(sprite, rect, PackRounded(base));
}

void TeamMenu::DrawStyledText(const std::u16string& text, const Rect& area, int32_t font, int32_t style,
                              uint32_t format, const Argb* colour) {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  // Without a font manager or the globals, or for empty text, nothing is drawn.
  if (!fonts || !m_globals || text.empty()) return;
  TextStyle look = m_globals->GetTextStyle(style);
  if (colour) look.colour = ColorF::FromArgb(*colour);
  // The fade is applied after a given colour replaces the style's, so that colour fades as well.
  look = TextStyle::Modulate(look, PackRounded(FadeColour()));
  const int face = GetFont(font);
  const Argb second = look.secondColour.ToArgb();
  Rect where = area;
  // Drawing order is halo, then shadow, then the text itself, so the plain text ends up on top of
  // both.
  if (look.flags[0])
    fonts->DrawTextHalo(face, &text, &where, look.parameters[0], int(look.parameters[1]),
                        int(look.parameters[2]), format, second);
  if (look.flags[1]) {
    // The offset is truncated toward zero: an offset of 2.0 puts the shadow 2 px right of the text
    // and 2 px below it.
    Rect shadow{where.left + int32_t(look.offset.x), where.top + int32_t(look.offset.y),
                where.right + int32_t(look.offset.x), where.bottom + int32_t(look.offset.y)};
    fonts->DrawText(face, &text, &shadow, format, second);
  }
  fonts->DrawText(face, &text, &where, format, look.colour.ToArgb());
}

int32_t TeamMenu::TextWidth(const std::u16string& text, int32_t font) const {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  // Empty text, or no font manager, gives 0 without measuring anything.
  if (!fonts || text.empty()) return 0;
  Rect measured{0, 0, 0, 0};
  // The width is read off the rectangle that MeasureText fills in, starting from an all-zero
  // rectangle.
  fonts->MeasureText(GetFont(font), text.c_str(), &measured, kDtCalcRect | kDtSingleLine, 0xFFFFFFFF);
  return measured.right - measured.left;
}

// The limit is the same truncated room times fieldWidth that TypeInto gives TextEntry. A field of
// 200 with room 0.9 gives 180, so a name plus "M" measuring 180 counts as full, just as TextEntry
// refuses at >= maxWidth.
bool TeamMenu::IsNameFull(const std::u16string& name, int32_t fieldWidth, double room) const {
  // A wide letter stands for the next character.
  return TextWidth(name + u"M", kFontTextScaled) >= platform::TruncToInt(room * fieldWidth);
}

bool TeamMenu::CursorShown() const {
  // Without a context or timer the clock reads 0, and fmod(0, 0.5) < 0.25 keeps the cursor shown.
  // At t = 1.3, fmod gives 0.3 and the cursor is hidden.
  const double t = m_context && m_context->timer ? m_context->timer->realTotal : 0.0;
  return std::fmod(t, 0.5) < 0.25;
}

bool TeamMenu::TypeInto(std::u16string& name, const InputState* state, int32_t fieldWidth,
                        double room) const {
  // A null input state leaves the name untouched.
  if (!state) return false;
  TextEntry entry;
  // If room times fieldWidth truncates to 0, TextEntry applies no width limit at all.
  entry.maxWidth = platform::TruncToInt(room * fieldWidth);
  // The measure uses the same scaled text font as IsNameFull, so both agree on when the name is
  // full.
  entry.measure = [this](const std::u16string& text) { return TextWidth(text, kFontTextScaled); };
  entry.refused = kRefusedInNames;
  // Return hands nothing in: a name is done with the next click.
  return (entry.Apply(*state, name) & TextEntry::kChanged) != 0;
}
