/*
 * Records UI quads on the CPU and draws them together with one vertex buffer, one shader and one
 * font texture. Begin sets the window mapping and empties the recording; DrawRect and DrawText
 * then append four transformed vertices per quad through AddQuad. End uploads the recording and
 * draws it once per window box, or once for the whole canvas. End and Keep both hand the recording
 * over as the picture last shown, which ChangedSince compares with the next one. ChangedSince
 * therefore has to run after the new drawing is recorded and before End or Keep, which leave the
 * recording empty.
 */
#include "platform/render/ui/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/sanitized_build.h"
#include "platform/math/mathf.h"
#include "platform/render/gl/gl.h"

namespace ss {

namespace {

// What a quad is, per vertex, so shapes and both fonts share one draw call.
constexpr float kModeShape = 0, kModeRegularGlyph = 1, kModeRadialShape = 2, kModeBoldGlyph = 3;

// Positions arrive already on the canvas, so the uniforms only take canvas units to clip space.
// The local offsets and shape values pass through for the fragment shader.
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in float aMode;
layout(location = 6) in vec2 aRadial;
uniform vec2 uScale;
uniform vec2 uOffset;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out float vMode;
out vec2 vRadial;
void main() {
    vUv = aUv;
    vRadial = aRadial;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vMode = aMode;
    gl_Position = vec4(aPosition * uScale + uOffset, 0.0, 1.0);
}
)";

// Glyphs take their alpha from the texture, shapes from a computed distance to their edge. The
// mode is a float that is equal on a quad's four vertices, so the tests use halfway values rather
// than equality. For half size (50, 20), radius 10 and the point (50, 0), q is (10, -10) and d is
// 10 - 10 = 0: exactly on the edge, where alpha is 0.5. The floor on fwidth avoids dividing by
// zero.
constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFonts;  // regular glyphs in red, bold in green
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in float vMode;
in vec2 vRadial;
out vec4 fragColor;
const float kTurn = 6.28318531;
void main() {
    float alpha;
    // One sample for both fonts, outside the branches: a software renderer runs every branch.
    vec2 glyph = texture(uFonts, vUv).rg;
    if (vMode > 0.5 && vMode < 1.5) {
        alpha = glyph.r;
    } else if (vMode > 2.5) {
        alpha = glyph.g;
    } else {
        // Signed distance to the rounded rect, negative inside; one pixel of edge softening.
        vec2 halfSize = vShape.xy;
        float r = min(vShape.z, min(halfSize.x, halfSize.y));
        vec2 q = abs(vLocal) - halfSize + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        alpha = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
        if (vMode > 1.5) {
            // Turns clockwise from twelve o'clock (canvas y points down), then measured from the
            // start angle in the fill's own direction.
            float turns = atan(vLocal.x, -vLocal.y) / kTurn - vRadial.x;
            if (fract(turns * vRadial.y) >= vShape.w) alpha = 0.0;
        }
    }
    if (alpha <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

}  // namespace

// The ids stay zero until Init creates the objects, so a painter whose shader failed to build
// deletes nothing here.
UiPainter::~UiPainter() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
}

// If the shader fails, ready_ stays false: Begin and the Draw calls still record, and End returns
// before any GL call. The results of loading the fonts are not checked, so a missing font does not
// stop the rest.
bool UiPainter::Init(const std::string& regularFont, const std::string& boldFont) {
    regular_.Load(regularFont);
    bold_.Load(boldFont);
    if (!kSanitizedBuild) fonts_.PrepareAhead(regular_, bold_);  // ready by the first frame's text
    if (!program_.Build("ui", kVertex, kFragment)) {
        Log::Warn("UiPainter: shader unavailable, the UI will not be drawn");
        return false;
    }
    uScale_ = program_.Uniform("uScale");
    uOffset_ = program_.Uniform("uOffset");
    uFonts_ = program_.Uniform("uFonts");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const GLsizei stride = sizeof(Vertex);
    // Locations and sizes must match the shader's inputs. Each entry reads neighbouring floats of
    // Vertex from one offset, such as halfW, halfH, radius and fill as one vec4, so reordering
    // those fields breaks the shader's input.
    const struct {
        GLuint location;
        GLint size;
        size_t offset;
    } attributes[] = {{0, 2, offsetof(Vertex, x)},          {1, 2, offsetof(Vertex, u)},
                      {2, 4, offsetof(Vertex, r)},          {3, 2, offsetof(Vertex, lx)},
                      {4, 4, offsetof(Vertex, halfW)},      {5, 1, offsetof(Vertex, mode)},
                      {6, 2, offsetof(Vertex, radialStart)}};
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(a.offset));
    }
    // The vertex array remembers this binding, so it must be made while vao_ is bound. End relies
    // on it when it fills and draws from the index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ready_ = LogGlErrors("UiPainter::Init");
    return ready_;
}

