/*
 * Rasterises a TrueType font with stb_truetype into one square atlas of single-byte pixels and
 * keeps the glyph boxes, advances and kerning that text layout needs. Bake does the work on one
 * object. Load either runs it directly or takes over the result of a matching LoadAhead, found in
 * a list that is shared by the process and guarded by a mutex. On both paths the warning text is
 * carried back to Load, which logs it on the calling thread.
 */
#include "platform/render/ui/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <unordered_map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "platform/log/log.h"

namespace ss {

namespace {

// Code points first to first + count - 1. The differences in the table have an exclusive end:
// 0x2027 - 0x2013 covers 0x2013 to 0x2026.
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
    // info points into these bytes instead of copying them, and Kerning still reads them after the
    // bake, so they must stay unchanged for as long as info is used.
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    std::unordered_map<char32_t, Glyph> glyphs;
    // Points into glyphs; an unordered_map keeps the addresses of its elements when it rehashes.
    const Glyph* fallback = nullptr;
    // Kerning between printable ASCII pairs, looked up most often, cached at load.
    std::vector<float> asciiKerning;
};

FontAtlas::FontAtlas() = default;

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Loaded() const { return impl_ != nullptr; }

namespace {

// Fonts baked ahead (FontAtlas::LoadAhead), until a Load takes them.
struct Ahead {
    std::string path;
    float bakeSize;
    std::future<std::unique_ptr<FontAtlas>> atlas;
};
std::mutex g_aheadMutex;
std::vector<Ahead> g_ahead;

}  // namespace

void FontAtlas::LoadAhead(const std::string& ttfPath, float bakeSize) {
    std::lock_guard<std::mutex> lock(g_aheadMutex);
    // Path and size are captured by value, since the task can outlive the caller's arguments. A
    // future from std::async waits for its task when destroyed, so an entry that no Load takes is
    // waited for when the list goes.
    g_ahead.push_back({ttfPath, bakeSize, std::async(std::launch::async, [ttfPath, bakeSize] {
                           auto atlas = std::make_unique<FontAtlas>();
                           atlas->Bake(ttfPath, bakeSize, &atlas->aheadWarning_);
                           return atlas;
                       })});
}

bool FontAtlas::Load(const std::string& ttfPath, float bakeSize) {
    std::future<std::unique_ptr<FontAtlas>> ahead;
    {
        std::lock_guard<std::mutex> lock(g_aheadMutex);
        auto it = std::find_if(g_ahead.begin(), g_ahead.end(),
                               [&](const Ahead& a) { return a.path == ttfPath && a.bakeSize == bakeSize; });
        if (it != g_ahead.end()) {
            // Only the hand-over happens under the lock; the wait for the bake comes after it is
            // released, so other callers are not held up. With the entry erased, a later Load of
            // the same font bakes for itself.
            ahead = std::move(it->atlas);
            g_ahead.erase(it);
        }
    }
    std::string warning;
    if (ahead.valid()) {
        std::unique_ptr<FontAtlas> baked = ahead.get();
        // Only the pointer to Impl moves, so info's pointer into file and fallback's into glyphs
        // stay valid. A failed bake also arrives here, with impl_ null, and Load then returns
        // false.
        impl_ = std::move(baked->impl_);
        pixels_ = std::move(baked->pixels_);
        bakeSize_ = baked->bakeSize_;
        ascent_ = baked->ascent_;
        descent_ = baked->descent_;
        lineGap_ = baked->lineGap_;
        width_ = baked->width_;
        height_ = baked->height_;
        warning = baked->aheadWarning_;
    } else {
        Bake(ttfPath, bakeSize, &warning);
    }
    if (!warning.empty()) Log::Warn(warning);
    return Loaded();
}

bool FontAtlas::Bake(const std::string& ttfPath, float bakeSize, std::string* warning) {
    // Dropped before anything can fail, so a failed bake leaves the atlas unloaded rather than
    // still holding the previous font.
    impl_.reset();
    pixels_.clear();
    auto impl = std::make_unique<Impl>();
    std::ifstream in(ttfPath, std::ios::binary);
    impl->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened gives an empty buffer, which must be caught before
    // stb_truetype reads a header from it.
    if (impl->file.empty() ||
        !stbtt_InitFont(&impl->info, impl->file.data(), stbtt_GetFontOffsetForIndex(impl->file.data(), 0))) {
        *warning = "FontAtlas: cannot read font " + ttfPath + "; texts in it will not show";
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
        // The packer writes through this raw pointer, so the vectors in packed must not be resized
        // until the glyphs are read out below.
        pr.chardata_for_range = packed[i].data();
        ranges.push_back(pr);
    }
    // Grow the atlas until everything fits.
    bool packedAll = false;
    // Tries sides 512, 1024, 2048 and 4096. Each attempt packs all ranges again into a zeroed
    // buffer, and only the one that fits reaches pixels_.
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
        *warning =
            "FontAtlas: glyphs of " + ttfPath + " do not fit an atlas at size " + std::to_string(bakeSize);
        return false;
    }
    const float invW = 1.0f / static_cast<float>(width_), invH = 1.0f / static_cast<float>(height_);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        for (int k = 0; k < kRanges[i].count; ++k) {
            const stbtt_packedchar& pc = packed[i][static_cast<size_t>(k)];
            // Atlas pixels become texture coordinates from 0 to 1: x0 = 128 in an atlas 512 wide
            // gives u0 = 0.25.
            impl->glyphs[kRanges[i].first + static_cast<char32_t>(k)] =
                Glyph{pc.xoff,      pc.yoff,      pc.xoff2,     pc.yoff2,   pc.x0 * invW,
                      pc.y0 * invH, pc.x1 * invW, pc.y1 * invH, pc.xadvance};
        }
    }
    impl->fallback = &impl->glyphs.find(U'?')->second;  // ASCII is always packed
    // A 95 x 95 table with one row per left character: 'A' (33) before 'V' (54) is entry 33 * 95 +
    // 54 = 3189.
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
    // Set last, because Loaded looks at this pointer alone.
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
    // 0x20 maps to 0 and 0x7E to 94; any other pair is looked up in the font on each call. The
    // code points are used as given, even where Find would substitute '?'.
    if (a >= 0 && a < kAsciiCount && b >= 0 && b < kAsciiCount)
        return impl_->asciiKerning[static_cast<size_t>(a * kAsciiCount + b)];
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
           impl_->scale;
}

}  // namespace ss
