// Drawing shared by the screens that draw their elements as the main page does: an element's
// sprite with its hover look faded over it, and a text in a menu style (ring, shadow, text).
#pragma once

#include <cstdint>
#include <string>

#include "engine/gfxtypes.h"

class APIGraphics;
class GUIDrawKlasse;
class GUIElement;
struct TextStyle;

// The element's normal sprite (its id record's value1) and its hover sprite (value2) faded
// in over it by the element's hover fade; without a fade record the hover sprite stands in
// while the element is under the pointer. Both in the fade colour; -1 draws nothing.
void DrawElementSprites(APIGraphics* graphics, const GUIDrawKlasse& screen, const GUIElement* element,
                        const Rect& rect, const ColorF& fade);

// The text in the style: its ring when the style's first flag is set, its shadow moved by the
// style's offset when the second is, then the text in the style's colour.
void DrawStyledText(APIGraphics* graphics, int font, const std::u16string& text, const Rect& rect,
                    uint32_t format, const TextStyle& style);
