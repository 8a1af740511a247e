#include "platform/render/ui/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "platform/render/gl/gl.h"

namespace ss {

namespace {

struct Range {
    char32_t first;
    int count;
};
// ASCII, Latin-1 and Latin Extended-A, dashes, quotes, ellipsis, bullet, euro sign.
constexpr Range kRanges[] = {{0x20, 95}, {0xA0, 0x180 - 0xA0}, {0x2013, 0x2027 - 0x2013}, {0x20AC, 1}};
constexpr int kPadding = 4;  // keeps neighbours out of the smaller mip levels
constexpr int kAsciiFirst = 0x20, kAsciiCount = 95;

}  // namespace

struct FontAtlas::Impl {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    std::unordered_map<char32_t, Glyph> glyphs;
    const Glyph* fallback = nullptr;
    // Kerning between printable ASCII pairs, looked up most often, cached at load.
    std::vector<float> asciiKerning;
};

FontAtlas::FontAtlas() = default;

FontAtlas::~FontAtlas() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

bool FontAtlas::Loaded() const { return impl_ != nullptr; }

bool FontAtlas::Load(const std::string& ttfPath, float bakeSize) {
    impl_.reset();
    pixels_.clear();
    if (texture_ != 0) {
        glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
    auto impl = std::make_unique<Impl>();
    std::ifstream in(ttfPath, std::ios::binary);
    impl->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (impl->file.empty() ||
        !stbtt_InitFont(&impl->info, impl->file.data(), stbtt_GetFontOffsetForIndex(impl->file.data(), 0))) {
        Log::Warn("FontAtlas: cannot read font ", ttfPath, "; texts in it will not show");
        return false;
    }
    impl->scale = stbtt_ScaleForPixelHeight(&impl->info, bakeSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &lineGap);

    std::vector<stbtt_pack_range> ranges;
    std::vector<std::vector<stbtt_packedchar>> packed;
    for (const Range& r : kRanges) packed.emplace_back(static_cast<size_t>(r.count));
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range pr{};
        pr.font_size = bakeSize;
        pr.first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
        pr.num_chars = kRanges[i].count;
        pr.chardata_for_range = packed[i].data();
        ranges.push_back(pr);
    }
    // Grow the atlas until everything fits.
    bool packedAll = false;
    for (int side = 512; side <= 4096 && !packedAll; side *= 2) {
        std::vector<unsigned char> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, kPadding, nullptr)) break;
        packedAll = stbtt_PackFontRanges(&pc, impl->file.data(), 0, ranges.data(),
                                         static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&pc);
        if (packedAll) {
            pixels_ = std::move(pixels);
            width_ = height_ = side;
        }
    }
    if (!packedAll) {
        Log::Warn("FontAtlas: glyphs of ", ttfPath, " do not fit an atlas at size ", bakeSize);
        return false;
    }
    const float invW = 1.0f / static_cast<float>(width_), invH = 1.0f / static_cast<float>(height_);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        for (int k = 0; k < kRanges[i].count; ++k) {
            const stbtt_packedchar& pc = packed[i][static_cast<size_t>(k)];
            impl->glyphs[kRanges[i].first + static_cast<char32_t>(k)] =
                Glyph{pc.xoff,      pc.yoff,      pc.xoff2,     pc.yoff2,   pc.x0 * invW,
                      pc.y0 * invH, pc.x1 * invW, pc.y1 * invH, pc.xadvance};
        }
    }
    impl->fallback = &impl->glyphs.find(U'?')->second;  // ASCII is always packed
    impl->asciiKerning.resize(kAsciiCount * kAsciiCount);
    for (int a = 0; a < kAsciiCount; ++a)
        for (int b = 0; b < kAsciiCount; ++b)
            impl->asciiKerning[static_cast<size_t>(a * kAsciiCount + b)] =
                static_cast<float>(
                    stbtt_GetCodepointKernAdvance(&impl->info, a + kAsciiFirst, b + kAsciiFirst)) *
                impl->scale;

    bakeSize_ = bakeSize;
    ascent_ = static_cast<float>(ascent) * impl->scale;
    descent_ = static_cast<float>(descent) * impl->scale;
    lineGap_ = static_cast<float>(lineGap) * impl->scale;
    impl_ = std::move(impl);
    return true;
}

const FontAtlas::Glyph* FontAtlas::Find(char32_t codepoint) const {
    if (!impl_) return nullptr;
    auto it = impl_->glyphs.find(codepoint);
    return it != impl_->glyphs.end() ? &it->second : impl_->fallback;
}

float FontAtlas::Kerning(char32_t left, char32_t right) const {
    if (!impl_) return 0.0f;
    const int a = static_cast<int>(left) - kAsciiFirst, b = static_cast<int>(right) - kAsciiFirst;
    if (a >= 0 && a < kAsciiCount && b >= 0 && b < kAsciiCount)
        return impl_->asciiKerning[static_cast<size_t>(a * kAsciiCount + b)];
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
           impl_->scale;
}

unsigned FontAtlas::Texture() {
    if (texture_ != 0 || !impl_) return texture_;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The smaller levels are averaged here rather than by glGenerateMipmap: on a software
    // renderer that call compiles a blit program of its own, a large share of the time from the
    // start to the first frame.
    std::vector<unsigned char> level = pixels_, smaller;
    int w = width_, h = height_;
    for (int index = 0;; ++index) {
        glTexImage2D(GL_TEXTURE_2D, index, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        const int sw = std::max(1, w / 2), sh = std::max(1, h / 2);
        smaller.assign(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                // The 2 x 2 block under this texel (a side of 1 repeats its one row or column).
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                auto at = [&](int px, int py) {
                    return level[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
                };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                smaller[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)] =
                    static_cast<unsigned char>((sum + 2) / 4);
            }
        level.swap(smaller);
        w = sw;
        h = sh;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    LogGlErrors("FontAtlas::Texture");
    return texture_;
}

}  // namespace ss
