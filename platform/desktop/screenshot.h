#pragma once
// A copy of what the framebuffer shows, read back after drawing and before the buffers are
// swapped: for screenshot tests and the developer's screenshot key. Rows are stored top first,
// RGBA 8 bits per channel.
//
// Capture needs the GL context current; the rest is plain CPU work on the copy (LoadPng too,
// so a test can read what the game wrote).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/color.h"

namespace ss {

class Screenshot {
 public:
    // Reads pixels (0, 0, width, height) of the bound framebuffer.
    static Screenshot Capture(int width, int height);
    // Reads a PNG written by SavePng (or any PNG). Empty, logged, when it cannot.
    static Screenshot LoadPng(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    // x from the left, y from the top. Outside the image: transparent black.
    Color Pixel(int x, int y) const;
    const std::vector<uint8_t>& Rgba() const { return pixels_; }
    // Writes an opaque PNG (the window has no meaningful alpha). Failure is logged.
    bool SavePng(const std::string& path) const;

 private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace ss