// Leaves the last drawn picture alone so ChangedSince can compare against it. Anything recorded
// but not yet ended is dropped.
void UiPainter::Begin(int windowWidth, int windowHeight, Vec2 canvasSize) {
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    mapping_ = CanvasMapping(canvasSize, {static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
    transform_ = Affine2::Identity();
    vertices_.clear();
}

// The area is the part to cover, while shape.rect is the whole shape. Local offsets are measured
// from the whole shape's centre: a bar 100 wide and half filled covers offsets -50 to 0, so its
// left corners stay round and the cut edge is straight.
void UiPainter::AddQuad(const UiRect& area, float u0, float v0, float u1, float v1, Color color,
                        const QuadShape& shape) {
    const Vec2 centre = shape.rect.Centre();
    const float hw = shape.rect.width * 0.5f, hh = shape.rect.height * 0.5f;
    const float xs[2] = {area.x, area.Right()}, ys[2] = {area.y, area.Bottom()};
    const float us[2] = {u0, u1}, vs[2] = {v0, v1};
    // Corners in the order top-left, top-right, bottom-left, bottom-right. The shape's own
    // offsets stay untransformed, so corners and fills turn and scale with the quad.
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            // Transforming here lets quads with different transforms share a draw call. The four
            // vertices pushed per call are what the index pattern and ChangedSince count on.
            const Vec2 p = transform_.Apply({xs[i], ys[j]});
            vertices_.push_back({p.x, p.y, us[i], vs[j], color.r, color.g, color.b, color.a, xs[i] - centre.x,
                                 ys[j] - centre.y, hw, hh, shape.radius, shape.fill, shape.mode,
                                 shape.radialStart, shape.radialSign});
        }
    }
}

void UiPainter::DrawRect(const UiRect& rect, Color color, const UiShape& shape) {
    if (rect.width <= 0.0f || rect.height <= 0.0f || color.a <= 0.0f) return;
    // Clamped so that a fill outside 0 to 1 can't stretch the area past the rect or give it a
    // negative size.
    const float fill = Clamp01(shape.fillAmount);
    UiRect area = rect;
    float mode = kModeShape;
    switch (shape.fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            area.width = rect.width * fill;
            // With x 10, width 200 and fill 0.25, the area is 50 wide and starts at 160 when
            // filled from the end.
            if (shape.fillFromEnd) area.x = rect.Right() - area.width;
            break;
        case FillMethod::Vertical:
            area.height = rect.height * fill;
            // Canvas y runs down, so the normal direction, growing from the bottom, is the one
            // that moves y: height 100 at fill 0.25 covers 75 to 100.
            if (!shape.fillFromEnd) area.y = rect.Bottom() - area.height;
            break;
        case FillMethod::Radial360:
            // The area stays whole; the fragment shader cuts away the part of the turn past the
            // fill.
            mode = kModeRadialShape;
            break;
    }
    // A radial fill doesn't shrink the area, so an empty one needs a test of its own.
    if (area.width <= 0.0f || area.height <= 0.0f || (mode == kModeRadialShape && fill <= 0.0f)) return;
    AddQuad(area, 0, 0, 0, 0, color,
            {rect, shape.cornerRadius, fill, mode, shape.radialStart, shape.clockwise ? 1.0f : -1.0f});
}

TextLayout::Result UiPainter::DrawText(std::string_view utf8, const UiRect& rect, const TextStyle& style) {
    const FontAtlas& font = style.bold ? bold_ : regular_;
    const float mode = style.bold ? kModeBoldGlyph : kModeRegularGlyph;
    // A scratch list kept between calls to reuse its memory.
    glyphs_.clear();
    const TextLayout::Result result = TextLayout::Layout(font, utf8, rect, style, &glyphs_);
    // Tested after the layout, so invisible text still returns its bounds and line count.
    if (style.color.a <= 0.0f) return result;
    // Both fonts share one texture, so coordinates within a font's own atlas are scaled to the
    // part it takes up there.
    const float k = FontTexture::UvScale(font, regular_, bold_);
    for (const TextLayout::Quad& q : glyphs_)
        AddQuad(q.rect, q.u0 * k, q.v0 * k, q.u1 * k, q.v1 * k, style.color, {q.rect, 0, 1, mode});
    return result;
}

