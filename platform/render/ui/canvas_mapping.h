#pragma once
// Where the UI canvas sits in the window. The canvas (design resolution, 1080 x 1920 for the
// game) is scaled uniformly to the largest size that fits and centred, leaving bars on the
// sides or at top and bottom when the window's shape differs. Both spaces have their origin at
// the top-left with y down: window coordinates are pixels as pointer events report them.
// Pure value, any thread.
#include "platform/math/vec2.h"
#include "platform/render/ui/ui_rect.h"

namespace ss {

class CanvasMapping {
 public:
    static constexpr Vec2 kDesignCanvas{1080.0f, 1920.0f};

    CanvasMapping() : CanvasMapping(kDesignCanvas, kDesignCanvas) {}
    // Non-positive sizes are treated as 1 x 1 so the mapping stays finite.
    CanvasMapping(Vec2 canvasSize, Vec2 windowSize);

    Vec2 CanvasSize() const { return canvas_; }
    Vec2 WindowSize() const { return window_; }
    // Window pixels per canvas unit.
    float Scale() const { return scale_; }
    // The canvas's top-left corner in window pixels (the width of the left bar, the height of
    // the top bar).
    Vec2 Offset() const { return offset_; }
    // The canvas's area in window pixels.
    UiRect CanvasInWindow() const;

    Vec2 WindowToCanvas(Vec2 windowPixel) const;
    Vec2 CanvasToWindow(Vec2 canvasPoint) const;
    // False for points on the letterbox bars.
    bool InsideCanvas(Vec2 windowPixel) const;

 private:
    Vec2 canvas_;
    Vec2 window_;
    float scale_ = 1.0f;
    Vec2 offset_;
};

}  // namespace ss
