// Drawing shared by the screens that draw their texts as the main page does: a text in a menu
// style (ring, shadow, text).
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/gfxtypes.h"

class APIGraphics;
class GUIDrawKlasse;
class GUIElement;
struct TextStyle;

// The text in the style: its ring when the style's first flag is set, its shadow moved by the
// style's offset when the second is, then the text in the style's colour.
void DrawStyledText(APIGraphics* graphics, int font, const std::u16string& text, const Rect& rect,
                    uint32_t format, const TextStyle& style);
