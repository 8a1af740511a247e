/*
 * Computes the uniform scale and centring offset that fit a design area onto a screen.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>

#include "platform/input/input.h"

namespace ss {

CanvasScaler::CanvasScaler(Vec2 designResolution, Vec2 screenSize) : design_(designResolution) {
    if (design_.x <= 0 || design_.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return;
    // The smaller ratio keeps both sides on screen: 1080 x 1920 on 540 x 1200 gives min(0.5,
    // 0.625) = 0.5 and an offset of (0, 120).
    scale_ = std::min(screenSize.x / design_.x, screenSize.y / design_.y);
    offset_ = (screenSize - design_ * scale_) * 0.5f;
}

CanvasScaler CanvasScaler::ForScreen(Vec2 designResolution) {
    return CanvasScaler(designResolution,
                        Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())));
}

}  // namespace ss
