#pragma once
// A rectangle of framebuffer pixels, GL's way: x and y from the bottom left. Plain value.

namespace ss {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    int Right() const { return x + width; }
    int Top() const { return y + height; }
    long long Area() const { return static_cast<long long>(width) * height; }
};

}  // namespace ss
