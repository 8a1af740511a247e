/*
 * Interleaves two glyph atlases into one square two-channel image, averages its mip chain on the
 * CPU and uploads the result as a GL texture. Levels does the pixel work without touching the GL,
 * which is why PrepareAhead can run it on another thread. Get collects that result, or calls
 * Levels itself, and afterwards returns the texture it made. SideOf sets the side for both the
 * levels and UvScale, so pixels and coordinates agree.
 */
#include "platform/render/ui/font_texture.h"

#include <algorithm>
#include <vector>

#include "platform/render/gl/gl.h"

namespace ss {
namespace {

// The larger atlas decides the side. One that is not loaded counts as 0, so a result of 0 means
// neither is.
int SideOf(const FontAtlas& regular, const FontAtlas& bold) {
    return std::max({regular.Loaded() ? regular.AtlasWidth() : 0,
                     regular.Loaded() ? regular.AtlasHeight() : 0, bold.Loaded() ? bold.AtlasWidth() : 0,
                     bold.Loaded() ? bold.AtlasHeight() : 0});
}

// One atlas into one channel of the interleaved two-channel pixels.
void Place(const FontAtlas& atlas, int channel, int side, std::vector<unsigned char>& out) {
    if (!atlas.Loaded()) return;
    const std::vector<unsigned char>& pixels = atlas.AtlasPixels();
    const size_t w = static_cast<size_t>(atlas.AtlasWidth());
    // Rows are read at the atlas's own width but written at the shared side: with side 1024, pixel
    // (3, 2) of channel 1 goes to byte (2 * 1024 + 3) * 2 + 1 = 4103.
    for (size_t y = 0; y < static_cast<size_t>(atlas.AtlasHeight()); ++y)
        for (size_t x = 0; x < w; ++x)
            out[(y * static_cast<size_t>(side) + x) * 2 + static_cast<size_t>(channel)] = pixels[y * w + x];
}

}  // namespace

FontTexture::~FontTexture() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

float FontTexture::UvScale(const FontAtlas& atlas, const FontAtlas& regular, const FontAtlas& bold) {
    const int side = SideOf(regular, bold);
    // An atlas of 512 in a texture of 1024 gives 0.5. The width serves for both axes because Bake
    // makes square atlases.
    return side > 0 && atlas.Loaded() ? static_cast<float>(atlas.AtlasWidth()) / static_cast<float>(side)
                                      : 1.0f;
}

std::vector<std::vector<unsigned char>> FontTexture::Levels(const FontAtlas& regular, const FontAtlas& bold) {
    std::vector<std::vector<unsigned char>> levels;
    const int side = SideOf(regular, bold);
    if (side <= 0) return levels;
    levels.emplace_back(static_cast<size_t>(side) * static_cast<size_t>(side) * 2, 0);
    Place(regular, 0, side, levels.back());
    Place(bold, 1, side, levels.back());
    // Halves down to 1 x 1, so side 512 gives ten levels. The sides Bake produces are powers of
    // two, so no row or column is left over.
    for (int w = side; w > 1; w /= 2) {
        // push_back at the end of the round can move the list's elements, so this reference is
        // bound anew each time.
        const std::vector<unsigned char>& level = levels.back();
        const size_t stride = static_cast<size_t>(w) * 2, half = static_cast<size_t>(w / 2);
        std::vector<unsigned char> smaller(half * half * 2, 0);
        for (size_t y = 0; y < half; ++y)
            for (size_t x = 0; x < half * 2; ++x) {
                // The 2 x 2 block under this texel, channel by channel.
                const size_t top = 2 * y * stride + 2 * (x - x % 2) + x % 2, bottom = top + stride;
                // Neighbours of the same channel lie two bytes apart. For x = 5 (texel 2, bold)
                // the source bytes are 9 and 11 of both rows, the bold values of texels 4 and 5.
                const int sum = level[top] + level[top + 2] + level[bottom] + level[bottom + 2];
                // Adding 2 rounds to nearest: a sum of 2 gives 1 rather than 0.
                smaller[y * half * 2 + x] = static_cast<unsigned char>((sum + 2) / 4);
            }
        levels.push_back(std::move(smaller));
    }
    return levels;
}

void FontTexture::PrepareAhead(const FontAtlas& regular, const FontAtlas& bold) {
    if (texture_ == 0 && !ahead_.valid())
        ahead_ = std::async(std::launch::async, [&regular, &bold] { return Levels(regular, bold); });
}

unsigned FontTexture::Get(const FontAtlas& regular, const FontAtlas& bold) {
    if (texture_ != 0) return texture_;
    // The smaller levels are averaged on the CPU rather than by glGenerateMipmap: on a software
    // renderer that call compiles a blit program of its own, a large share of the time from the
    // start to the first frame.
    const std::vector<std::vector<unsigned char>> levels =
        ahead_.valid() ? ahead_.get() : Levels(regular, bold);
    // texture_ stays 0 here, so a later call tries again once an atlas is loaded.
    if (levels.empty()) return 0;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0, w = static_cast<size_t>(SideOf(regular, bold)); i < levels.size(); ++i, w /= 2)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RG8, static_cast<GLsizei>(w),
                     static_cast<GLsizei>(w), 0, GL_RG, GL_UNSIGNED_BYTE, levels[i].data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    LogGlErrors("FontTexture::Get");
    return texture_;
}

}  // namespace ss
