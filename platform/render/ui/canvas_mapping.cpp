/*
 * Fits the canvas into the window with one uniform scale and a centring offset, both computed at
 * construction and then shared by the conversions in either direction.
 */
#include "platform/render/ui/canvas_mapping.h"

#include <algorithm>

namespace ss {

namespace {
Vec2 Positive(Vec2 v) { return {v.x > 0.0f ? v.x : 1.0f, v.y > 0.0f ? v.y : 1.0f}; }
}  // namespace

CanvasMapping::CanvasMapping(Vec2 canvasSize, Vec2 windowSize)
    : canvas_(Positive(canvasSize)), window_(Positive(windowSize)) {
    scale_ = std::min(window_.x / canvas_.x, window_.y / canvas_.y);
    // A 1080 x 1920 canvas in a 1080 x 2400 window gets scale 1 and offset (0, 240): bars above
    // and below.
    offset_ = (window_ - canvas_ * scale_) * 0.5f;
}

UiRect CanvasMapping::CanvasInWindow() const {
    return {offset_.x, offset_.y, canvas_.x * scale_, canvas_.y * scale_};
}

Vec2 CanvasMapping::WindowToCanvas(Vec2 windowPixel) const { return (windowPixel - offset_) / scale_; }

Vec2 CanvasMapping::CanvasToWindow(Vec2 canvasPoint) const { return canvasPoint * scale_ + offset_; }

bool CanvasMapping::InsideCanvas(Vec2 windowPixel) const {
    const Vec2 c = WindowToCanvas(windowPixel);
    return c.x >= 0.0f && c.y >= 0.0f && c.x <= canvas_.x && c.y <= canvas_.y;
}

}  // namespace ss
