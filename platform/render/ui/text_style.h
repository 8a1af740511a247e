#pragma once
// How a text is set inside its rect. Plain value.
#include "platform/math/color.h"

namespace ss {

enum class TextAlignX { Left, Centre, Right };
enum class TextAlignY { Top, Middle, Bottom };

struct TextStyle {
    float size = 48.0f;  // line height from ascender to descender, canvas units
    Color color = Color::White();
    TextAlignX alignX = TextAlignX::Left;
    TextAlignY alignY = TextAlignY::Top;
    bool wrap = true;  // break lines at spaces to stay inside the rect's width
    bool bold = false;
    float lineSpacing = 1.0f;  // multiplies the font's own line advance
};

}  // namespace ss
