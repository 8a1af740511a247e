#pragma once
// Immediate 2D drawing on the UI canvas, on top of the 3D scene. Between Begin and End the
// caller paints quads and texts in canvas units (origin top-left, y down); End draws them in
// the order given, in one draw call (both fonts are bound at once). The canvas is letterboxed
// into the window (see CanvasMapping) and nothing is drawn on the bars: what lies off the
// canvas is off the phone's screen too.
//
// Lifetime: Init, End and destruction with the GL context current; Begin and the Draw calls
// only record (no GL), so their cost can be measured apart. Main thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/render/gl/pixel_rect.h"
#include "platform/render/gl/shader_program.h"
#include "platform/render/render_stats.h"
#include "platform/render/ui/canvas_mapping.h"
#include "platform/render/ui/font_atlas.h"
#include "platform/render/ui/font_texture.h"
#include "platform/render/ui/text_layout.h"
#include "platform/render/ui/text_style.h"
#include "platform/render/ui/ui_rect.h"
#include "platform/render/ui/ui_shape.h"
#include "platform/ui/affine2.h"

namespace ss {

class UiPainter {
 public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Builds the shader and loads both fonts. A missing font is logged; its texts draw nothing.
    bool Init(const std::string& regularFont = FontAtlas::kRegularPath,
              const std::string& boldFont = FontAtlas::kBoldPath);

    // Window size in pixels; canvas size in canvas units.
    void Begin(int windowWidth, int windowHeight, Vec2 canvasSize = CanvasMapping::kDesignCanvas);
    // Where the following rects and texts go: their coordinates are mapped by this onto the
    // canvas (scaled, turned widgets). Begin resets it to the identity.
    void SetTransform(const Affine2& canvasFromRect) { transform_ = canvasFromRect; }
    void DrawRect(const UiRect& rect, Color color, const UiShape& shape = {});
    // Returns where the text went (see TextLayout).
    TextLayout::Result DrawText(std::string_view utf8, const UiRect& rect, const TextStyle& style);
    // Draws what was recorded; with `only`, just inside those window boxes (GL's, rows from the
    // bottom), leaving the pixels outside them as they were.
    void End(std::span<const PixelRect> only = {});
    // Draws nothing: the picture already shows what was recorded (see ChangedSince).
    void Keep();
    // What the quads recorded since Begin change against those the last End or Keep drew: the
    // window boxes (GL's) of the quads that differ, at their old and their new places. False
    // when all of it may differ: another number of quads, window or canvas, or font texture.
    bool ChangedSince(std::vector<PixelRect>& boxes);

    const CanvasMapping& Mapping() const { return mapping_; }
    // Counts of the last End.
    const RenderStats& Stats() const { return stats_; }
    const FontAtlas& Font(bool bold) const { return bold ? bold_ : regular_; }

 private:
    struct Vertex {
        float x, y;  // canvas
        float u, v;  // atlas
        float r, g, b, a;
        float lx, ly;  // offset from the shape's centre, canvas units, y down
        float halfW, halfH, radius, fill;
        float mode;                     // see kMode* in the .cpp
        float radialStart, radialSign;  // turns from twelve o'clock; +1 clockwise, -1 not
    };
    struct QuadShape {
        UiRect rect;  // the whole shape, for the corner and radial tests
        float radius = 0, fill = 1, mode = 0, radialStart = 0, radialSign = 1;
    };
    void AddQuad(const UiRect& area, float u0, float v0, float u1, float v1, Color color,
                 const QuadShape& shape);
    void RememberDrawn(unsigned texture);
    // The window box (GL's) of the quad whose first vertex is v[0].
    PixelRect WindowBox(const Vertex* v, float scale, Vec2 offset) const;

    ShaderProgram program_;
    int uScale_ = -1, uOffset_ = -1, uFonts_ = -1;
    unsigned vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    int indexQuads_ = 0;  // quads the index buffer covers
    FontAtlas regular_, bold_;
    FontTexture fonts_;
    CanvasMapping mapping_;
    Affine2 transform_;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::vector<Vertex> vertices_;
    // What the last End or Keep drew from, for ChangedSince.
    std::vector<Vertex> drawn_;
    Vec2 drawnScale_, drawnOffset_;
    int drawnWidth_ = 0, drawnHeight_ = 0;
    unsigned drawnTexture_ = 0;
    bool drawnValid_ = false;
    std::vector<TextLayout::Quad> glyphs_;
    RenderStats stats_;
    bool ready_ = false;
};

}  // namespace ss