void UiPainter::RememberDrawn(unsigned texture) {
    // The swap makes the new recording the drawn one without copying, and the old storage is
    // emptied for the next frame.
    drawn_.swap(vertices_);
    vertices_.clear();
    drawnScale_ = {mapping_.Scale(), mapping_.Scale()};
    drawnOffset_ = mapping_.Offset();
    drawnWidth_ = windowWidth_;
    drawnHeight_ = windowHeight_;
    drawnTexture_ = texture;
    drawnValid_ = ready_;
}

void UiPainter::Keep() {
    stats_ = {};
    // The picture on screen still comes from the earlier texture, so that id is carried over.
    RememberDrawn(drawnTexture_);
}

PixelRect UiPainter::WindowBox(const Vertex* v, float scale, Vec2 offset) const {
    // A turned quad can have its extremes at any corner, so all four are looked at.
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
    }
    // Canvas to window pixels, a pixel wider on every side for rounding; GL's rows from the bottom.
    const float h = static_cast<float>(windowHeight_);
    // At scale 1 and offset 0, x from 10.3 to 20.2 becomes 9 to 22: rounded outward, then one more
    // pixel on each side.
    const float left = std::floor(x0 * scale + offset.x) - 1.0f,
                right = std::ceil(x1 * scale + offset.x) + 1.0f;
    const float top = std::floor(y0 * scale + offset.y) - 1.0f,
                bottom = std::ceil(y1 * scale + offset.y) + 1.0f;
    // Converting NaN or infinity to int is undefined, so such a quad counts as touching the whole
    // window.
    if (!std::isfinite(left + right + top + bottom)) return {0, 0, windowWidth_, windowHeight_};
    const int l = static_cast<int>(std::clamp(left, 0.0f, static_cast<float>(windowWidth_)));
    const int r = static_cast<int>(std::clamp(right, 0.0f, static_cast<float>(windowWidth_)));
    // Rows are flipped to count from the bottom: in a window 600 high, top 100 and bottom 150
    // become b 450 and t 500. A box outside the window collapses to zero size, which ChangedSince
    // drops.
    const int b = static_cast<int>(std::clamp(h - bottom, 0.0f, h));
    const int t = static_cast<int>(std::clamp(h - top, 0.0f, h));
    return {l, b, r - l, t - b};
}

// True with no boxes means the picture is unchanged, which is the case for Keep. Passing that
// empty list to End would redraw the whole canvas instead, because End reads an empty list as no
// limit.
bool UiPainter::ChangedSince(std::vector<PixelRect>& boxes) {
    boxes.clear();
    // Equal counts are needed before quads can be compared by index. One scale component is
    // enough, since RememberDrawn stores the same value in both.
    if (!ready_ || !drawnValid_ || vertices_.size() != drawn_.size() || windowWidth_ != drawnWidth_ ||
        windowHeight_ != drawnHeight_ || mapping_.Scale() != drawnScale_.x ||
        mapping_.Offset() != drawnOffset_ ||
        (!vertices_.empty() && fonts_.Get(regular_, bold_) != drawnTexture_))
        return false;
    // A quad draws from its four vertices alone (and the texture): one whose vertices are the
    // same, bit for bit, at the same place in the order, draws the same pixels over the same ones.
    constexpr size_t kQuadBytes = 4 * sizeof(Vertex);
    // Adding to q rather than subtracting from the size avoids unsigned wrap-around when nothing
    // was recorded.
    for (size_t q = 0; q + 3 < vertices_.size(); q += 4) {
        // Vertex holds nothing but floats, so there is no padding to upset a byte comparison.
        // Values that are equal but differ in bits, such as 0 and -0, only cost a redraw.
        if (std::memcmp(&vertices_[q], &drawn_[q], kQuadBytes) == 0) continue;
        // The old place needs redrawing to remove the quad and the new one to show it. The current
        // mapping serves both, as the test above found scale and offset unchanged.
        for (const Vertex* v : {&drawn_[q], &vertices_[q]}) {
            const PixelRect box = WindowBox(v, mapping_.Scale(), mapping_.Offset());
            if (box.width > 0 && box.height > 0) boxes.push_back(box);
        }
    }
    return true;
}

