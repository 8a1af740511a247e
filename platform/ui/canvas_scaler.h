#pragma once
// How a canvas of a fixed design size sits on a screen: scaled uniformly to the largest size
// that fits, centred, with bars on the two sides that are left over (letterboxing). Canvas
// coordinates and screen pixels both have their origin at the top left and y down.
#include "platform/math/vec2.h"

namespace ss {

class CanvasScaler {
 public:
    // The game's design resolution: portrait, in canvas units.
    static constexpr Vec2 kDesignResolution{1080.0f, 1920.0f};

    // A screen or design size of zero or less maps one to one, so nothing divides by zero.
    CanvasScaler(Vec2 designResolution, Vec2 screenSize);
    // For the current Screen size.
    static CanvasScaler ForScreen(Vec2 designResolution = kDesignResolution);

    float Scale() const { return scale_; }   // screen pixels per canvas unit
    Vec2 Offset() const { return offset_; }  // screen position of the canvas's top-left corner
    Vec2 CanvasToScreen(Vec2 canvasPoint) const { return offset_ + canvasPoint * scale_; }
    Vec2 ScreenToCanvas(Vec2 screenPoint) const { return (screenPoint - offset_) / scale_; }

 private:
    Vec2 design_;
    float scale_ = 1;
    Vec2 offset_;
};

}  // namespace ss
