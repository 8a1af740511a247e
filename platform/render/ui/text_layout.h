#pragma once
// Sets UTF-8 text inside a canvas rect: lines broken at '\n' and, when wrapping, at the last
// space that keeps a line inside the rect's width (a word wider than the rect is broken between
// letters); each line aligned left, centred or right, the block aligned top, middle or bottom.
// Text that does not fit the height overflows the rect rather than disappearing. Pure CPU work
// on a loaded FontAtlas, any thread.
#include <string_view>
#include <vector>

#include "platform/render/ui/font_atlas.h"
#include "platform/render/ui/text_style.h"
#include "platform/render/ui/ui_rect.h"

namespace ss {

class TextLayout {
 public:
    struct Quad {
        UiRect rect;  // canvas units
        float u0, v0, u1, v1;
    };
    struct Result {
        UiRect bounds;  // the line boxes together; empty text gives a zero-size rect
        int lines = 0;
    };

    // Appends one quad per visible glyph to `out` (which may be null to only measure).
    static Result Layout(const FontAtlas& font, std::string_view utf8, const UiRect& rect,
                         const TextStyle& style, std::vector<Quad>* out);
};

}  // namespace ss