void UiPainter::End(std::span<const PixelRect> only) {
    stats_ = {};
    // Even with nothing to draw the recording is remembered, so the next comparison starts from
    // this frame.
    if (!ready_ || vertices_.empty() || windowWidth_ <= 0 || windowHeight_ <= 0) {
        RememberDrawn(drawnTexture_);
        return;
    }
    const int quads = static_cast<int>(vertices_.size() / 4);
    // Bound before the index upload below, because the element buffer binding belongs to the
    // vertex array.
    glBindVertexArray(vao_);
    if (quads > indexQuads_) {
        // The index pattern never changes, so it only grows (to a round size, to grow rarely).
        int capacity = indexQuads_ > 0 ? indexQuads_ : 256;
        while (capacity < quads) capacity *= 2;
        std::vector<uint32_t> indices(static_cast<size_t>(capacity) * 6);
        for (uint32_t q = 0; q < static_cast<uint32_t>(capacity); ++q) {
            const uint32_t v = q * 4;
            // Two triangles per quad sharing the top-right to bottom-left diagonal: quad 1 gives
            // 4, 5, 6 and 6, 5, 7. For 300 quads the capacity doubles from 256 to 512.
            const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
            std::copy(quad, quad + 6, indices.begin() + q * 6);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        indexQuads_ = capacity;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);

    glViewport(0, 0, windowWidth_, windowHeight_);
    // GL's scissor box counts rows from the bottom.
    const UiRect box = mapping_.CanvasInWindow();
    // Rounded outward, so a canvas edge that falls inside a pixel keeps that pixel.
    const auto x0 = static_cast<GLint>(std::floor(box.x)), x1 = static_cast<GLint>(std::ceil(box.Right()));
    const auto y1 = static_cast<GLint>(std::ceil(box.Bottom())), y0 = static_cast<GLint>(std::floor(box.y));
    const PixelRect canvas{x0, windowHeight_ - y1, x1 - x0, y1 - y0};
    glEnable(GL_SCISSOR_TEST);
    // With the depth test off, the recorded order alone decides what lies on top. Culling is off
    // because a mirrored transform reverses a quad's winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: source 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    // Canvas units to clip space through the letterbox; window y runs down, clip y up.
    const float s = mapping_.Scale();
    const Vec2 o = mapping_.Offset();
    const float ww = static_cast<float>(windowWidth_), wh = static_cast<float>(windowHeight_);
    // Window position is canvas * s + o, and clip is twice that over the window size, minus 1.
    // With a window 800 wide, s 2 and o 0, canvas x 200 gives 200 * 0.005 - 1 = 0, the middle. The
    // y scale is negative, so canvas 0 maps to the top.
    glUniform2f(uScale_, 2.0f * s / ww, -2.0f * s / wh);
    glUniform2f(uOffset_, 2.0f * o.x / ww - 1.0f, 1.0f - 2.0f * o.y / wh);
    glUniform1i(uFonts_, 0);
    glActiveTexture(GL_TEXTURE0);
    const unsigned texture = fonts_.Get(regular_, bold_);
    glBindTexture(GL_TEXTURE_2D, texture);
    const PixelRect whole[1] = {canvas};
    // Each box draws the full list of quads and the scissor limits which pixels change, so
    // blending inside a box keeps the recorded order.
    for (const PixelRect& r : only.empty() ? std::span<const PixelRect>(whole) : only) {
        // Nothing is drawn on the letterbox bars.
        const int left = std::max(r.x, canvas.x), right = std::min(r.Right(), canvas.Right());
        const int bottom = std::max(r.y, canvas.y), top = std::min(r.Top(), canvas.Top());
        // Boxes that miss the canvas are skipped; a negative width or height would be a GL error
        // in glScissor.
        if (right <= left || top <= bottom) continue;
        glScissor(left, bottom, right - left, top - bottom);
        glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
    }
    stats_.batches = stats_.drawCalls;
    // Counts what was recorded once, however many boxes it was drawn for; the draw calls show the
    // repeats.
    stats_.triangles = quads * 2;
    stats_.instances = quads;
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Blending and the scissor are switched off again, but the depth test and culling stay
    // disabled and the viewport stays set, so later 3D drawing has to set its own.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    LogGlErrors("UiPainter::End");
    // Kept until after drawing because it swaps the vertices away. It stores the texture used
    // here, so a different one later makes ChangedSince report a full change.
    RememberDrawn(texture);
}

}  // namespace ss
