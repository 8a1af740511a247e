#pragma once
// A rectangle on the UI canvas: canvas units, origin at the canvas's top-left, y down.
#include "platform/math/vec2.h"

namespace ss {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y + height; }
    constexpr Vec2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Bottom(); }
    constexpr bool operator==(const UiRect&) const = default;
};

}  // namespace ss
