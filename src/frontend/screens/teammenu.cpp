// The team screens' shared drawing and typing.
#include "frontend/screens/teammenu.h"

#include <cmath>

#include "engine/apicontext.h"
#include "engine/apigraphics.h"
#include "engine/apiinput.h"
#include "engine/fontmanager.h"
#include "engine/guielement.h"
#include "engine/myglobals.h"
#include "engine/textstyle.h"
#include "engine/texturdefcache.h"
#include "platform/numeric.h"

namespace {

ColorF Multiply(const ColorF& a, const ColorF& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr uint8_t kKeyBackspace = 0x0E;
constexpr uint8_t kKeySpace = 0x39;
constexpr uint8_t kKeyLeftShift = 0x2A;
constexpr uint8_t kKeyRightShift = 0x36;

// The letter and digit keys of a name: the digit row, Q to the bracket, A to the apostrophe,
// Z to M.
bool IsCharacterKey(uint8_t code) {
  return (code >= 0x02 && code <= 0x0B) || (code >= 0x10 && code <= 0x1A) || (code >= 0x1E && code <= 0x28) ||
         (code >= 0x2C && code <= 0x32);
}

}  // namespace

MenuLayout TeamMenu::Layout() const {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  return ComputeMenuLayout(W, H);
}

double TeamMenu::SpriteWidth(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetWidth() : fallback;
}

double TeamMenu::SpriteHeight(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetHeight() : fallback;
}

void TeamMenu::DrawElementSprite(GUIElement* element, const Rect& rect, const ColorF& tint, bool hoverLook) {
  const GUIElementId& id = element->GetId();
  const ColorF base = Multiply(tint, FadeColour());
  const GUIFadeRecord* record = hoverLook && id.value2 >= 0 ? FindFadeRecord(element) : nullptr;
  if (record) {
    DrawSprite(id.value1, rect, PackRounded(base));
    const ColorF over{1.0f, 1.0f, 1.0f, float(platform::TruncToInt(255.0 * record->level)) / 255.0f};
    DrawSprite(id.value2, rect, PackRounded(Multiply(over, base)));
    return;
  }
  const bool hovered = hoverLook && element == GetHoveredElement() && id.value2 >= 0;
  const int32_t sprite = hovered ? id.value2 : id.value1;
  if (sprite >= 0) DrawSprite(sprite, rect, PackRounded(base));
}

void TeamMenu::DrawStyledText(const std::u16string& text, const Rect& area, int32_t font, int32_t style,
                              uint32_t format, const Argb* colour) {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts || !m_globals || text.empty()) return;
  TextStyle look = m_globals->textStyles[style];
  if (colour) look.colour = ColorF::FromArgb(*colour);
  look = TextStyle::Modulate(look, PackRounded(FadeColour()));
  const int face = GetFont(font);
  const Argb second = look.secondColour.ToArgb();
  Rect where = area;
  if (look.flags[0])
    fonts->DrawTextHalo(face, &text, &where, look.parameters[0], int(look.parameters[1]),
                        int(look.parameters[2]), format, second);
  if (look.flags[1]) {
    Rect shadow{where.left + int32_t(look.offset.x), where.top + int32_t(look.offset.y),
                where.right + int32_t(look.offset.x), where.bottom + int32_t(look.offset.y)};
    fonts->DrawText(face, &text, &shadow, format, second);
  }
  fonts->DrawText(face, &text, &where, format, look.colour.ToArgb());
}

bool TeamMenu::TextNarrowerThan(const std::u16string& text, int32_t font, double width) const {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts || text.empty()) return 0.0 < width;
  Rect measured{0, 0, 0, 0};
  fonts->MeasureText(GetFont(font), text.c_str(), &measured, kDtCalcRect | kDtSingleLine, 0xFFFFFFFF);
  return double(measured.right - measured.left) < width;
}

bool TeamMenu::CursorShown() const {
  const double t = m_context && m_context->timer ? m_context->timer->realTotal : 0.0;
  return std::fmod(t, 0.5) < 0.25;
}

bool TeamMenu::TypeInto(std::u16string& name, const InputState* state, bool roomLeft) const {
  if (!state) return false;
  const KeyboardState& keys = state->keyboard;
  const bool shift = keys.IsKeyDown(kKeyLeftShift) || keys.IsKeyDown(kKeyRightShift);
  bool changed = false;
  for (size_t i = 0; i < keys.PressedCount(); ++i) {
    const uint8_t code = keys.PressedKey(i);
    if (code == kKeyBackspace) {
      if (!name.empty()) {
        name.pop_back();
        changed = true;
      }
    } else if (code == kKeySpace) {
      if (roomLeft) {
        name.push_back(u' ');
        changed = true;
      }
    } else if (IsCharacterKey(code) && roomLeft) {
      const char16_t c = APIInput::KeyChar(code, 0);
      if (c == 0 || !IsNameCharacter(c)) continue;
      name.push_back(shift ? APIInput::ToUpperChar(c) : APIInput::ToLowerChar(c));
      changed = true;
    }
  }
  return changed;
}
