/*
 * Copies the bound framebuffer into memory, reads and writes PNG files through the stb libraries,
 * and looks up single pixels. Capture and LoadPng fill the same top-first RGBA layout, so Pixel
 * and SavePng work on the result of either. A failed read gives an image with no pixels and size 0
 * x 0. The two IMPLEMENTATION macros put the stb function bodies in this source file, so no other
 * one linked with it may define them.
 */
#include "platform/desktop/screenshot.h"

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "platform/render/gl/gl.h"

namespace ss {

Screenshot Screenshot::Capture(int width, int height) {
    Screenshot shot;
    if (width <= 0 || height <= 0) return shot;
    shot.width_ = width;
    shot.height_ = height;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    // The buffer is sized for tight rows. Under an alignment of 8, a width of 3 would pad each
    // 12-byte row to 16 and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (!LogGlErrors("Screenshot::Capture")) return {};
    // GL counts rows from the bottom; images and the canvas count from the top.
    shot.pixels_.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(shot.pixels_.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
    return shot;
}

Screenshot Screenshot::LoadPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The 4 makes stb expand every PNG to RGBA, whatever channel count the file has.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        Log::Warn("Screenshot: cannot read ", path, ": ", stbi_failure_reason());
        return {};
    }
    Screenshot shot;
    shot.width_ = w;
    shot.height_ = h;
    shot.pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return shot;
}

Color Screenshot::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* p =
        pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Screenshot::SavePng(const std::string& path) const {
    if (pixels_.empty()) {
        Log::Warn("Screenshot: nothing captured, ", path, " not written");
        return false;
    }
    // Alpha is overwritten in a copy, so Pixel still returns the captured alpha after a save.
    std::vector<uint8_t> opaque = pixels_;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    if (!stbi_write_png(path.c_str(), width_, height_, 4, opaque.data(), width_ * 4)) {
        Log::Warn("Screenshot: cannot write ", path);
        return false;
    }
    return true;
}

}  // namespace ss
