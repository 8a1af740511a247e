/*
 * Turns UTF-8 text into positioned glyph quads and measures the block they fill. The text is
 * decoded to code points, split into lines in one greedy pass, then each line is measured and
 * placed by its alignment. Setter supplies the widths for both passes, so wrapping and alignment
 * count kerning alike. With a null out only the measuring is done. The decoded text and the lines
 * sit in per-thread buffers that are reused from call to call.
 */
#include "platform/render/ui/text_layout.h"

#include <algorithm>
#include <limits>

namespace ss {

namespace {

// Malformed bytes come out as U+FFFD (drawn as '?') instead of stopping the text.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        // The lead byte gives the length and the top bits, and each following byte adds six more:
        // E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        const auto b = static_cast<unsigned char>(s[i]);
        size_t extra;
        char32_t cp;
        if (b < 0x80) {
            extra = 0, cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07u;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The sequence's last byte must still lie inside the text, or the loop would read past the
        // end.
        bool ok = i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        // Without carriage returns, CR LF breaks a line once. A tab turned into a space is also a
        // place to wrap.
        if (cp != U'\r') out.push_back(cp == U'\t' ? U' ' : cp);
        i += extra + 1;
    }
}

// Half-open range of indices into cps, without the newline or space at which the line was broken.
struct Line {
    size_t begin, end;
};

class Setter {
 public:
    Setter(const FontAtlas& font, float scale) : font_(font), scale_(scale) {}

    // prev is 0 at the start of a line, where nothing kerns. Find cannot return null here, because
    // Layout leaves early when the font is not loaded.
    float Advance(char32_t prev, char32_t cp) const {
        const FontAtlas::Glyph* g = font_.Find(cp);
        const float kern = prev != 0 ? font_.Kerning(prev, cp) : 0.0f;
        return (g->advance + kern) * scale_;
    }

    float Width(const std::vector<char32_t>& cps, size_t begin, size_t end) const {
        float w = 0.0f;
        for (size_t i = begin; i < end; ++i) w += Advance(i > begin ? cps[i - 1] : 0, cps[i]);
        return w;
    }

 private:
    const FontAtlas& font_;
    float scale_;
};

}  // namespace

TextLayout::Result TextLayout::Layout(const FontAtlas& font, std::string_view utf8, const UiRect& rect,
                                      const TextStyle& style, std::vector<Quad>* out) {
    Result result;
    result.bounds = {rect.x, rect.y, 0.0f, 0.0f};
    if (!font.Loaded() || utf8.empty() || style.size <= 0.0f) return result;

    thread_local std::vector<char32_t> cps;
    thread_local std::vector<Line> lines;
    DecodeUtf8(utf8, cps);
    lines.clear();
    const float scale = style.size / font.BakeSize();
    const Setter setter(font, scale);

    // Break into lines.
    const size_t none = std::numeric_limits<size_t>::max();
    size_t lineStart = 0, lastSpace = none;
    float lineWidth = 0.0f;
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        if (cp == U'\n') {
            lines.push_back({lineStart, i});
            lineStart = i + 1;
            lineWidth = 0.0f;
            lastSpace = none;
            continue;
        }
        float advance = setter.Advance(i > lineStart ? cps[i - 1] : 0, cp);
        // Spaces never cause a wrap, so they may run past the edge. Requiring i > lineStart leaves
        // at least one character on a line, however narrow the rectangle.
        if (style.wrap && cp != U' ' && i > lineStart && lineWidth + advance > rect.width) {
            // With characters 1 wide and a width of 4, "ab cd" overflows at 'd': the line "ab"
            // ends at the space, and the next starts at 'c'.
            if (lastSpace != none) {
                lines.push_back({lineStart, lastSpace});
                lineStart = lastSpace + 1;
            } else {
                lines.push_back({lineStart, i});
                // A word with no space before it on its line is cut in front of this character.
                lineStart = i;
            }
            // The characters already carried to the new line are measured again, as the first of
            // them no longer kerns with the one before it.
            lineWidth = setter.Width(cps, lineStart, i);
            lastSpace = none;
            advance = setter.Advance(i > lineStart ? cps[i - 1] : 0, cp);
        }
        if (cp == U' ') lastSpace = i;
        lineWidth += advance;
    }
    // Added even when empty, so there is always a line and lines.size() - 1 below cannot wrap
    // around.
    lines.push_back({lineStart, cps.size()});

    // Place the block, then each line in it.
    const float lineAdvance = (font.Ascent() - font.Descent() + font.LineGap()) * scale * style.lineSpacing;
    // Three lines with an advance of 40 at size 32 make 2 * 40 + 32 = 112.
    const float blockHeight = static_cast<float>(lines.size() - 1) * lineAdvance + style.size;
    float top = rect.y;
    // For a block taller than the rectangle the shift is negative, and the excess is split between
    // top and bottom.
    if (style.alignY == TextAlignY::Middle) top += (rect.height - blockHeight) * 0.5f;
    if (style.alignY == TextAlignY::Bottom) top += rect.height - blockHeight;

    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    for (size_t l = 0; l < lines.size(); ++l) {
        size_t end = lines[l].end;
        while (end > lines[l].begin && cps[end - 1] == U' ') --end;  // trailing spaces take no room
        const size_t begin = lines[l].begin;
        const float width = setter.Width(cps, begin, end);
        float x = rect.x;
        if (style.alignX == TextAlignX::Centre) x += (rect.width - width) * 0.5f;
        if (style.alignX == TextAlignX::Right) x += rect.width - width;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x + width);
        if (out == nullptr) continue;
        const float baseline = top + static_cast<float>(l) * lineAdvance + font.Ascent() * scale;
        float pen = x;
        for (size_t i = begin; i < end; ++i) {
            // Adds the same kerning and advances as Setter::Width, so the pen ends at the x +
            // width used for the bounds.
            if (i > begin) pen += font.Kerning(cps[i - 1], cps[i]) * scale;
            const FontAtlas::Glyph* g = font.Find(cps[i]);
            // A glyph with an empty box, such as a space, moves the pen but gives no quad.
            if (g->x1 > g->x0 && g->y1 > g->y0) {
                out->push_back({{pen + g->x0 * scale, baseline + g->y0 * scale, (g->x1 - g->x0) * scale,
                                 (g->y1 - g->y0) * scale},
                                g->u0,
                                g->v0,
                                g->u1,
                                g->v1});
            }
            pen += g->advance * scale;
        }
    }
    result.lines = static_cast<int>(lines.size());
    result.bounds = {minX, top, std::max(maxX - minX, 0.0f), blockHeight};
    return result;
}

}  // namespace ss
