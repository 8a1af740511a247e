#pragma once
// The regular and the bold glyph atlases in one two-channel texture, regular in red and bold in
// green, so that a UI pixel samples one texture rather than one per font: a software renderer
// runs every branch of a shader for every pixel. An atlas smaller than the other sits in the
// top-left corner; its texture coordinates are scaled by UvScale.
//
// Lifetime: Get and destruction with the GL context current. Main thread only.
#include <future>
#include <vector>

#include "platform/render/ui/font_atlas.h"

namespace ss {

class FontTexture {
 public:
    FontTexture() = default;
    ~FontTexture();
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;

    // The texture (RG8, mipmapped), made on the first call; 0 when neither atlas is loaded.
    unsigned Get(const FontAtlas& regular, const FontAtlas& bold);
    // Starts averaging the levels on another thread, for the first Get; the atlases must stay as
    // they are until then.
    void PrepareAhead(const FontAtlas& regular, const FontAtlas& bold);
    // What the texture coordinates of `atlas` are multiplied by in the shared texture.
    static float UvScale(const FontAtlas& atlas, const FontAtlas& regular, const FontAtlas& bold);
    // The texture's levels, largest first, two bytes a texel (regular, bold), each level the
    // average of the one above (CPU only). Empty when neither atlas is loaded.
    static std::vector<std::vector<unsigned char>> Levels(const FontAtlas& regular, const FontAtlas& bold);

 private:
    unsigned texture_ = 0;
    std::future<std::vector<std::vector<unsigned char>>> ahead_;
};

}  // namespace ss
