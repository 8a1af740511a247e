#pragma once
// One TrueType font baked once into a single-channel glyph atlas at a fixed pixel size, drawn
// scaled (with mipmaps) at any text size. Covers printable ASCII, Latin-1, Latin Extended-A
// (Turkish included) and common punctuation; anything else draws as '?'.
//
// CPU only (any thread, so layout is testable without a window); FontTexture puts atlases on the
// GL. Metrics are in atlas pixels at BakeSize(), y down from the baseline (ascent > 0,
// descent < 0).
#include <memory>
#include <string>
#include <vector>

namespace ss {

class FontAtlas {
 public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    struct Glyph {
        float x0, y0, x1, y1;  // box relative to the pen on the baseline, y down
        float u0, v0, u1, v1;  // atlas texture coordinates
        float advance;
    };

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // A missing or unreadable file is logged and leaves the atlas unloaded (texts then draw
    // nothing).
    bool Load(const std::string& ttfPath, float bakeSize = 64.0f);
    // Starts baking the font on another thread (at start-up, while the window opens); the next
    // Load of the same file and size takes the result instead of baking it again.
    static void LoadAhead(const std::string& ttfPath, float bakeSize = 64.0f);
    bool Loaded() const;

    // The glyph for a code point, or '?' for one the atlas lacks; null only when unloaded.
    const Glyph* Find(char32_t codepoint) const;
    // Extra advance between two neighbours (usually negative), atlas pixels.
    float Kerning(char32_t left, char32_t right) const;

    float BakeSize() const { return bakeSize_; }
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    float LineGap() const { return lineGap_; }

    int AtlasWidth() const { return width_; }
    int AtlasHeight() const { return height_; }
    const std::vector<unsigned char>& AtlasPixels() const { return pixels_; }

 private:
    // Load without the log line: what went wrong goes to `warning`.
    bool Bake(const std::string& ttfPath, float bakeSize, std::string* warning);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string aheadWarning_;  // of a bake ahead, logged by the Load that takes it
    float bakeSize_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};

}  // namespace ss
