// Element sprites and styled texts of the menu screens.
#include "frontend/screens/screendraw.h"

#include "engine/apigraphics.h"
#include "engine/fontmanager.h"
#include "engine/guidrawklasse.h"
#include "engine/guielement.h"
#include "engine/spriterenderer.h"
#include "engine/textstyle.h"
#include "engine/texturdefcache.h"
#include "frontend/menu.h"
#include "frontend/menuresources.h"
#include "platform/numeric.h"

namespace {

void DrawPart(APIGraphics* graphics, int32_t sprite, const Rect& rect, Argb colour) {
  SpriteRenderer* renderer = graphics ? graphics->GetSpriteRenderer() : nullptr;
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  if (renderer && part) renderer->DrawRectTex(part, &rect, 1, 1, colour);
}

}  // namespace

void DrawElementSprites(APIGraphics* graphics, const GUIDrawKlasse& screen, const GUIElement* element,
                        const Rect& rect, const ColorF& fade) {
  const GUIElementId& id = element->GetId();
  const Argb fadeArgb = PackRounded(fade);
  const GUIFadeRecord* record = id.value2 >= 0 ? screen.FindFadeRecord(element) : nullptr;
  if (record) {
    DrawPart(graphics, id.value1, rect, fadeArgb);
    const float level = float(platform::TruncToInt(255.0 * record->level)) / 255.0f;
    DrawPart(graphics, id.value2, rect, PackRounded({fade.r, fade.g, fade.b, level * fade.a}));
    return;
  }
  const bool hovered = element == screen.GetHoveredElement();
  const int32_t sprite = hovered && id.value2 >= 0 ? id.value2 : id.value1;
  if (sprite >= 0) DrawPart(graphics, sprite, rect, fadeArgb);
}

void DrawStyledText(APIGraphics* graphics, int font, const std::u16string& text, const Rect& rect,
                    uint32_t format, const TextStyle& style) {
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  if (!fonts || text.empty()) return;
  const Argb second = style.secondColour.ToArgb();
  if (style.flags[0])
    fonts->DrawTextHalo(font, &text, &rect, style.parameters[0], int(style.parameters[1]),
                        int(style.parameters[2]), format, second);
  if (style.flags[1]) {
    Rect shadow{rect.left + int32_t(style.offset.x), rect.top + int32_t(style.offset.y),
                rect.right + int32_t(style.offset.x), rect.bottom + int32_t(style.offset.y)};
    fonts->DrawText(font, &text, &shadow, format, second);
  }
  Rect area = rect;
  fonts->DrawText(font, &text, &area, format, style.colour.ToArgb());
}
