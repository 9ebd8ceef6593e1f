// The menu screens' base: fades, switching, fonts, titles and border bands.
#include "frontend/menu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/sound/apisound.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "platform/numeric.h"

namespace {

// Channel-by-channel product, so tinting by FadeColour (white with the fade's alpha) leaves RGB
// unchanged and scales only the alpha.
ColorF Multiply(const ColorF& a, const ColorF& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The offset is rounded to whole pixels with std::lround, so a shadow offset of (1.6, -0.4) moves
// the rectangle 2 right and 0 down.
Rect Shifted(const Rect& r, const Vector2& offset) {
  const int32_t dx = int32_t(std::lround(offset.x)), dy = int32_t(std::lround(offset.y));
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

// Each channel is clamped to 0..1, scaled to 255 and then has 0.5 added before truncation, which
// rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. Alpha goes in the top byte, then red,
// green and blue.
Argb PackRounded(const ColorF& colour) {
  auto channel = [](float v) {
    return uint32_t(platform::TruncToInt(std::clamp(v, 0.0f, 1.0f) * 255.0 + 0.5));
  };
  return channel(colour.a) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

void CreateMenuFonts(APIGraphics* graphics, const std::u16string& textFace, int (&fonts)[kMenuFontCount]) {
  // Every index is set to -1 first, so without a font manager the caller gets only invalid
  // indexes, and GetFont or drawing with them has no valid font.
  std::fill(std::begin(fonts), std::end(fonts), -1);
  FontManager* manager = graphics ? graphics->GetFontManager() : nullptr;
  if (!manager) return;
  struct Spec {
    bool label;
    int32_t height;
    bool scaled;
  };
  // Rows follow the MenuFont enum order as {label face, height, scaled}: row 3, for example, is
  // kFontTitle, the label face at 64.
  constexpr Spec kSpecs[kMenuFontCount] = {{false, 25, false}, {true, 33, true},  {false, 25, true},
                                           {true, 64, true},   {false, 23, true}, {false, 15, true}};
  for (int i = 0; i < kMenuFontCount; ++i) {
    const Spec& s = kSpecs[i];
    FontDesc desc(s.label ? std::u16string(Menu::kLabelFace) : textFace, s.height, s.scaled, 0, false, 400);
    fonts[i] = manager->AddFont(std::make_unique<MyFont>(desc, graphics));
  }
}

// The base gets the given context or the scene's. m_graphics dereferences m_context, so a context
// or a scene must be supplied.
Menu::Menu(int32_t id, MainMenu* scene, MenuOwner* owner, APIContext* context)
    : GUIDrawKlasse(1, context ? context
                       : scene ? scene->GetContext()
                               : nullptr),
      m_globals(scene ? scene->GetGlobals() : nullptr),
      m_graphics(m_context->graphics),
      m_scene(scene),
      m_owner(owner ? owner : scene),
      m_id(id) {
  SetVisible(0, true);
  // The scene's fonts are shared only when its first font has been made (index 0 or more).
  // Otherwise the screen makes its own, using the game's face 0 or Arial when there are no
  // globals.
  if (m_scene && m_scene->MenuFonts()[0] >= 0) {
    std::copy(m_scene->MenuFonts(), m_scene->MenuFonts() + kMenuFontCount, m_fonts);
  } else {
    CreateMenuFonts(m_graphics, m_globals ? m_globals->GetFontFace(0) : std::u16string(u"Arial"), m_fonts);
  }
}

Menu::~Menu() = default;

void Menu::SetRoot(GUIElement* root) {
  SetElement(0, root);
  SetVisible(0, true);
}

// The Rect's right and bottom edges are turned into a width and height for GUIRect. The text key
// fills both text fields of the element's id, and the two sprites become value1 and value2, which
// DrawElementSprites reads.
GUIElement* Menu::MakeElement(int32_t id, const char16_t* textKey, int32_t sprite, int32_t hoverSprite,
                              const Rect& rect, int32_t anchorMode, bool listRow) {
  GUIBehaviour behaviour;
  behaviour.fadeIn = kHoverFade;
  behaviour.fadeOut = kHoverFade;
  behaviour.handlerObject = this;
  behaviour.handler = listRow ? &GUIDrawKlasse::DrawListRow : &GUIDrawKlasse::DrawElement;
  GUIAnchor anchor;
  anchor.mode = anchorMode;
  return new GUIElement(GUIElementId(textKey, textKey, id, sprite, hoverSprite),
                        GUIRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}, {},
                        behaviour, &anchor, 0, 0, 0, 0, m_graphics);
}

GUIElement* Menu::MakeElement(const MenuElementSpec& row, const MenuLayout& layout, double missingWidth,
                              double missingHeight) {
  // The size sprite is used if the row names one, otherwise the row's own sprite. For a kOwn width
  // whose sprite is not loaded, the width becomes missingWidth (40 by default).
  const TexturPart* size = GetMenuSpriteNeu(row.sizeSprite >= 0 ? row.sizeSprite : row.sprite);
  const double w = row.w == MenuElementSpec::kOwn ? (size ? size->GetWidth() : missingWidth) : row.w;
  const double h = row.h == MenuElementSpec::kOwn ? (size ? size->GetHeight() : missingHeight) : row.h;
  // Children are placed relative to their parent's corner.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  return MakeElement(row.id, row.key, row.sprite, row.hover, local.Place(row.x, row.y, w, h));
}

void Menu::AddElements(GUIElement* parent, const MenuLayout& layout, std::span<const MenuElementSpec> rows,
                       double missingWidth, double missingHeight) {
  // Children are added in table order, so FindIn meets earlier rows first when ids repeat.
  for (const MenuElementSpec& row : rows)
    parent->AddChild(MakeElement(row, layout, missingWidth, missingHeight));
}

void Menu::SetElementVisible(GUIElement* element, bool visible) {
  if (!element) return;
  GUIBehaviour& b = element->GetBehaviour();
  // All three flags change together, but IsElementVisible tests only hoverable and enabled.
  b.hoverable = b.enabled = b.intoChildren = visible;
}

bool Menu::IsElementVisible(const GUIElement* element) {
  if (!element) return false;
  const GUIBehaviour& b = element->GetBehaviour();
  return b.hoverable && b.enabled;
}

namespace {

// Depth-first and pre-order: an element is matched before its children, and the first hit wins.
GUIElement* FindIn(GUIElement* element, int32_t id) {
  if (!element) return nullptr;
  if (element->GetId().id == id) return element;
  for (size_t i = 0; i < element->GetChildCount(); ++i)
    if (GUIElement* found = FindIn(element->GetChild(i), id)) return found;
  return nullptr;
}

}  // namespace

GUIElement* Menu::FindElement(int32_t id) const {
  // Slots are searched in order, so a match under slot 0 (the root) comes before any later slot.
  for (int slot = 0; slot < GetSlotCount(); ++slot)
    if (GUIElement* found = FindIn(GetElement(slot), id)) return found;
  return nullptr;
}

void Menu::Update() {
  // Without a timer dt is 0 and the fade stays where it is unless transitions are instant. At
  // speed 2 per second and maximum 0.5, a full fade takes 0.25 s.
  const double dt = m_context && m_context->timer ? m_context->timer->realStep : 0.0;
  const bool instant = m_globals && m_globals->IsInstantTransitions();
  if (m_active) {
    m_fade += dt * m_fadeInSpeed;
    if (instant) m_fade = m_fadeMax;
  } else {
    m_fade -= dt * m_fadeOutSpeed;
    if (instant) m_fade = 0.0;
  }
  // The fade is clamped to [0, m_fadeMax] after stepping, which Render's exact test for 0 relies
  // on.
  m_fade = std::min(m_fade, m_fadeMax);
  if (m_fade < 0.0) m_fade = 0.0;
  // The window is compared as doubles with the clamped fade. SetNextScreen(next, 0, 0, true) fires
  // once the fade-out reaches 0. The idle window (-1, -1) can never match, because the fade is
  // never below 0.
  if (double(m_windowLow) <= m_fade && m_fade <= double(m_windowHigh)) {
    // Cleared first: the switch may activate this very screen again, which may ask anew.
    m_windowLow = m_windowHigh = -1;
    if (m_owner) m_owner->SwitchMenu(m_nextId);
  }
  UpdateFades();
}

// No switch happens here: Update fires it on a later frame once the fade lies in the window, and a
// new call replaces any pending target.
void Menu::SetNextScreen(int32_t next, int32_t low, int32_t high, bool deactivateNow) {
  m_nextId = next;
  m_windowLow = low;
  m_windowHigh = high;
  if (deactivateNow) Deactivate();
}

// The short-circuit skips the hover update entirely for an inactive or input-disabled screen,
// which then reports no hit.
bool Menu::HitTest(const InputState* state) { return m_active && m_inputEnabled && HandleInput(state); }

void Menu::RouteToElements(const InputState* state) {
  if (m_active && m_inputEnabled) HandleInput(state);
}

ColorF Menu::FadeColour() const {
  // At the maximum this gives 255, and halfway (0.25 of 0.5) it gives trunc(127.5) = 127. The mask
  // keeps the value within a byte.
  const uint32_t alpha = uint32_t(platform::TruncToInt(m_fade / m_fadeMax * 255.0)) & 0xFF;
  return ColorF::FromArgb(alpha << 24 | 0xFFFFFF);
}

ColorF Menu::FadeRect(const ColorF& colour) const { return Multiply(colour, FadeColour()); }

void Menu::Render() {
  GUIElement* root = GetRoot();
  // A fully faded screen draws nothing. Borders are drawn before the tree so the elements lie over
  // them.
  if (!root || m_fade == 0.0) return;
  if (m_drawBorders) DrawFrame(FadeColour());
  root->CallHandler();
}

void Menu::DrawLabel(const std::u16string* text, const Rect* rect) {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts || !m_globals) return;
  const std::u16string empty;
  // Null text draws as the empty string and a null rectangle becomes the whole screen. Halo, then
  // shadow, then the main text are drawn in that order, so the text ends up on top.
  const std::u16string* shown = text ? text : &empty;
  Rect area = rect ? *rect : m_graphics->GetScreenRect();
  const ColorF fade = FadeColour();
  const TextStyle& style = m_globals->GetTextStyle(0);
  const Argb colour = Multiply(style.colour, fade).ToArgb();
  const Argb second = Multiply(style.secondColour, fade).ToArgb();
  constexpr uint32_t kFormat = kDtCenter;
  const int font = m_fonts[kFontTitle];
  if (style.flags[0])
    fonts->DrawTextHalo(font, shown, &area, style.parameters[0], int(style.parameters[1]),
                        int(style.parameters[2]), kFormat, second);
  if (style.flags[1]) {
    Rect shadow = Shifted(area, style.offset);
    fonts->DrawText(font, shown, &shadow, kFormat, second);
  }
  fonts->DrawText(font, shown, &area, kFormat, colour);
}

void Menu::DrawFrame(const ColorF& colour) {
  SpriteRenderer* renderer = m_graphics ? m_graphics->GetSpriteRenderer() : nullptr;
  if (!renderer) return;
  const double W = m_graphics->GetScreenWidth(), H = m_graphics->GetScreenHeight();
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const double s = layout.scale;
  const Argb argb = PackRounded(Multiply(ColorF(1.0f, 1.0f, 1.0f, 1.0f), colour));
  const TexturPart* top = GetMenuSpriteNeu(kSpriteBorderTop);
  const TexturPart* bottom = GetMenuSpriteNeu(kSpriteBorderBottom);
  const TexturPart* left = GetMenuSpriteNeu(kSpriteBorderLeft);
  const TexturPart* right = GetMenuSpriteNeu(kSpriteBorderRight);
  auto draw = [&](const TexturPart* sprite, const Rect& r) {
    if (sprite) renderer->DrawRectTex(sprite, &r, 1, 1, argb);
  };
  const int32_t w = int32_t(W), h = int32_t(H);
  // True when the reference layout, scaled to the screen's height, would be wider than the screen.
  // For H = 1080 with the scaled layout 900 high, each band is 90 pixels.
  if (layout.width * (H / layout.height) > W) {
    // Narrower than the reference: bands above and below.
    const double band = H * 0.5 - layout.height * s * 0.5;
    Rect topRect{0, 0, w, platform::TruncToInt(band)};
    Rect bottomRect{0, platform::TruncToInt(H - band), w, h};
    // The sprites keep their proportions across the screen's width; they grow outward.
    if (top && top->GetWidth() > 0) {
      // The sprite is stretched to the full width by t. If it then stands taller than the band,
      // the band grows outward: W = 1920 and a 960×100 sprite give t = 2 and a height of 200, so
      // with band 90 the top edge moves to -110. The bottom band reuses the top sprite's t and is
      // only grown when the top sprite is loaded.
      const double t = W / top->GetWidth();
      const double need = top->GetHeight() * t - (topRect.bottom - topRect.top);
      if (need > 0.0) topRect.top -= platform::TruncToInt(need);
      if (bottom) {
        const double needBottom = bottom->GetHeight() * t - (bottomRect.bottom - bottomRect.top);
        if (needBottom > 0.0) bottomRect.bottom += platform::TruncToInt(needBottom);
      }
    }
    draw(top, topRect);
    draw(bottom, bottomRect);
  } else {
    // This is the mirror case: the screen is wider than the reference, so bands go left and right,
    // sized by the left sprite's scale v.
    const double band = W * 0.5 - layout.width * s * 0.5;
    Rect leftRect{0, 0, platform::TruncToInt(band), h};
    Rect rightRect{platform::TruncToInt(W - band), 0, w, h};
    if (left && left->GetHeight() > 0) {
      const double v = H / left->GetHeight();
      const double need = left->GetWidth() * v - (leftRect.right - leftRect.left);
      if (need > 0.0) leftRect.left -= platform::TruncToInt(need);
      if (right) {
        const double needRight = right->GetWidth() * v - (rightRect.right - rightRect.left);
        if (needRight > 0.0) rightRect.right += platform::TruncToInt(needRight);
      }
    }
    draw(left, leftRect);
    draw(right, rightRect);
  }
}

// Only the lead-in is returned when there is no battle or its reason is empty; otherwise the two
// are joined by one space.
std::u16string Menu::StartRefusalText() const {
  const MenuBattle* battle = m_scene ? m_scene->GetBattle() : nullptr;
  const std::u16string reason = battle ? battle->GetError() : std::u16string();
  const std::u16string lead = Text(u"START_REFUSED");
  return reason.empty() ? lead : lead + u" " + reason;
}

std::u16string Menu::Text(const std::u16string& key) const {
  // The text is returned as a copy; it is empty when there is no language or the key is unknown.
  const std::u16string* text = m_context && m_context->language ? m_context->language->GetText(key) : nullptr;
  return text ? *text : std::u16string();
}

void Menu::PlayClick() const {
  // Plays nothing when there is no sound interface or no click sound.
  if (m_context && m_context->sound)
    if (SoundSet* click = GetKlickSound(kKlickMenu)) m_context->sound->Play(click, kClickVolume);
}

void Menu::DrawSprite(int32_t sprite, const Rect& rect, Argb colour) const {
  SpriteRenderer* renderer = m_graphics ? m_graphics->GetSpriteRenderer() : nullptr;
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  if (renderer && part) renderer->DrawRectTex(part, &rect, 1, 1, colour);
}

void Menu::DrawElementSprites(const GUIElement* element, const Rect& rect) const {
  const ColorF fade = FadeColour();
  const Argb fadeArgb = PackRounded(fade);
  const GUIElementId& id = element->GetId();
  // The fade record is only looked up when the element has a hover sprite (value2 >= 0).
  const GUIFadeRecord* record = id.value2 >= 0 ? FindFadeRecord(element) : nullptr;
  if (record) {
    DrawSprite(id.value1, rect, fadeArgb);
    // The hover level is quantised to 1/255 steps: a level of 0.5 gives 127/255, which is then
    // multiplied by the fade's alpha for the hover sprite.
    const float over = float(platform::TruncToInt(255.0 * record->level)) / 255.0f;
    DrawSprite(id.value2, rect, PackRounded({fade.r, fade.g, fade.b, over * fade.a}));
    return;
  }
  // With no running hover fade, the hover sprite is shown only when this element is hovered and
  // has one. A value1 of -1 draws nothing.
  const int32_t sprite = element == GetHoveredElement() && id.value2 >= 0 ? id.value2 : id.value1;
  if (sprite >= 0) DrawSprite(sprite, rect, fadeArgb);
}

void Menu::DrawMenuText(int32_t font, const std::u16string& text, const Rect& rect, uint32_t format,
                        const Argb* colour) const {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  if (!fonts || !m_globals) return;
  const ColorF fade = FadeColour();
  // Text style 2 is used. A given colour replaces the style's main colour but is still multiplied
  // by the fade, while halo and shadow keep the style's second colour.
  const TextStyle& style = m_globals->GetTextStyle(2);
  const Argb second = Multiply(style.secondColour, fade).ToArgb();
  const Argb shown = Multiply(colour ? ColorF::FromArgb(*colour) : style.colour, fade).ToArgb();
  Rect area = rect;
  if (style.flags[0])
    fonts->DrawTextHalo(font, &text, &area, style.parameters[0], int(style.parameters[1]),
                        int(style.parameters[2]), format, second);
  if (style.flags[1]) {
    Rect shadow = Shifted(area, style.offset);
    fonts->DrawText(font, &text, &shadow, format, second);
  }
  fonts->DrawText(font, &text, &area, format, shown);
}

std::u16string TextLines(std::u16string text) {
  // Every '|' becomes a line break, so "A|B" becomes "A\nB".
  std::replace(text.begin(), text.end(), u'|', u'\n');
  return text;
}
