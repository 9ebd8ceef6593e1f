// Styled texts of the menu screens.
#include "frontend/screens/screendraw.h"

#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guidrawklasse.h"
#include "engine/gui/guielement.h"
#include "frontend/menu.h"
#include "frontend/menuresources.h"
#include "platform/numeric.h"

// Nothing is drawn without a font manager or for an empty text. The halo and the shadow both use
// the style's second colour, and the text itself is drawn last so that it lies over them. The
// shadow's offset is truncated to whole pixels before it moves all four edges.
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
